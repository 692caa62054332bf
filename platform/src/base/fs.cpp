/*
 * Wraps the POSIX file calls behind functions that take a program path, turn it into a native one
 * with toNative, and mostly report failure as an error code in a Result. Operations on an entry
 * that must be there resolve it with PathMode::Existing, those that may make one with
 * PathMode::ForCreate. copyFile and the cross-file-system branch of moveFile share copyNative, and
 * readFile builds on openRead. deleteFile, copyFile and moveFile raise a shared counter before
 * they change the disk, and localWriteCount reports it.
 */
#include "plat/fs.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files_internal.h"
#include "plat/folderset.h"
#include "plat/atomic.h"
#include "plat/path.h"
#include "plat/posfile.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
#include <sys/syscall.h>

namespace plat {

namespace {
std::atomic<std::uint64_t> gLocalWrites{0};
}

// Counts attempts, not successes: deleteFile and moveFile raise it before the system call, so a
// failed one may still have moved the count.
void detail::noteLocalWrite() { gLocalWrites.fetch_add(1, std::memory_order_acq_rel); }

std::uint64_t localWriteCount() { return gLocalWrites.load(std::memory_order_acquire); }

namespace {

// Follows symbolic links, so the result describes the file a link leads to; deleteFile and
// moveFile use lstat instead, to act on the link itself.
Result<struct stat> statOf(const std::string& native)
{
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0)
        return fail(codeFromErrno(errno));
    return st;
}

// Rename that never replaces an existing entry.
int renameNoReplace(const std::string& from, const std::string& to)
{
#ifdef SYS_renameat2
    // The kernel tests and renames in one step, so an entry created at the last moment is not
    // overwritten. errno stays set for moveFile, which tells EEXIST and EXDEV apart.
    long rc = ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc == 0)
        return 0;
    // ENOSYS means that the kernel lacks the call, EINVAL commonly that the file system does not
    // support the flag; only these two go on to the fallback below.
    if (errno != ENOSYS && errno != EINVAL)
        return -1;
#endif
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0)
        return -1;
    // Folders cannot be hard-linked, so the target is looked up first and EEXIST is set by hand to
    // match the other branches.
    if (S_ISDIR(st.st_mode)) {
        if (::lstat(to.c_str(), &st) == 0) {
            errno = EEXIST;
            return -1;
        }
        return ::rename(from.c_str(), to.c_str());
    }
    // link fails with EEXIST when the new name is taken, which gives the no-replace rule without a
    // flag. The old name is dropped only once the new one exists.
    if (::link(from.c_str(), to.c_str()) != 0)
        return -1;
    return ::unlink(from.c_str());
}

// Streams the source into an AtomicFileWriter in blocks and commits last, so a read or write error
// returns without a commit. sst supplies the mode and times to carry over.
Result<void> copyNative(const std::string& src, const struct stat& sst, const std::string& dst)
{
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(codeFromErrno(errno));
    auto w = AtomicFileWriter::createNative(dst);
    if (!w) {
        ::close(in);
        return fail(w.error());
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Translated before close, which may overwrite errno.
            Code c = codeFromErrno(errno);
            ::close(in);
            return fail(c);
        }
        if (n == 0)
            break;
        auto r = w->write(std::string_view(buf, std::size_t(n)));
        if (!r) {
            ::close(in);
            return r;
        }
    }
    ::close(in);
    // A copy keeps the source's attributes and time of last write.
    ::fchmod(w->fd(), sst.st_mode & 07777);
    // Set after the last write, because writing would move the modification time on again.
    timespec times[2] = {sst.st_atim, sst.st_mtim};
    ::futimens(w->fd(), times);
    return w->commit();
}

}  // namespace

bool exists(std::string_view path) { return toNative(path, PathMode::Existing).has_value(); }

