// The per-user IPC namespace folder and the object files inside it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/settings.h"
#include "plat/shm.h"

namespace plat {

namespace {

// The slash is not in the set, so a name made of these characters stays a single path component.
bool nsChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// Creates the folder 0700 when missing, then insists it is a real folder of
// ours that nobody else can enter.
Result<void> privateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0) {
        ::chmod(path.c_str(), 0700);
    } else if (errno != EEXIST) {
        // Saved because fprintf may change errno before it is turned into a code.
        int e = errno;
        std::fprintf(stderr, "ipc: cannot create %s: %s\n", path.c_str(), std::strerror(e));
        return fail(codeFromErrno(e));
    }
    struct stat st {};
    // lstat looks at the link itself, so a link to a good folder is refused too. The mask 07777
    // takes in the set-id and sticky bits, so the mode must be exactly 0700.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 07777) != 0700) {
        std::fprintf(stderr, "ipc: %s is not a private folder of this user (0700); refused\n", path.c_str());
        return fail(kAccessDenied);
    }
    return {};
}

}  // namespace

bool validObjectName(std::string_view name)
{
    // "." and ".." pass the character test below but name folders, so they are ruled out here.
    if (name.empty() || name.size() > 100 || name == "." || name == "..")
        return false;
    for (char c : name)
        if (!nsChar(c))
            return false;
    return true;
}

// An unset or unusable value silently becomes "default". Processes find each other's objects and
// windows only when they arrive at the same namespace.
std::string ipcNamespace()
{
    const char* v = std::getenv("KAVORA_IPC_NAMESPACE");
    if (!v)
        return "default";
    std::string_view s(v);
    if (s.empty() || s.size() > 64 || s == "." || s == "..")
        return "default";
    for (char c : s)
        if (!nsChar(c))
            return "default";
    return std::string(s);
}

Result<std::string> ipcFolder()
{
    // The checks cost a few system calls; remember the folder per namespace
    // and runtime folder, re-checking only when either changes.
    static std::mutex m;
    // Both are set only after every folder has passed, so a failed call is tried in full the next
    // time.
    static std::string lastKey, lastFolder;
    auto rt = userRuntimeDir();
    if (!rt)
        return fail(rt.error());
    std::string ns = ipcNamespace();
    // A namespace cannot contain a line break, so two different pairs never give the same key.
    std::string key = *rt + "\n" + ns;
    std::lock_guard<std::mutex> g(m);
    if (key == lastKey)
        return lastFolder;
    std::string ipc = *rt + "/ipc";
    std::string folder = ipc + "/" + ns;
    // Parents come before children, because privateFolder makes one level only.
    for (const std::string& p : {ipc, folder, folder + "/obj", folder + "/wnd", folder + "/win"}) {
        auto r = privateFolder(p);
        if (!r)
            return fail(r.error());
    }
    lastKey = key;
    lastFolder = folder;
    return folder;
}

namespace ipc_detail {

// Keeps our descriptors off 0 to 2, where code that reads or writes standard streams would hit
// them if the process was started with those closed. The old number is closed, so the caller must
// go on with the returned one. A negative fd passes through unchanged.
int moveAboveStdio(int fd)
{
    if (fd >= 0 && fd < 3) {
        int n = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        return n;
    }
    return fd;
}

static Result<std::string> objectPath(std::string_view name)
{
    if (!validObjectName(name))
        return fail(kInvalidName);
    auto folder = ipcFolder();
    if (!folder)
        return fail(folder.error());
    return *folder + "/obj/" + std::string(name);
}

// On success the caller owns the descriptor. O_NOFOLLOW makes a link in the object's place an
// error.
Result<int> openObject(std::string_view name)
{
    auto path = objectPath(name);
    if (!path)
        return fail(path.error());
    int fd = ::open(path->c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return fail(codeFromErrno(errno));
    fd = moveAboveStdio(fd);
    if (fd < 0)
        return fail(codeFromErrno(errno));
    return fd;
}

// Opens the object when it exists, otherwise makes it. size and init apply only to a new object;
// an existing one is returned as it is, so the caller must check its size and content. init
// reports failure by returning false, and errno then supplies the code.
Result<int> createObject(std::string_view name, std::size_t size, const std::function<bool(int)>& init)
{
    auto path = objectPath(name);
    if (!path)
        return fail(path.error());
    // The pid keeps temporary names of different processes apart, the counter those of threads and
    // calls within one process.
    static std::atomic<unsigned> counter{0};
    // A further round is needed only when the object appeared between the open and the link. It
    // may be unlinked again before the next open, hence a loop with a bound.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto existing = openObject(name);
        if (existing || existing.error() != kFileNotFound)
            return existing;
        // A new object is prepared under a private name and linked into
        // place whole, so nobody ever opens a half-made one.
        std::string tmp = path->substr(0, path->rfind('/') + 1) + "." + std::string(name) + "." +
                          std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
        int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return fail(codeFromErrno(errno));
        ::fchmod(fd, 0600);
        // The size is set before init runs, since init may map the file and needs the pages to
        // exist.
        bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0 && init(fd);
        if (!ok) {
            // Saved before close and unlink can overwrite it.
            int e = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return fail(codeFromErrno(e));
        }
        // link fails with EEXIST when the name is taken, where rename would replace an object
        // others already use.
        int lr = ::link(tmp.c_str(), path->c_str());
        int le = errno;
        ::unlink(tmp.c_str());
        if (lr == 0) {
            fd = moveAboveStdio(fd);
            if (fd < 0)
                return fail(codeFromErrno(errno));
            return fd;
        }
        ::close(fd);
        if (le != EEXIST)
            return fail(codeFromErrno(le));
        // Somebody else linked it first: open theirs.
    }
    return fail(kGenFailure);
}

// Removes the name only. Processes that have the object open keep it, while the next createObject
// under this name makes a separate one.
Result<void> unlinkObject(std::string_view name)
{
    auto path = objectPath(name);
    if (!path)
        return fail(path.error());
    if (::unlink(path->c_str()) != 0)
        return fail(codeFromErrno(errno));
    return {};
}

}  // namespace ipc_detail

}  // namespace plat
