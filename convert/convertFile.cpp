#include "convert/convertFile.hpp"

#include "convert/errorOut.hpp"

namespace tileport {

namespace {

std::string_view messageFor(RewriteResult::Outcome outcome, const ConverterMessages& messages)
{
    using Outcome = RewriteResult::Outcome;
    switch (outcome) {
    case Outcome::cannotOpen:
        return messages.open;
    case Outcome::cannotAllocate:
        return messages.allocate;
    case Outcome::notWritable:
        return messages.openForWriting;
    case Outcome::readFailed:
    case Outcome::changed:
        return messages.read;
    case Outcome::done:
    case Outcome::writeFailed:
    case Outcome::nextWay:
        break;
    }
    return messages.write;
}

} // namespace

void convertFile(const std::string& name, const ConverterMessages& messages, BufferConversion convert,
                 FolderCache& folders)
{
    if (const RewriteResult result = rewriteFile(name, convert, folders); !result.ok())
        errorOut(messageFor(result.outcome, messages));
}

} // namespace tileport
