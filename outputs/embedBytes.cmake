# Writes the bytes of INPUT as a C++ array named NAME into the header OUTPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
string(REGEX REPLACE "\n    $" "" bytes "${bytes}")
file(WRITE ${OUTPUT}.new "// Made at build time from outputs/showMap.asm; the listing is showMap.lst beside this file.
#pragma once

namespace tileport {

inline constexpr unsigned char ${NAME}[] = {
    ${bytes}
};

} // namespace tileport
")
file(RENAME ${OUTPUT}.new ${OUTPUT})
