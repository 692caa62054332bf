/*
 * Replaces a file's content in one step, so that readers see the old bytes or the new ones and
 * never a mixture. Creating a writer opens a temporary beside the target, writes go to that
 * temporary, and commit flushes it and renames it over the target. Until then the target is
 * untouched. A single done flag tells whether the writer still owns a temporary; a failed write, a
 * commit, a move away or destruction ends that ownership.
 */
#include "plat/atomic.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files_internal.h"
#include "plat/folderset.h"
#include "plat/path.h"

namespace plat {
namespace {

unsigned currentUmask()
{
    // umask() can only be read by setting it, so the old value is put back at once.
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// Keeps the temporaries of several writers in one process apart, even for the same target.
unsigned long nextSerial()
{
    static unsigned long n = 0;
    return ++n;
}

// write() may take only part of the bytes: if 4 of 10 are taken, the loop goes on with the other
// 6. A signal that interrupts it is no failure.
Result<void> writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(codeFromErrno(errno));
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return {};
}

// The process id in a temporary's name ".<name>.<pid>.<n>.tmp", or 0.
pid_t ownerOfTemporary(std::string_view n)
{
    constexpr std::string_view kTmp = ".tmp";
    if (n.size() < 8 || n.front() != '.' || n.substr(n.size() - kTmp.size()) != kTmp)
        return 0;
    n.remove_suffix(kTmp.size());
    // Cuts a final ".<digits>" off n and returns the digits, or returns empty and leaves n alone.
    // With ".a.ini.123.4.tmp" the first call takes "4", the second "123", and ".a.ini" remains.
    auto digitsBack = [&n]() -> std::string_view {
        std::size_t i = n.size();
        while (i > 0 && n[i - 1] >= '0' && n[i - 1] <= '9')
            --i;
        std::string_view d = n.substr(i);
        if (d.empty() || i == 0 || n[i - 1] != '.')
            return {};
        n.remove_suffix(d.size() + 1);
        return d;
    };
    if (digitsBack().empty())
        return 0;  // <n>
    std::string_view pid = digitsBack();
    // Nine digits at most keep the number within a 32-bit pid_t.
    if (pid.empty() || pid.size() > 9 || n.size() < 2)
        return 0;  // a name is left before it
    return pid_t(std::strtol(std::string(pid).c_str(), nullptr, 10));
}

// A writer killed mid-rewrite leaves its temporary behind (the file it was
// replacing is unharmed). The next writer in the folder removes those whose
// process no longer exists.
void removeDeadTemporaries(const std::string& dir)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    const pid_t self = ::getpid();
    while (dirent* e = ::readdir(d)) {
        pid_t owner = ownerOfTemporary(e->d_name);
        // Another writer in this process may still be using its temporary.
        if (owner <= 0 || owner == self)
            continue;
        // Signal 0 sends nothing and only tests whether the process exists. Just ESRCH proves it
        // gone; EPERM means it lives under another user.
        if (::kill(owner, 0) == 0 || errno != ESRCH)
            continue;  // alive (or not ours to tell)
        ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

}  // namespace

Result<AtomicFileWriter> AtomicFileWriter::create(std::string_view windowsPath)
{
    auto native = toNative(windowsPath, PathMode::ForCreate);
    if (!native)
        return fail(native.error());
    return createNative(*native);
}

Result<AtomicFileWriter> AtomicFileWriter::createNative(std::string_view nativePath)
{
    std::string target(nativePath);
    struct stat st {};
    // For a new file, as open() would give it: umask 022 makes 0644. An existing file's mode takes
    // its place below.
    unsigned mode = 0666 & ~currentUmask();
    bool existed = false;
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Replace the file the link points to, not the link.
        char buf[PATH_MAX];
        if (::realpath(target.c_str(), buf))
            target = buf;
    }
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail(kAccessDenied);
        // rename() needs write permission on the folder, not on the file, so without this check a
        // read-only file would be replaced.
        if (detail::isReadOnlyMode(st.st_mode))
            return fail(kAccessDenied);
        mode = st.st_mode & 07777;
        existed = true;
    } else if (errno != ENOENT) {
        return fail(codeFromErrno(errno));
    }
    // Taken after the link is resolved: the temporary must lie in the real target's folder,
    // because rename() cannot cross file systems.
    std::string dir = detail::nativeParent(target);
    std::string name = detail::nativeName(target);
    removeDeadTemporaries(dir);
    AtomicFileWriter w;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = detail::nativeJoin(dir, "." + name + "." + std::to_string(::getpid()) + "." +
                                                       std::to_string(nextSerial()) + ".tmp");
        // O_EXCL refuses a name that already exists, and the next attempt then takes a new serial.
        // Mode 0600 keeps others out until the final mode is set below, by fchmod(), which the
        // umask does not affect.
        Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd) {
            if (errno == EEXIST)
                continue;
            return fail(errno == ENOENT ? kPathNotFound : codeFromErrno(errno));
        }
        // The replacement keeps the original's mode (and owner, where we may).
        if (::fchmod(fd.get(), mode) != 0) { /* best effort */
        }
        // Only root may give a file away, so other users do not try.
        if (existed && geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0)) {
            if (::fchown(fd.get(), st.st_uid, st.st_gid) != 0) { /* best effort */
            }
        }
        w.fd_ = std::move(fd);
        w.target_ = std::move(target);
        w.temp_ = std::move(temp);
        w.mode_ = mode;
        return w;
    }
    return fail(kFileExists);
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& o) noexcept
    : fd_(std::move(o.fd_)), target_(std::move(o.target_)), temp_(std::move(o.temp_)), mode_(o.mode_), done_(o.done_)
{
    // Otherwise the destructor of the moved-from writer would act on a temporary it no longer
    // owns.
    o.done_ = true;
}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& o) noexcept
{
    if (this != &o) {
        // Drops this writer's own unfinished temporary before its path is overwritten.
        abandon();
        fd_ = std::move(o.fd_);
        target_ = std::move(o.target_);
        temp_ = std::move(o.temp_);
        mode_ = o.mode_;
        done_ = o.done_;
        o.done_ = true;
    }
    return *this;
}

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

