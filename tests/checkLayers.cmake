cmake_minimum_required(VERSION 3.20)
# Headers are all reached from the source root, so nothing in the build keeps a folder from
# including one it must not. The shared library's folders stand in this order, each using only
# those before it: error/, rewrite/, startup/, palettes/, convert/, sources/, screen/, outputs/,
# run/; each program's folder (tileport/, tileview/, tileconv/) uses the library and itself,
# never another program's.
set(uses_error error)
set(uses_startup startup rewrite)
set(uses_rewrite rewrite)
set(uses_palettes palettes)
set(uses_convert convert palettes rewrite)
set(uses_sources sources convert palettes rewrite error)
set(uses_screen screen sources convert palettes rewrite error)
set(uses_outputs outputs screen sources convert palettes rewrite error)
set(uses_run run sources convert palettes rewrite error startup)
set(library error rewrite startup palettes convert sources screen outputs run)
set(uses_tileport tileport ${library})
set(uses_tileview tileview ${library})
set(uses_tileconv tileconv ${library})
set(faults)
foreach(layer ${library} tileport tileview tileconv)
  file(GLOB_RECURSE files ${SOURCE}/${layer}/*.cpp ${SOURCE}/${layer}/*.hpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "^#include \"([^/\"]*)/" found "${line}")
      if(NOT CMAKE_MATCH_1 IN_LIST uses_${layer})
        file(RELATIVE_PATH name ${SOURCE} ${file})
        list(APPEND faults "${name}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
# Each include of the files that the pattern finds is a fault, told with the note.
function(refuseIncludes files pattern note)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "${pattern}")
    foreach(line IN LISTS includes)
      file(RELATIVE_PATH name ${SOURCE} ${file})
      list(APPEND faults "${name}: ${line} (${note})")
    endforeach()
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()
# The tests of every platform and their harness use nothing of Linux alone.
file(GLOB portable ${SOURCE}/tests/*.cpp ${SOURCE}/tests/support/*.cpp ${SOURCE}/tests/support/*.hpp)
refuseIncludes("${portable}"
  "^#include [<\"](tests/support/linux/|linux/|sys/(inotify|ptrace|mount|xattr|acl|statfs|sysmacros|syscall|prctl)\\.h)"
  "Linux alone: tests/linux/, tests/support/linux/")
# "Take the next way" is the rewrite module's own: nothing outside it includes the headers of the
# steps that answer it.
set(outside ${library} tileport tileview tileconv tests bench fuzz)
list(REMOVE_ITEM outside rewrite)
foreach(folder ${outside})
  file(GLOB_RECURSE files ${SOURCE}/${folder}/*.cpp ${SOURCE}/${folder}/*.hpp)
  refuseIncludes("${files}" "^#include \"rewrite/(stepResult|temporaryFile|replacement|wholeFile)\\.hpp\""
    "the rewrite module's own")
endforeach()
if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "includes from a layer it must not use:\n${faults}")
endif()
