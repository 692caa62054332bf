#include "plat/folderset.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <dirent.h>
#include <sys/file.h>
#include <thread>
#include <vector>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "files_internal.h"
#include "plat/fd.h"
#include "plat/path.h"

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace plat {

namespace stdfs = std::filesystem;

namespace {

std::atomic<FileStepHook> gHook{nullptr};
std::atomic<bool> gSwapFallback{false};
std::atomic<int> gWaitMs{detail::kFolderSetWaitMs};

constexpr const char* kStagedSuffix = ".~new";
constexpr const char* kAsideSuffix = ".~old";
constexpr const char* kLockSuffix = ".~lock";

std::string stripSlash(std::string_view folder)
{
    std::string f(folder);
    while (f.size() > 1 && (f.back() == '\\' || f.back() == '/'))
        f.pop_back();
    return f;
}

bool isDir(const std::string& native)
{
    struct stat st {};
    return ::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool present(const std::string& native)
{
    struct stat st {};
    return ::lstat(native.c_str(), &st) == 0;
}

bool leftBeside(const std::string& target) { return present(target + kAsideSuffix) || present(target + kStagedSuffix); }

void syncPath(const std::string& native, bool folder)
{
    Fd fd(::open(native.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC));
    if (fd)
        ::fsync(fd.get());
}

void removeTree(const std::string& native)
{
    std::error_code ec;
    if (present(native))
        stdfs::remove_all(native, ec);
}

// Where a set's folder lies: a link (or a chain of them) is followed to the
// place it leads, which need not exist yet (a set moved aside leaves its
// link dangling). The parent is spelled as it stands on the disk, so that
// every spelling of one set finds the same lock.
Result<std::string> setTarget(std::string p)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            char buf[PATH_MAX];
            const std::string name = detail::nativeName(p);
            if (name == "." || name == "..")
                return ::realpath(p.c_str(), buf) ? Result<std::string>(std::string(buf)) : Result<std::string>(p);
            if (!::realpath(detail::nativeParent(p).c_str(), buf))
                return p;  // no parent: refused by the caller
            return detail::nativeJoin(buf, name);
        }
        char text[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), text, sizeof text - 1);
        if (n <= 0)
            return fail(codeFromErrno(errno));
        const std::string t(text, std::size_t(n));
        p = t.front() == '/' ? t : detail::nativeJoin(detail::nativeParent(p), t);
        while (p.size() > 1 && p.back() == '/')
            p.pop_back();
    }
    return fail(codeFromErrno(ELOOP));
}

Result<std::string> nativeTarget(std::string_view folder)
{
    auto lexical = toNative(stripSlash(folder), PathMode::Lexical);
    if (!lexical)
        return fail(lexical.error());
    return setTarget(*lexical);
}

// The set's lock file, opened (made when missing; one that may not be
// written is opened for reading, which is all a lock needs).
Fd openLock(const std::string& target)
{
    const std::string path = target + kLockSuffix;
    Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd)
        fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return fd;
}