Result<void> AtomicFileWriter::write(std::string_view bytes)
{
    if (done_ || !fd_)
        return fail(kGenFailure);
    auto r = writeAll(fd_.get(), bytes);
    if (!r)
        abandon();  // a short temporary must never be committed
    return r;
}

Result<void> AtomicFileWriter::commit()
{
    if (done_ || !fd_)
        return fail(kGenFailure);
    detail::noteLocalWrite();
    Code err = 0;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // a file with missing content.
    if (::fsync(fd_.get()) != 0)
        err = codeFromErrno(errno);
    // Closed here, not by the holder: a failing close must fail the commit.
    if (::close(fd_.release()) != 0 && !err)
        err = codeFromErrno(errno);
    if (!err)
        detail::fileStep();
    // The step that makes the new content visible. It is skipped after an earlier error, so the
    // target keeps its old bytes.
    if (!err && ::rename(temp_.c_str(), target_.c_str()) != 0)
        err = codeFromErrno(errno);
    if (err) {
        ::unlink(temp_.c_str());
        done_ = true;
        return fail(err);
    }
    // The temporary's name is gone after the rename, so the destructor has nothing left to remove.
    done_ = true;
    // Make the rename itself durable.
    Fd dir(::open(detail::nativeParent(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The result is ignored because the new file is already in place and can no longer be taken
    // back.
    if (dir)
        ::fsync(dir.get());
    return {};
}

// Does nothing after a commit or an earlier call, so write(), the move assignment and the
// destructor can all call it freely.
void AtomicFileWriter::abandon()
{
    if (done_)
        return;
    done_ = true;
    fd_.reset();
    if (!temp_.empty())
        ::unlink(temp_.c_str());
}

int AtomicFileWriter::fd() const { return fd_.get(); }

}  // namespace plat
