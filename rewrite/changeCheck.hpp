#pragma once

#include "rewrite/openedFile.hpp"
#include "rewrite/result.hpp"

#include <optional>
#include <span>
#include <vector>

namespace tileport {

// Whether another program has changed the file since it was opened. Its size and times say so
// where the file system keeps fine times. Where it keeps whole seconds (FAT, exFAT, ext4 with
// small inodes) and the file was written in the last seconds, a write now could leave them as
// they were: then its bytes as read are kept, and compared with what it holds.
class ChangeCheck {
public:
    explicit ChangeCheck(const platform::FileStatus& opened);

    // Whether the bytes read must be kept (given to keep() as they are read).
    [[nodiscard]] bool needsContent() const noexcept { return needsContent_; }
    void keep(std::span<const unsigned char> read);

    // done, or changed: nobody wrote the file since it was opened, nor changed its mode, owner,
    // attributes or links (its change time too is as then).
    [[nodiscard]] RewriteResult unchanged(const OpenedFile& file) const;
    // Whether a file seen now (the one a swap displaced) is the file read: as the swap moves its
    // change time, a chmod, chown or new link shows only in the mode, owner and link count.
    // Where times are whole seconds, its bytes too, read through folder under name.
    [[nodiscard]] bool isFileRead(const platform::FileStatus& now, platform::Native folder, const std::string& name) const;

private:
    platform::FileStatus opened_;
    bool needsContent_ = false;
    std::vector<unsigned char> content_;
};

} // namespace tileport
