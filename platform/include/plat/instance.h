// One running copy per program and user.
#pragma once

#include <string_view>

namespace plat {

class InstanceLock {
public:
    enum class Status { Acquired, AlreadyRunning };

    // `programName`: lower-case base name without ".exe". The lock is held
    // until the process ends (a crash frees it); children never inherit it.
    // When the runtime folder is unusable the answer is Acquired, with one
    // line on stderr.
    static InstanceLock tryAcquire(std::string_view programName);
    // One copy per program, user and installation folder: copies in two
    // folders, or of two users, never block each other. The folder's name
    // counts without regard to ASCII case; the lock is the program's name
    // with the folder's hash ("kavora-1a2b3c4d").
    static InstanceLock tryAcquireInFolder(std::string_view programName, std::string_view folder);
    Status status() const { return status_; }

private:
    explicit InstanceLock(Status s) : status_(s) {}
    Status status_;
};

}  // namespace plat
