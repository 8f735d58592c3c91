#include "tests/support/linux/fileEvents.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

namespace tileport {

namespace {

constexpr int generousWaitMilliseconds = 120'000;

} // namespace

FileEvents::FileEvents(const std::filesystem::path& path, std::uint32_t events)
    : fd_(::inotify_init1(IN_CLOEXEC))
{
    if (fd_ < 0 || ::inotify_add_watch(fd_, path.c_str(), events) < 0) {
        const std::string reason = std::strerror(errno);
        if (fd_ >= 0)
            ::close(fd_);
        throw std::runtime_error("cannot watch " + path.string() + ": " + reason);
    }
}

FileEvents::~FileEvents()
{
    ::close(fd_);
}

void FileEvents::waitFor(const std::string& namePrefix)
{
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
        pollfd ready{fd_, POLLIN, 0};
        const int got = ::poll(&ready, 1, generousWaitMilliseconds);
        if (got == 0)
            throw std::runtime_error("the awaited file event never came");
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        const ssize_t size = ::read(fd_, buffer.data(), buffer.size());
        if (size <= 0)
            throw std::runtime_error("reading file events failed");
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            const std::string name = event->len > 0 ? event->name : "";
            if (name.rfind(namePrefix, 0) == 0)
                return;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace tileport
