#include "convert/convertFile.hpp"

#include "convert/errorOut.hpp"

namespace tileport {

void convertFile(const std::string& name, const ConverterMessages& messages, BufferConversion convert,
                 FolderCache& folders)
{
    if (const RewriteResult result = rewriteFile(name, convert, folders); !result.ok())
        errorOut(textOf(result, messages));
}

} // namespace tileport