bool isFolder(std::string_view path)
{
    auto n = toNative(path, PathMode::Existing);
    if (!n)
        return false;
    struct stat st {};
    return ::stat(n->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Result<std::uint64_t> fileLength(std::string_view path)
{
    auto n = toNative(path, PathMode::Existing);
    if (!n)
        return fail(n.error());
    auto st = statOf(*n);
    if (!st)
        return fail(st.error());
    // stat gives a folder a size too, but here a folder counts as no file.
    if (S_ISDIR(st->st_mode))
        return fail(kFileNotFound);
    return std::uint64_t(st->st_size);
}

Result<std::int64_t> fileTime(std::string_view path)
{
    auto n = toNative(path, PathMode::Existing);
    if (!n)
        return fail(n.error());
    auto st = statOf(*n);
    if (!st)
        return fail(st.error());
    // Nanoseconds since the Unix epoch: 1 s and 500000000 ns give 1500000000.
    return std::int64_t(st->st_mtim.tv_sec) * 1000000000 + std::int64_t(st->st_mtim.tv_nsec);
}

Result<void> deleteFile(std::string_view path)
{
    auto n = toNative(path, PathMode::Existing);
    if (!n)
        return fail(n.error());
    struct stat st {};
    if (::lstat(n->c_str(), &st) != 0)
        return fail(codeFromErrno(errno));
    // unlink depends on rights to the parent folder, not on the file's own mode, so a read-only
    // file has to be refused here. A link is exempt, as its mode says nothing about its target.
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && detail::isReadOnlyMode(st.st_mode)))
        return fail(kAccessDenied);
    detail::noteLocalWrite();
    detail::fileStep();
    if (::unlink(n->c_str()) != 0)
        return fail(codeFromErrno(errno));
    return {};
}

Result<void> copyFile(std::string_view src, std::string_view dst, bool replace)
{
    auto s = toNative(src, PathMode::Existing);
    if (!s)
        return fail(s.error());
    auto sst = statOf(*s);
    if (!sst)
        return fail(sst.error());
    if (!S_ISREG(sst->st_mode))
        return fail(kAccessDenied);
    auto d = toNative(dst, PathMode::ForCreate);
    if (!d)
        return fail(d.error());
    struct stat dst_st {};
    if (::stat(d->c_str(), &dst_st) == 0) {
        // Device and inode show that both paths lead to one file, even under two names. Tested
        // before replace, so copying a file onto itself gives kSharingViolation whatever replace
        // says.
        if (dst_st.st_dev == sst->st_dev && dst_st.st_ino == sst->st_ino)
            return fail(kSharingViolation);
        if (!replace)
            return fail(kFileExists);
        if (S_ISDIR(dst_st.st_mode) || detail::isReadOnlyMode(dst_st.st_mode))
            return fail(kAccessDenied);
    }
    detail::noteLocalWrite();
    return copyNative(*s, *sst, *d);
}

Result<void> moveFile(std::string_view src, std::string_view dst)
{
    auto s = toNative(src, PathMode::Existing);
    if (!s)
        return fail(s.error());
    auto d = toNative(dst, PathMode::ForCreate);
    if (!d)
        return fail(d.error());
    struct stat sst {
    }, dst_st{};
    // lstat, so that moving a link moves the link and not its target.
    if (::lstat(s->c_str(), &sst) != 0)
        return fail(codeFromErrno(errno));
    detail::noteLocalWrite();
    detail::fileStep();
    // Without an existing entry the resolved path keeps the name as written.
    std::string target = *d;
    if (::lstat(d->c_str(), &dst_st) == 0) {
        // The target exists in some case: only the source itself may be
        // there (a change of case).
        if (dst_st.st_dev != sst.st_dev || dst_st.st_ino != sst.st_ino)
            return fail(kAlreadyExists);
        std::string last = detail::splitLast(dst).last;
        // Trailing blanks and dots are not kept in a name: "Data.txt. " becomes "Data.txt".
        while (!last.empty() && (last.back() == ' ' || last.back() == '.'))
            last.pop_back();
        if (last.empty())
            return {};
        // The new spelling is taken from dst, since *d names the entry found on disk: moving
        // "a.txt" to "A.txt" resolves to "a.txt" and must be renamed to "A.txt".
        target = detail::nativeJoin(detail::nativeParent(*d), last);
        if (target == *s)
            return {};
        if (::rename(s->c_str(), target.c_str()) != 0)
            return fail(codeFromErrno(errno));
        return {};
    }
    if (renameNoReplace(*s, target) == 0)
        return {};
    if (errno == EEXIST)
        return fail(kAlreadyExists);
    // Folders and links are not copied; for them EXDEV itself becomes the error.
    if (errno == EXDEV && S_ISREG(sst.st_mode)) {
        // Across file systems a file is copied, then the source removed.
        auto c = copyNative(*s, sst, target);
        if (!c)
            return c;
        // Reached only after the commit succeeded, so a failed copy leaves the source in place.
        if (::unlink(s->c_str()) != 0)
            return fail(codeFromErrno(errno));
        return {};
    }
    return fail(codeFromErrno(errno));
}

