/*
 * Replaces several files as a group, with an intent file as the record of what to do after an
 * interruption. stage() lists the file in a "discard" intent and then writes its bytes beside the
 * final name; commit() turns the intent to "place", and finish() renames each staged file and
 * removes the intent last. From the "place" intent on, rollFileGroup can complete the work; before
 * that, finish() deletes the staged files.
 */
#include "plat/filegroup.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "files_internal.h"
#include "plat/atomic.h"
#include "plat/fd.h"
#include "plat/folderset.h"
#include "plat/fs.h"
#include "plat/path.h"

namespace plat {
namespace {

// The staged name must not look like an atomic writer's temporary
// (".<name>.<pid>.<n>.tmp"): those of a dead process are swept by the next
// writer in the folder, and a group's files must wait for their roll.
constexpr std::string_view kStagedSuffix = ".~grp";
constexpr std::string_view kPlace = "place";
constexpr std::string_view kDiscard = "discard";

// Makes renames and new names in the folder last through a power loss. Failures are ignored.
void syncFolder(const std::string& nativeDir)
{
    Fd dir(::open(nativeDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.get());
}

// The intent: its first line "place" or "discard", then one native final
// path a line.
struct Intent {
    // False unless the first line is exactly "place", so an empty or damaged intent discards.
    bool place = false;
    std::vector<std::string> finals;
};

std::optional<Intent> readIntent(const std::string& nativePath)
{
    Fd fd(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, std::size_t(n));
    }
    Intent in;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (first) {
            in.place = line == kPlace;
            first = false;
        } else if (!line.empty() && line[0] == '/') {
            // Only absolute paths are kept; blank lines fall away too.
            in.finals.push_back(line);
        }
    }
    return in;
}

// The atomic writer's temporaries of the intent itself, left by a writer
// that died while writing it.
void removeDeadIntentTemporaries(const std::string& nativeIntent)
{
    const std::string dir = detail::nativeParent(nativeIntent);
    const std::string prefix = "." + detail::nativeName(nativeIntent) + ".";
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        // The 4 is the length of ".tmp"; something must stand between prefix and suffix.
        if (n.size() <= prefix.size() + 4 || n.substr(0, prefix.size()) != prefix || n.substr(n.size() - 4) != ".tmp")
            continue;
        // strtol stops at the next dot: "123.4.tmp" gives 123.
        pid_t pid = pid_t(std::strtol(std::string(n.substr(prefix.size())).c_str(), nullptr, 10));
        // Signal 0 only probes. Only ESRCH proves the writer gone; EPERM means it lives under
        // another user. Ids of 0 or below would address process groups.
        if (pid <= 0 || pid == ::getpid() || (::kill(pid, 0) == 0 || errno != ESRCH))
            continue;
        ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

std::optional<std::string> native(std::string_view windowsPath)
{
    auto n = toNative(windowsPath, PathMode::ForCreate);
    if (!n)
        return std::nullopt;
    return *n;
}

// Can be repeated after an interruption: files already handled have no staged name and are
// skipped. With allowPlace false, even a "place" intent is discarded. No readable intent counts as
// done.
bool finish(const std::string& nativeIntent, bool allowPlace)
{
    removeDeadIntentTemporaries(nativeIntent);
    auto in = readIntent(nativeIntent);
    if (!in)
        return true;
    bool ok = true;
    for (const std::string& f : in->finals) {
        std::string staged = f + std::string(kStagedSuffix);
        if (::access(staged.c_str(), F_OK) != 0)
            continue;  // placed already, or never staged
        detail::fileStep();
        if (allowPlace && in->place) {
            if (::rename(staged.c_str(), f.c_str()) != 0)
                ok = false;
        } else if (::unlink(staged.c_str()) != 0) {
            ok = false;
        }
    }
    // Must come before the intent is removed, or a power loss could keep that removal and lose a
    // rename.
    for (const std::string& f : in->finals)
        syncFolder(detail::nativeParent(f));
    // The intent stays, so a later call can try again.
    if (!ok)
        return false;
    detail::fileStep();
    return ::unlink(nativeIntent.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

std::string stagedNameOf(std::string_view finalPath) { return std::string(finalPath) + std::string(kStagedSuffix); }

// A path that cannot be converted leaves intent_ empty, and stage() then refuses.
FileGroupWriter::FileGroupWriter(std::string_view intentPath) { intent_ = native(intentPath).value_or(""); }

FileGroupWriter::~FileGroupWriter() { abandon(); }

// Writes the whole list anew each time, so the intent always matches files_.
Result<void> FileGroupWriter::writeIntent(bool place)
{
    std::string text(place ? kPlace : kDiscard);
    text += '\n';
    for (const auto& [final, staged] : files_)
        text += final + "\n";
    auto w = AtomicFileWriter::createNative(intent_);
    if (!w)
        return fail(w.error());
    if (auto r = w->write(text); !r)
        return r;
    return w->commit();
}

Result<void> FileGroupWriter::stage(std::string_view finalPath, std::string_view bytes)
{
    auto n = native(finalPath);
    if (intent_.empty() || !n)
        return fail(kPathNotFound);
    // Two entries would share one staged name, and the second would overwrite the first.
    for (const auto& f : files_)
        if (f.first == *n)
            return fail(kAccessDenied);  // one name twice in a group
    files_.emplace_back(*n, *n + std::string(kStagedSuffix));
    // The intent first, so that a staged file is never without one.
    if (auto r = writeIntent(false); !r) {
        // Takes the entry back, as no intent was written for it.
        files_.pop_back();
        return r;
    }
    // Set before the staged file is made, so that abandon() also clears up after a failure below.
    open_ = true;
    const std::string& staged = files_.back().second;
    Fd fd(::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd)
        return fail(codeFromErrno(errno));
    while (!bytes.empty()) {
        ssize_t k = ::write(fd.get(), bytes.data(), bytes.size());
        if (k < 0) {
            if (errno == EINTR)
                continue;
            return fail(codeFromErrno(errno));
        }
        bytes.remove_prefix(std::size_t(k));
    }
    if (::fsync(fd.get()) != 0)
        return fail(codeFromErrno(errno));
    // Closed by hand because Fd::reset drops the error of close().
    if (::close(fd.release()) != 0)
        return fail(codeFromErrno(errno));
    return {};
}

Result<void> FileGroupWriter::commit()
{
    if (!open_)
        return {};
    // The staged names must be on the disk before an intent promises to place them.
    for (const auto& f : files_)
        syncFolder(detail::nativeParent(f.second));
    if (auto r = writeIntent(true); !r)
        return r;
    // From here the group is decided: the destructor must no longer discard it, even if finish()
    // fails halfway.
    open_ = false;
    if (!finish(intent_, true))
        return fail(kGenFailure);
    return {};
}

void FileGroupWriter::abandon()
{
    if (!open_)
        return;
    open_ = false;
    (void)finish(intent_, false);
}

// True means nothing is left to do, which includes a path that cannot be converted.
bool rollFileGroup(std::string_view intentPath)
{
    auto n = native(intentPath);
    return !n || finish(*n, true);
}

void discardFileGroup(std::string_view intentPath)
{
    if (auto n = native(intentPath))
        (void)finish(*n, false);
}

}  // namespace plat
