#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tileport {

// Watches a file or a folder with inotify, so that a test can act at the moment the tool
// reaches a step (IN_ACCESS: it reads the file; IN_CREATE: a name appears in the folder).
class FileEvents {
public:
    FileEvents(const std::filesystem::path& path, std::uint32_t events);
    ~FileEvents();
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    // Returns once one of the events has come (in a folder: for a name that starts with the
    // prefix); throws after a generous while, so that no test can hang.
    void waitFor(const std::string& namePrefix = "");

private:
    int fd_ = -1;
};

} // namespace tileport
