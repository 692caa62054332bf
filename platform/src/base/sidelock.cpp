#include "plat/sidelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "plat/path.h"

namespace plat {

std::string sideLockPath(std::string_view windowsFile) { return std::string(windowsFile) + ".~lock"; }

SideLock SideLock::tryExclusive(std::string_view windowsFile)
{
    auto native = toNative(sideLockPath(windowsFile), PathMode::ForCreate);
    if (!native)
        return {};
    // Read and write for everyone the umask allows; flock needs no more than
    // a read-only descriptor, which is all another user may get.
    int fd;
    do {
        fd = ::open(native->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        do {
            fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0)
        return {};
    Fd held(fd);
    int r;
    do {
        r = ::flock(held.get(), LOCK_EX | LOCK_NB);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return SideLock(std::move(held), Status::Held);
    return SideLock(Fd(), errno == EWOULDBLOCK ? Status::Busy : Status::Unavailable);
}

void SideLock::release()
{
    fd_.reset();  // closing the last descriptor drops the lock
    status_ = Status::Unavailable;
}

}  // namespace plat
