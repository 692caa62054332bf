/*
 * Keeps a counted transfer log directly on POSIX calls, with flock standing in for an exclusive
 * opening. WriteLogEntry first locks the file to check and raise the counter, lets that lock go,
 * then locks it again to append the entry. LockedFile ties descriptor and lock to a scope, and
 * writeAll serves both the fixed-position counter and the appended text.
 */
#include "link/translog.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "plat/path.h"
#include "results/results.h"

namespace engine {

namespace {

// Opened without sharing: another writer of the same log waits its turn no
// longer than this file takes, and is refused meanwhile.
class LockedFile {
public:
    ~LockedFile()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    // 0 opened, ENOENT missing, else another errno.
    int open(const std::string& native, int flags, mode_t mode = 0644)
    {
        fd_ = ::open(native.c_str(), flags | O_CLOEXEC, mode);
        // fd_ is still -1 here, so the same object can be opened again, as is done when the log is
        // missing.
        if (fd_ < 0)
            return errno;
        // LOCK_NB makes a held lock fail at once instead of waiting. The lock is advisory: it
        // stops only programs that also use flock.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            int e = errno;
            ::close(fd_);
            // Resetting the descriptor keeps the destructor from closing it a second time.
            fd_ = -1;
            return e ? e : EBUSY;
        }
        return 0;
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Loops until all bytes are out, since one call may write fewer. A non-negative offset writes at
// that place; a negative one writes where the descriptor stands, which is the end of the file
// under O_APPEND.
bool writeAll(int fd, const char* p, std::size_t n, off_t at)
{
    while (n > 0) {
        ssize_t w = at >= 0 ? ::pwrite(fd, p, n, at) : ::write(fd, p, n);
        if (w <= 0) {
            if (w < 0 && errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        if (at >= 0)
            at += w;
    }
    return true;
}

}  // namespace

int WriteLogEntry(std::string_view logPath, int result, std::string_view terminalId, std::string_view commandField,
                  const std::tm* when)
{
    auto native = plat::toNative(logPath, plat::PathMode::ForCreate);
    if (!native)
        return kLogFile;
    {
        LockedFile f;
        int e = f.open(*native, O_RDWR);
        if (e == ENOENT) {
            // O_EXCL makes this fail if another process created the log since the first attempt,
            // so its counter is not overwritten.
            if (f.open(*native, O_RDWR | O_CREAT | O_EXCL) != 0 || !writeAll(f.fd(), "00001\n", 6, 0))
                return kLogFile;
        } else if (e != 0) {
            return kLogFile;
        } else {
            char head[6];
            ssize_t n = ::pread(f.fd(), head, 6, 0);
            if (n < 0)
                return kLogFile;
            if (n == 0) {
                // An empty file is a new log.
                if (!writeAll(f.fd(), "00001\n", 6, 0))
                    return kLogFile;
            } else {
                // Anything but five digits and LF is not our log: leave it alone.
                if (n != 6 || head[5] != '\n')
                    return kLogFile;
                int count = 0;
                for (int i = 0; i < 5; ++i) {
                    if (head[i] < '0' || head[i] > '9')
                        return kLogFile;
                    count = count * 10 + (head[i] - '0');
                }
                // The stored count includes earlier entries only, so 999 still admits one more and
                // 1000 does not.
                if (count >= kMaxLogEntries)
                    return kLogFull;
                char next[16];
                std::snprintf(next, sizeof next, "%05d\n", (count + 1) % 100000);
                if (!writeAll(f.fd(), next, 6, 0))
                    return kLogFile;
            }
        }
    }
    // The first LockedFile must be gone by now: flock belongs to the opening, so a second one
    // would be refused even within this process.
    LockedFile f;
    if (f.open(*native, O_WRONLY | O_APPEND) != 0)
        return result;
    std::tm local{};
    if (when) {
        local = *when;
    } else {
        std::time_t now = std::time(nullptr);
        localtime_r(&now, &local);
    }
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d,%02d:%02d,%02d,", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, result);
    // The entry is put together first so that it normally goes out in a single write.
    std::string entry = stamp;
    entry.append(terminalId);
    entry += ',';
    entry.append(commandField);
    entry += '\n';
    if (!writeAll(f.fd(), entry.data(), entry.size(), -1))
        return kLogFile;
    return result;
}

}  // namespace engine
