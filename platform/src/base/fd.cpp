/*
 * Releases and replaces owned descriptors and mappings, and reads through a held descriptor.
 */
#include "plat/fd.h"

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

void Fd::reset(int fd) noexcept
{
    // Resetting to the descriptor already held must not close it.
    if (fd_ >= 0 && fd_ != fd) {
        // Keeps the errno of an earlier failure readable after the close.
        const int saved = errno;
        ::close(fd_);
        errno = saved;
    }
    fd_ = fd;
}

long Fd::read(void* buf, std::size_t n) const
{
    for (;;) {
        ssize_t r = ::read(fd_, buf, n);
        if (r >= 0 || errno != EINTR)
            return static_cast<long>(r);
    }
}

std::optional<std::uint64_t> Fd::regularFileSize() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

void Mapping::reset() noexcept
{
    if (addr_)
        ::munmap(addr_, size_);
    // Cleared so that a second reset unmaps nothing.
    addr_ = nullptr;
    size_ = 0;
}

}  // namespace plat