Result<void> makeFolder(std::string_view path)
{
    auto n = toNative(path, PathMode::ForCreate);
    if (!n)
        return fail(n.error());
    // Makes one level only, so a missing parent is reported as kPathNotFound. The process umask
    // narrows the mode.
    if (::mkdir(n->c_str(), 0777) != 0) {
        if (errno == EEXIST)
            return fail(kAlreadyExists);
        if (errno == ENOENT)
            return fail(kPathNotFound);
        return fail(codeFromErrno(errno));
    }
    return {};
}

Result<void> removeFolder(std::string_view path)
{
    auto n = toNative(path, PathMode::Existing);
    if (!n)
        return fail(n.error());
    struct stat st {};
    if (::lstat(n->c_str(), &st) != 0)
        return fail(codeFromErrno(errno));
    if (!S_ISDIR(st.st_mode))
        return fail(267);  // not a folder
    // POSIX lets rmdir report a folder with entries as EEXIST or ENOTEMPTY; both become one code.
    if (::rmdir(n->c_str()) != 0)
        return fail(codeFromErrno(errno == EEXIST ? ENOTEMPTY : errno));
    return {};
}

Result<Fd> openRead(std::string_view path)
{
    auto n = toNative(path, PathMode::Existing);
    if (!n)
        return fail(n.error());
    // Only regular files are read. Opened without blocking, so that a FIFO or
    // a device under a file's name cannot hold the open; refused like a folder.
    Fd fd(::open(n->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return fail(codeFromErrno(errno));
    struct stat st {};
    // Asks the open descriptor, not the path, so the file tested is the one that will be read even
    // if the name changes hands meanwhile.
    if (::fstat(fd.get(), &st) != 0)
        return fail(codeFromErrno(errno));
    if (!S_ISREG(st.st_mode))
        return fail(kAccessDenied);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    // O_NONBLOCK was wanted for the open alone; the mask clears it and keeps the other status
    // flags.
    if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(codeFromErrno(errno));
    return fd;
}

FileProblem readProblem(std::string_view path)
{
    auto n = toNative(path, PathMode::Lexical);
    if (!n)
        return FileProblem::Missing;
    struct stat st {};
    if (::lstat(n->c_str(), &st) != 0)
        return errno == EACCES ? FileProblem::NoPermission : FileProblem::Missing;
    // The name itself exists by now, so a failure here lies behind a link: a dangling one counts
    // as Missing, a circle of links as LinkLoop.
    if (::stat(n->c_str(), &st) != 0) {
        if (errno == ELOOP)
            return FileProblem::LinkLoop;
        return errno == EACCES ? FileProblem::NoPermission : FileProblem::Missing;
    }
    if (!S_ISREG(st.st_mode))
        return FileProblem::NotRegular;
    if (::access(n->c_str(), R_OK) != 0)
        return FileProblem::NoPermission;
    return FileProblem::None;
}

Result<std::string> readFile(std::string_view path)
{
    auto fd = openRead(path);
    if (!fd)
        return fail(fd.error());
    std::string out;
    // The size is only a hint for the reservation; the loop reads until the end of the file,
    // whatever size was reported.
    if (auto size = fd->regularFileSize(); size && *size > 0)
        out.reserve(std::size_t(*size));
    char buf[65536];
    for (;;) {
        long n = fd->read(buf, sizeof buf);
        if (n < 0)
            return fail(codeFromErrno(errno));
        if (n == 0)
            break;
        out.append(buf, std::size_t(n));
    }
    return out;
}

Result<void> writeFileAtomic(std::string_view path, std::string_view bytes)
{
    auto w = AtomicFileWriter::create(path);
    if (!w)
        return fail(w.error());
    auto r = w->write(bytes);
    if (!r)
        return r;
    return w->commit();
}

}  // namespace plat
