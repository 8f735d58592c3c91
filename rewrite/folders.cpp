#include "rewrite/folders.hpp"

namespace tileport {

std::shared_ptr<const Folder> FolderCache::open(const std::string& path, bool afresh, RewriteResult& why)
{
    if (!afresh && holds(path))
        return last_;
    platform::Native fd = platform::noHandle;
    if (const platform::Answer opened = platform::openFolder(path, fd); !opened.ok()) {
        why = failure(RewriteResult::Outcome::writeFailed, opened.error);
        last_.reset();
        return nullptr;
    }
    last_ = std::make_shared<const Folder>(Folder{FileDescriptor(fd), path});
    return last_;
}

bool refusesRenames(const Folder& folder)
{
    bool refuses = false;
    return platform::refusesRenames(folder.fd.get(), refuses).ok() && refuses;
}

} // namespace tileport
