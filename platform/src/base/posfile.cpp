/*
 * Reads files by position through one descriptor that stays open, and can tell whether a file has
 * changed. readAt is a thin wrapper over readInto, which uses pread, so reads carry their own
 * offset and don't depend on earlier ones. writeAt takes a path instead of an open PosFile, and
 * rebuilds the whole content in memory before replacing the file.
 */
#include "plat/posfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "plat/fs.h"

namespace plat {

Result<PosFile> PosFile::openRead(std::string_view windowsPath)
{
    auto fd = plat::openRead(windowsPath);
    if (!fd)
        return kv::unexpected(fd.error());
    struct stat st {};
    if (::fstat(fd->get(), &st) != 0)
        return kv::unexpected(codeFromErrno(errno));
    return PosFile(std::move(*fd), st.st_size > 0 ? std::uint64_t(st.st_size) : 0);
}

Result<std::string> PosFile::readAt(std::uint64_t offset, std::size_t n) const
{
    std::string out;
    if (auto r = readInto(offset, n, out); !r)
        return kv::unexpected(r.error());
    return out;
}

// Fewer than n bytes is still success, so callers must check out.size(). With 10 bytes in the
// file, offset 8 and n 5, pread gives 2, then 0, and out is cut to 2.
Result<void> PosFile::readInto(std::uint64_t offset, std::size_t n, std::string& out) const
{
    out.resize(n);
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd_.get(), out.data() + got, n - got, off_t(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            out.clear();
            return kv::unexpected(codeFromErrno(errno));
        }
        if (r == 0)
            break;
        got += std::size_t(r);
    }
    out.resize(got);
    return {};
}

Result<FileIdentity> PosFile::identity() const
{
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0)
        return kv::unexpected(codeFromErrno(errno));
    FileIdentity id;
    id.device = std::uint64_t(st.st_dev);
    id.inode = std::uint64_t(st.st_ino);
    id.size = st.st_size > 0 ? std::uint64_t(st.st_size) : 0;
    id.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

bool identityIsSettled(const FileIdentity& id)
{
    // Two seconds: the step of the coarsest file systems (FAT); the kernel's
    // own time stamps lag the clock by far less.
    constexpr std::int64_t kStepNs = 2000000000;
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const std::int64_t nowNs = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    // A stamp exactly one step old doesn't count yet: at 10 s, a change at 8 s is unsettled.
    // Stamps in the future fail too.
    return id.changedNs < nowNs - kStepNs && id.modifiedNs < nowNs - kStepNs;
}

Result<void> writeAt(std::string_view windowsPath, std::uint64_t offset, std::string_view bytes)
{
    auto old = readFile(windowsPath);
    if (!old)
        return kv::unexpected(old.error());
    std::string data = std::move(*old);
    // Blanks fill a gap past the old end: "abc" with "XY" at offset 5 grows to 7 bytes, two of
    // them blanks between "abc" and "XY".
    if (data.size() < offset + bytes.size())
        data.resize(offset + bytes.size(), ' ');
    data.replace(offset, bytes.size(), bytes);
    return writeFileAtomic(windowsPath, data);
}

}  // namespace plat
