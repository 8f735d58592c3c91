#pragma once

#include "rewrite/rewrite.hpp"

#include <string>

namespace tileport {

// What a converter prints for each way a conversion can fail (a change by another program is
// told as a read that failed).
using ConverterMessages = FailureWords;

// The steps all converters share: read the named file whole, convert the buffer, give the
// file the converted bytes. Returns with the file rewritten, or ends the process through
// errorOut with the message for what failed. The file then keeps its old content, or has it back
// where it was written over in place, but in the three writing failures rewrite/result.hpp names
// (a swap stranded, a replace half done, a close that fails after a write in place).
void convertFile(const std::string& name, const ConverterMessages& messages, BufferConversion convert,
                 FolderCache& folders);

} // namespace tileport
