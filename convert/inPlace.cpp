#include "convert/inPlace.hpp"

#include "convert/errorOut.hpp"

namespace tileport {

namespace {

std::string_view messageFor(RewriteFailure failure, const ConverterMessages& messages)
{
    switch (failure) {
    case RewriteFailure::open:
        return messages.open;
    case RewriteFailure::allocate:
        return messages.allocate;
    case RewriteFailure::openForWriting:
        return messages.openForWriting;
    case RewriteFailure::read:
        return messages.read;
    case RewriteFailure::write:
        break;
    }
    return messages.write;
}

} // namespace

void convertInPlace(const std::string& name, const ConverterMessages& messages, BufferConversion convert)
{
    if (const std::optional<RewriteFailure> failure = rewriteFile(name, convert))
        errorOut(messageFor(*failure, messages));
}

} // namespace tileport
