/*
 * Opens a file under a whole-file flock and reads, overwrites or appends through that one
 * descriptor. Both kinds of write share writeLoop, and reads and writes alike carry on after
 * partial transfers and interrupted calls.
 */
#include "plat/exclusive_file.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "files_internal.h"

namespace plat {

Result<ExclusiveFile> ExclusiveFile::open(const std::string& nativePath, Mode mode)
{
    // Only CreateNew may make the file; the other modes fail when it is missing.
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case Mode::Append: flags |= O_WRONLY | O_APPEND; break;
    }
    // The lock goes with the descriptor: closing it lets the next opener in.
    Fd fd(::open(nativePath.c_str(), flags, 0644));
    if (!fd)
        return kv::unexpected(errno == EEXIST ? kFileExists : codeFromErrno(errno));
    // LOCK_NB reports a held lock at once instead of waiting. The lock is advisory, so it stops
    // only openers that take it too.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return kv::unexpected(errno == EWOULDBLOCK ? kSharingViolation : codeFromErrno(errno));
    return ExclusiveFile(std::move(fd));
}

Result<std::string> ExclusiveFile::readAt(std::uint64_t offset, std::size_t size) const
{
    std::string out(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fd_.get(), out.data() + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return kv::unexpected(codeFromErrno(errno));
        }
        // End of file gives a short result, not an error: 100 bytes asked at offset 90 of a
        // 120-byte file return 30.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

namespace {
// A negative `at` means plain write(), which O_APPEND sends to the end of the file.
Result<void> writeLoop(int fd, std::string_view bytes, off_t at)
{
    detail::noteLocalWrite();
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = at >= 0 ? ::pwrite(fd, p, n, at) : ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as a full disk, so the loop cannot spin.
        if (w <= 0)
            return kv::unexpected(w < 0 ? codeFromErrno(errno) : kDiskFull);
        p += w;
        n -= static_cast<std::size_t>(w);
        if (at >= 0)
            at += w;
    }
    return {};
}
}  // namespace

Result<void> ExclusiveFile::writeAt(std::uint64_t offset, std::string_view bytes)
{
    return writeLoop(fd_.get(), bytes, static_cast<off_t>(offset));
}

Result<void> ExclusiveFile::append(std::string_view bytes) { return writeLoop(fd_.get(), bytes, -1); }

}  // namespace plat
