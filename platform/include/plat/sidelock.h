// A lock beside a file that several programs use in turn, such as the
// communication program's result file: flock on "<file>.~lock". The lock
// file is made with mode 0666 less the umask and never removed, so every
// user of the installation who can open it shares the one lock; the kernel
// drops the lock of a process that ends, however it ends.
#pragma once

#include <string>
#include <string_view>

#include "plat/fd.h"

namespace plat {

class SideLock {
public:
    enum class Status {
        Held,        // ours until release() or the end of the holder
        Busy,        // another holder has it
        Unavailable  // the lock file can be neither opened nor made
    };

    SideLock() = default;
    // The exclusive lock of `windowsFile`, taken at once or not at all.
    static SideLock tryExclusive(std::string_view windowsFile);

    Status status() const { return status_; }
    bool held() const { return status_ == Status::Held; }
    void release();

private:
    SideLock(Fd fd, Status s) : fd_(std::move(fd)), status_(s) {}
    Fd fd_;
    Status status_ = Status::Unavailable;
};

// The lock file of `windowsFile`: its name with ".~lock" added.
std::string sideLockPath(std::string_view windowsFile);

}  // namespace plat