// The lock taken (LOCK_SH or LOCK_EX), waiting at most `waitMs`. A lock file
// removed meanwhile (a set that was never made removes its own) is opened
// again, so that every holder holds the one on the disk.
enum class Took { Yes, Busy, NoFile };
Took takeLock(Fd& fd, const std::string& target, int op, int waitMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (!fd)
            fd = openLock(target);
        if (!fd)
            return Took::NoFile;
        if (::flock(fd.get(), op | LOCK_NB) == 0) {
            struct stat held {
            }, named{};
            const std::string path = target + kLockSuffix;
            if (::fstat(fd.get(), &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                return Took::Yes;
            fd.reset();
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Took::NoFile;
        if (std::chrono::steady_clock::now() >= until)
            return Took::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// With the lock held exclusive and no set in place, the lock file goes too:
// a set never made leaves nothing behind (a folder made for it can go).
void dropLock(Fd& fd, const std::string& target)
{
    if (fd && !present(target))
        ::unlink((target + kLockSuffix).c_str());
    fd.reset();
}

// Clears what an interrupted writer left beside `target`; the caller holds
// the set's lock exclusive.
void recoverHeld(const std::string& target)
{
    const std::string aside = target + kAsideSuffix;
    // Moved aside and never replaced: the old set is the whole one.
    if (isDir(aside) && !present(target) && ::rename(aside.c_str(), target.c_str()) == 0)
        syncPath(detail::nativeParent(target), true);
    removeTree(target + kStagedSuffix);
    if (present(target))
        removeTree(aside);
}

bool recoverTarget(const std::string& target, int waitMs)
{
    if (!leftBeside(target))
        return true;
    Fd lock;
    switch (takeLock(lock, target, LOCK_EX, waitMs)) {
    case Took::Yes: break;
    case Took::Busy: return false;
    case Took::NoFile: return true;  // not ours to clear: read as it stands
    }
    recoverHeld(target);
    dropLock(lock, target);
    return true;
}

// A link's destination, lexically, from the folder that holds the link.
stdfs::path linkDestination(const stdfs::path& holder, const stdfs::path& text)
{
    return (text.is_absolute() ? text : holder / text).lexically_normal();
}

bool below(const stdfs::path& p, const stdfs::path& folder)
{
    const stdfs::path rel = p.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

// Files, folders and links below `from`, copied into the empty `to`. Each
// entry keeps its path below the set; a link stays a link with its text,
// except one that leads back into the set by a way that would not follow
// the set into its new place (an absolute path, or out and in through the
// set's own name): it is written relative, so that it leads to the same
// file once the new set is in place, and a write through it while the set
// is built lands in the new set, not in the old one. `named` is how the
// caller named the set (a link to it, maybe).
Result<void> copyTree(const std::string& from, const std::string& to, const std::string& named)
{
    std::error_code ec;
    const stdfs::path base(from), nameBase = stdfs::path(named).lexically_normal();
    for (auto it = stdfs::recursive_directory_iterator(from, ec); !ec && it != stdfs::recursive_directory_iterator();
         it.increment(ec)) {
        const stdfs::path rel = it->path().lexically_relative(base);
        if (rel.empty()) {
            ec = std::make_error_code(std::errc::invalid_argument);
            break;
        }
        const stdfs::path dst = stdfs::path(to) / rel;
        const stdfs::file_status st = it->symlink_status(ec);
        if (ec)
            break;
        if (stdfs::is_symlink(st)) {
            stdfs::path text = stdfs::read_symlink(it->path(), ec);
            if (ec)
                break;
            const stdfs::path holder = it->path().parent_path();
            const stdfs::path dest = linkDestination(holder, text);
            const stdfs::path inSet = below(dest, base)                           ? dest.lexically_relative(base)
                                      : below(dest, nameBase) && nameBase != base ? dest.lexically_relative(nameBase)
                                                                                  : stdfs::path();
            if (!inSet.empty()) {
                // Where the same text leads from the new set's place.
                const stdfs::path fromNew = linkDestination(dst.parent_path(), text);
                if (fromNew != (stdfs::path(to) / inSet).lexically_normal())
                    text = (base / inSet).lexically_relative(holder);
            }
            stdfs::create_symlink(text, dst, ec);
        } else if (stdfs::is_directory(st)) {
            stdfs::create_directory(dst, ec);
        } else if (stdfs::is_regular_file(st)) {
            // A kept file stays as it was, its time included.
            stdfs::copy_file(it->path(), dst, stdfs::copy_options::overwrite_existing, ec);
            if (!ec) {
                const auto when = stdfs::last_write_time(it->path(), ec);
                if (!ec)
                    stdfs::last_write_time(dst, when, ec);
            }
            if (!ec)
                syncPath(dst.string(), false);
        }
        if (ec)
            break;
    }
    if (ec)
        return fail(codeFromErrno(ec.value()));
    return {};
}

}  // namespace

void setFileStepHook(FileStepHook hook) { gHook.store(hook); }

void detail::fileStep()
{
    if (FileStepHook h = gHook.load())
        h();
}

void detail::setFolderSwapFallback(bool on) { gSwapFallback.store(on); }

void detail::setFolderSetWait(int milliseconds) { gWaitMs.store(milliseconds); }

bool FolderSetWriter::recover(std::string_view folder)
{
    auto target = nativeTarget(folder);
    return target && recoverTarget(*target, gWaitMs.load());
}

void FolderSetWriter::recoverAll(std::string_view parentFolder)
{
    auto dir = toNative(stripSlash(parentFolder), PathMode::Lexical);
    if (!dir)
        return;
    std::vector<std::string> sets;
    {
        DIR* d = ::opendir(dir->c_str());
        if (!d)
            return;
        while (dirent* e = ::readdir(d)) {
            const std::string_view name(e->d_name);
            for (std::string_view suffix : {kAsideSuffix, kStagedSuffix})
                if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
                    sets.emplace_back(name.substr(0, name.size() - suffix.size()));
        }
        ::closedir(d);
    }
    std::sort(sets.begin(), sets.end());
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
    // Beside the folder each name stands for: the set's own place.
    for (const std::string& name : sets)
        (void)recoverTarget(detail::nativeJoin(*dir, name), 0);
}

Result<FolderSetWriter> FolderSetWriter::begin(std::string_view folder, bool keepOld)
{
    const std::string win = stripSlash(folder);
    if (win.empty() || win.back() == ':')
        return fail(kInvalidName);
    auto named = toNative(win, PathMode::Lexical);
    if (!named)
        return fail(named.error());
    auto target = setTarget(*named);
    if (!target)
        return fail(target.error());
    if (*target == "/" || !isDir(detail::nativeParent(*target)))
        return fail(kPathNotFound);
    FolderSetWriter w;
    w.target_ = *target;
    switch (takeLock(w.lock_, w.target_, LOCK_EX, gWaitMs.load())) {
    case Took::Yes: break;
    case Took::Busy: return fail(kSharingViolation);
    case Took::NoFile: return fail(kAccessDenied);
    }
    recoverHeld(w.target_);
    if (present(w.target_) && !isDir(w.target_)) {
        w.release();
        return fail(267);  // not a folder
    }
    w.staged_ = w.target_ + kStagedSuffix;
    // The staged folder lies beside the set's own place, which is beside
    // the name the caller gave unless that is a link.
    w.stagedWin_ = (w.target_ == *named ? win + kStagedSuffix : toWindows(w.staged_)) + "\\";
    if (::mkdir(w.staged_.c_str(), 0777) != 0) {
        const Code err = codeFromErrno(errno);
        w.release();
        return fail(err);
    }
    w.done_ = false;
    if (keepOld && isDir(w.target_)) {
        // Keep the old folder's permissions on the new one.
        struct stat st {};
        if (::stat(w.target_.c_str(), &st) == 0)
            ::chmod(w.staged_.c_str(), st.st_mode & 07777);
        if (auto c = copyTree(w.target_, w.staged_, *named); !c)
            return fail(c.error());  // w abandons the copy
    }
    return w;
}

FolderSetWriter::FolderSetWriter(FolderSetWriter&& o) noexcept
    : target_(std::move(o.target_)), staged_(std::move(o.staged_)), stagedWin_(std::move(o.stagedWin_)),
      lock_(std::move(o.lock_)), done_(o.done_)
{
    o.done_ = true;
}

FolderSetWriter& FolderSetWriter::operator=(FolderSetWriter&& o) noexcept
{
    if (this != &o) {
        abandon();
        release();
        target_ = std::move(o.target_);
        staged_ = std::move(o.staged_);
        stagedWin_ = std::move(o.stagedWin_);
        lock_ = std::move(o.lock_);
        done_ = o.done_;
        o.done_ = true;
    }
    return *this;
}

FolderSetWriter::~FolderSetWriter()
{
    abandon();
    release();
}

void FolderSetWriter::release() { dropLock(lock_, target_); }

void FolderSetWriter::abandon()
{
    if (done_) {
        release();
        return;
    }
    done_ = true;
    removeTree(staged_);
    release();
}

Result<void> FolderSetWriter::commit()
{
    if (done_)
        return fail(kGenFailure);
    auto r = swapIn();
    release();
    return r;
}

Result<void> FolderSetWriter::swapIn()
{
    detail::noteLocalWrite();
    syncPath(staged_, true);
    const std::string parent = detail::nativeParent(target_);
    detail::fileStep();
    if (!present(target_)) {
        if (::rename(staged_.c_str(), target_.c_str()) != 0) {
            Code err = codeFromErrno(errno);
            abandon();
            return fail(err);
        }
        done_ = true;
        syncPath(parent, true);
        return {};
    }
    long rc = -1;
    if (gSwapFallback.load())
        errno = EINVAL;
    else
        rc = ::syscall(SYS_renameat2, AT_FDCWD, staged_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // No exchange on this file system: the old set goes aside first;
        // recovery puts it back should nothing follow.
        const std::string aside = target_ + kAsideSuffix;
        removeTree(aside);
        rc = ::rename(target_.c_str(), aside.c_str());
        if (rc == 0) {
            detail::fileStep();
            rc = ::rename(staged_.c_str(), target_.c_str());
            if (rc != 0) {
                Code err = codeFromErrno(errno);
                (void)::rename(aside.c_str(), target_.c_str());
                abandon();
                return fail(err);
            }
            done_ = true;
            syncPath(parent, true);
            detail::fileStep();
            removeTree(aside);
            return {};
        }
    }
    if (rc != 0) {
        Code err = codeFromErrno(errno);
        abandon();
        return fail(err);
    }
    done_ = true;
    syncPath(parent, true);
    // The staged name now holds the old set.
    detail::fileStep();
    removeTree(staged_);
    return {};
}

Result<FolderSetReader> FolderSetReader::open(std::string_view folder)
{
    FolderSetReader r;
    auto target = nativeTarget(folder);
    if (!target)
        return r;  // read as the path stands
    // Nothing there and nothing beside it: nothing a writer could be midway in.
    if (!present(*target) && !leftBeside(*target))
        return r;
    const int wait = gWaitMs.load();
    for (int round = 0; round < 100; ++round) {
        switch (takeLock(r.lock_, *target, LOCK_SH, wait)) {
        case Took::Yes: break;
        case Took::Busy: return fail(kSharingViolation);
        case Took::NoFile: r.lock_.reset(); return r;
        }
        // Held shared, no writer is midway: whatever lies beside the set
        // was left by one that died.
        if (!leftBeside(*target))
            return r;
        switch (takeLock(r.lock_, *target, LOCK_EX, wait)) {
        case Took::Yes: break;
        case Took::Busy: return fail(kSharingViolation);
        case Took::NoFile: r.lock_.reset(); return r;
        }
        recoverHeld(*target);
        if (!present(*target)) {
            dropLock(r.lock_, *target);  // nothing was saved there
            return r;
        }
    }
    return fail(kSharingViolation);
}

}  // namespace plat
