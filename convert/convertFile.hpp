#pragma once

#include "rewrite/rewrite.hpp"

#include <string>
#include <string_view>

namespace tileport {

// What a converter prints for each way a conversion can fail.
struct ConverterMessages {
    std::string_view open;
    std::string_view allocate;
    std::string_view openForWriting;
    std::string_view read;
    std::string_view write;
};

// The steps all converters share: read the named file whole, convert the buffer, give the
// file the converted bytes. Returns with the file rewritten, or ends the process through
// errorOut with the matching message, the file keeping its old content, or having it back where
// it was written over in place (but under a file system that takes bytes it then cannot keep).
void convertFile(const std::string& name, const ConverterMessages& messages, BufferConversion convert,
                 FolderCache& folders);

} // namespace tileport
