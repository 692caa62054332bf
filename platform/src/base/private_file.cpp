/*
 * Writes files that only their owner can open, and keeps a per-process temporary folder that goes
 * away with its object. The folder's name ends in the process id, which lets create find and
 * remove folders whose process has died. Ownership moves with native_: the object that holds a
 * non-empty path deletes the tree in its destructor.
 */
#include "plat/private_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/folderset.h"
#include "plat/path.h"
#include "plat/settings.h"

namespace plat {

Result<void> writePrivateFile(std::string_view path, std::string_view bytes)
{
    auto native = toNative(path, PathMode::ForCreate);
    if (!native)
        return kv::unexpected(native.error());
    // Removing the old name first means the new file gets mode 0600 instead of keeping an earlier
    // file's mode; O_EXCL below then fails if the name is back.
    if (::unlink(native->c_str()) != 0 && errno != ENOENT)
        return kv::unexpected(codeFromErrno(errno));
    int fd = ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return kv::unexpected(codeFromErrno(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        // The error is taken before close and unlink, which may overwrite errno. The partial file
        // is removed.
        if (w <= 0) {
            Code c = w < 0 ? codeFromErrno(errno) : kDiskFull;
            ::close(fd);
            ::unlink(native->c_str());
            return kv::unexpected(c);
        }
        done += std::size_t(w);
    }
    if (::close(fd) != 0)
        return kv::unexpected(codeFromErrno(errno));
    return {};
}

namespace {

// Files first, each a step of its own, then the folders.
void removePrivateTree(const std::string& native)
{
    std::error_code ec;
    std::vector<std::string> files, folders;
    // A link to a folder counts as a file, so the link is unlinked and its target stays untouched.
    for (auto it = std::filesystem::recursive_directory_iterator(native, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        (it->is_directory(ec) && !it->is_symlink(ec) ? folders : files).push_back(it->path().string());
    for (const auto& f : files) {
        detail::fileStep();
        ::unlink(f.c_str());
    }
    // The walk lists a folder before its contents, so going backwards empties "a/b" before "a", as
    // rmdir needs.
    for (auto f = folders.rbegin(); f != folders.rend(); ++f)
        ::rmdir(f->c_str());
    ::rmdir(native.c_str());
}

}  // namespace

Result<PrivateTempFolder> PrivateTempFolder::create(std::string_view prefix)
{
    auto runtime = userRuntimeDir();
    if (!runtime)
        return kv::unexpected(runtime.error());
    const std::string lead = std::string(prefix) + ".";
    if (DIR* d = ::opendir(runtime->c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.compare(0, lead.size(), lead) != 0)
                continue;
            char* end = nullptr;
            const long pid = std::strtol(name.c_str() + lead.size(), &end, 10);
            // With prefix "tmp", "tmp.123" gives 123, while "tmp.12x" and "tmp." are skipped.
            if (pid <= 0 || *end != '\0' || pid == ::getpid())
                continue;
            // Signal 0 only tests for existence. EPERM means the process lives under another user,
            // so just ESRCH allows removal.
            if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                removePrivateTree(*runtime + "/" + name);
        }
        ::closedir(d);
    }
    PrivateTempFolder t;
    const std::string path = *runtime + "/" + lead + std::to_string(::getpid());
    removePrivateTree(path);  // one of ours from before an exec: never reused
    if (::mkdir(path.c_str(), 0700) != 0)
        return kv::unexpected(codeFromErrno(errno));
    t.native_ = path;
    return t;
}

PrivateTempFolder::PrivateTempFolder(PrivateTempFolder&& o) noexcept : native_(std::move(o.native_))
{
    // A moved-from string may keep its text, and then both destructors would remove the tree.
    o.native_.clear();
}

PrivateTempFolder::~PrivateTempFolder()
{
    if (!native_.empty())
        removePrivateTree(native_);
}

std::string PrivateTempFolder::windows() const { return appendSlash(toWindows(native_)); }

}  // namespace plat
