/*
 * Lets one copy of a program run per name by holding an exclusive flock on a file in the runtime
 * folder. The name is first reduced to a plain file name, then looked up among the locks this
 * process already holds, and only then is the file opened and locked without waiting. A lock held
 * elsewhere gives AlreadyRunning; when the check itself cannot be made, a message goes to stderr
 * and the answer is Acquired.
 */
#include "plat/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "kv/text.h"
#include "plat/settings.h"

namespace plat {
namespace {

// Locks this process holds, by name; their descriptors stay open until exit.
std::mutex g_mutex;
std::map<std::string, int>& held()
{
    // Never destroyed, so the table stays usable while other static objects are torn down at exit.
    static auto* m = new std::map<std::string, int>;
    return *m;
}

// Lower case, no ".exe", and nothing that could leave the runtime folder.
std::string lockName(std::string_view program)
{
    std::string n;
    for (char c : program) {
        c = kv::lowerAscii(c);
        bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        n += plain ? c : '_';
    }
    // "App.EXE" becomes "app", but a bare ".exe" is kept because nothing would be left of it.
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".exe") == 0)
        n.resize(n.size() - 4);
    if (n.empty() || n == "." || n == "..")
        n = "_" + n;
    return n;
}

}  // namespace

InstanceLock InstanceLock::tryAcquire(std::string_view programName)
{
    const std::string name = lockName(programName);
    std::lock_guard lock(g_mutex);
    // A second open of the file would conflict with our own flock and look like another copy, so a
    // repeated call is answered here.
    if (held().count(name))
        return InstanceLock(Status::Acquired);

    auto dir = userRuntimeDir();
    if (!dir) {
        // Better a second copy than none at all.
        std::fprintf(stderr, "%.*s: no runtime folder (error %u); not checking for another copy\n",
                     int(programName.size()), programName.data(), unsigned(dir.error()));
        return InstanceLock(Status::Acquired);
    }
    const std::string path = *dir + "/instance-" + name + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "%.*s: cannot open %s (%s); not checking for another copy\n", int(programName.size()),
                     programName.data(), path.c_str(), std::strerror(errno));
        return InstanceLock(Status::Acquired);
    }
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        // Saved first, because close may overwrite errno.
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return InstanceLock(Status::AlreadyRunning);
        std::fprintf(stderr, "%.*s: cannot lock %s (%s); not checking for another copy\n", int(programName.size()),
                     programName.data(), path.c_str(), std::strerror(err));
        return InstanceLock(Status::Acquired);
    }
    held()[name] = fd;
    return InstanceLock(Status::Acquired);
}

InstanceLock InstanceLock::tryAcquireInFolder(std::string_view programName, std::string_view folder)
{
    char hash[16];
    std::snprintf(hash, sizeof hash, "-%08x", static_cast<unsigned>(kv::nameHash(folder)));
    return tryAcquire(std::string(programName) + hash);
}

}  // namespace plat
