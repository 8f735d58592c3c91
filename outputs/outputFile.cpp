#include "outputs/outputFile.hpp"

#include "rewrite/rewrite.hpp"
#include "rewrite/transfers.hpp"
#include "error/toolError.hpp"

namespace tileport {

namespace {

[[noreturn]] void cannotWrite(const std::string& path, const std::string& reason)
{
    throw ToolError("cannot write " + path + ": " + reason);
}

// The reason alone, whatever failed: the path says which output.
std::string reasonOf(const RewriteResult& result)
{
    return textOf(result, FailureWords{});
}

} // namespace

void writeOutputFile(const std::string& path, std::span<const unsigned char> bytes)
{
    if (path == standardOutputName) {
        if (const platform::Answer written = writeAll(platform::standardOutput(), bytes.data(), bytes.size());
            !written.ok())
            cannotWrite("standard output", platform::errorText(written.error));
        return;
    }
    if (const RewriteResult result = writeWholeFile(path, bytes); !result.ok())
        cannotWrite(path, reasonOf(result));
}

void writeOutputGroup(std::span<const OutputFile> files, const std::string& lock, const char* prefix)
{
    FolderCache folders;
    writeOutputGroup(files, lock, prefix, folders);
}

void writeOutputGroup(std::span<const OutputFile> files, const std::string& lock, const char* prefix,
                      FolderCache& folders)
{
    const GroupWritten written = writeGroup(files, lock, prefix, folders);
    if (written.ok())
        return;
    if (written.locked)
        throw ToolError(lock + " exists: another run is writing these files (if none is, remove " + lock + ")");
    std::string message = "cannot write " + files[written.output].name + ": " + reasonOf(written.result);
    for (const GroupWritten::LeftNew& left : written.leftNew)
        message += "; " + files[left.output].name + " could not be put back and holds the new bytes" +
                   (left.oldKeptAs.empty() ? std::string() : ", the old ones are in " + left.oldKeptAs);
    throw ToolError(message);
}

} // namespace tileport
