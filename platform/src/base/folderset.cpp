#include "plat/folderset.h"

#include <atomic>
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

constexpr const char* kStagedSuffix = ".~new";
constexpr const char* kAsideSuffix = ".~old";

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

// Regular files and folders below `from`, copied into the empty `to`.
Result<void> copyTree(const std::string& from, const std::string& to)
{
    std::error_code ec;
    for (auto it = stdfs::recursive_directory_iterator(from, ec); !ec && it != stdfs::recursive_directory_iterator();
         it.increment(ec)) {
        const stdfs::path rel = stdfs::relative(it->path(), from, ec);
        if (ec)
            break;
        const stdfs::path dst = stdfs::path(to) / rel;
        if (it->is_directory(ec)) {
            stdfs::create_directory(dst, ec);
        } else if (it->is_regular_file(ec)) {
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

void FolderSetWriter::recover(std::string_view folder)
{
    const std::string win = stripSlash(folder);
    auto target = toNative(win, PathMode::Lexical);
    if (!target)
        return;
    const std::string aside = *target + kAsideSuffix;
    // Moved aside and never replaced: the old set is the whole one.
    if (isDir(aside) && !present(*target) && ::rename(aside.c_str(), target->c_str()) == 0)
        syncPath(detail::nativeParent(*target), true);
    removeTree(*target + kStagedSuffix);
    if (present(*target))
        removeTree(aside);
}

Result<FolderSetWriter> FolderSetWriter::begin(std::string_view folder, bool keepOld)
{
    const std::string win = stripSlash(folder);
    if (win.empty() || win.back() == ':')
        return fail(kInvalidName);
    recover(win);
    auto target = toNative(win, PathMode::Lexical);
    if (!target)
        return fail(target.error());
    if (*target == "/" || !isDir(detail::nativeParent(*target)))
        return fail(kPathNotFound);
    if (present(*target) && !isDir(*target))
        return fail(267);  // not a folder
    FolderSetWriter w;
    w.target_ = *target;
    w.staged_ = *target + kStagedSuffix;
    w.stagedWin_ = win + kStagedSuffix + "\\";
    if (::mkdir(w.staged_.c_str(), 0777) != 0)
        return fail(codeFromErrno(errno));
    w.done_ = false;
    if (keepOld && isDir(w.target_)) {
        // Keep the old folder's permissions on the new one.
        struct stat st {};
        if (::stat(w.target_.c_str(), &st) == 0)
            ::chmod(w.staged_.c_str(), st.st_mode & 07777);
        if (auto c = copyTree(w.target_, w.staged_); !c)
            return fail(c.error());
    }
    return w;
}

FolderSetWriter::FolderSetWriter(FolderSetWriter&& o) noexcept
    : target_(std::move(o.target_)), staged_(std::move(o.staged_)), stagedWin_(std::move(o.stagedWin_)), done_(o.done_)
{
    o.done_ = true;
}

FolderSetWriter& FolderSetWriter::operator=(FolderSetWriter&& o) noexcept
{
    if (this != &o) {
        abandon();
        target_ = std::move(o.target_);
        staged_ = std::move(o.staged_);
        stagedWin_ = std::move(o.stagedWin_);
        done_ = o.done_;
        o.done_ = true;
    }
    return *this;
}

FolderSetWriter::~FolderSetWriter() { abandon(); }

void FolderSetWriter::abandon()
{
    if (done_)
        return;
    done_ = true;
    removeTree(staged_);
}

Result<void> FolderSetWriter::commit()
{
    if (done_)
        return fail(kGenFailure);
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
    long rc = ::syscall(SYS_renameat2, AT_FDCWD, staged_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // No exchange on this file system: the old set goes aside first;
        // recover() puts it back should nothing follow.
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

}  // namespace plat
