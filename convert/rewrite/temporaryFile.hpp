#pragma once

#include "convert/rewrite/fileDescriptor.hpp"
#include "convert/rewrite/signalCleanup.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace tileport {

// A new file made in a folder, under a name of its own, removed when dropped or when a signal
// ends the process, unless it has taken another name's place. It works only relative to the
// folder's descriptor, which must stay open for its whole life; no path is resolved again.
class TemporaryFile {
public:
    // Makes prefix + six random characters in the folder, exclusively, mode 0600. Returns 0, or
    // the errno of the failure with made left empty.
    [[nodiscard]] static int create(int folder, std::string_view prefix, std::optional<TemporaryFile>& made);

    TemporaryFile(int folder, std::string name) : removal_(folder, std::move(name)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    [[nodiscard]] int fd() const noexcept { return fd_.get(); }
    [[nodiscard]] bool close() noexcept { return fd_.close(); }
    // Renames the file over name in the same folder; false, with errno set, when that fails.
    [[nodiscard]] bool moveOnto(const std::string& name);

    enum class Swap { placed, keptOut, failed, stranded };
    // Takes name's place and name's old file this one's, in one step, then keeps the swap only if
    // acceptDisplaced says the file it displaced is the one expected, which it then removes; else
    // swaps back. failed, with errno set, when the swap cannot be made (EINVAL: the file system
    // cannot swap); stranded when the swap back failed, leaving the displaced file under this
    // file's name, untouched.
    [[nodiscard]] Swap swapOnto(const std::string& name, const std::function<bool(const struct stat&)>& acceptDisplaced);

private:
    RemovalOnSignal removal_;
    FileDescriptor fd_;
    bool created_ = false;
    bool placed_ = false;
};

} // namespace tileport
