// Named mutexes in the per-user IPC namespace: process-shared, robust (a
// holder that dies leaves the mutex usable, like an abandoned Windows mutex).
#pragma once

#include <string_view>

#include "plat/error.h"
#include "plat/fd.h"

namespace plat {

class NamedMutex {
public:
    // Returns the existing object when the name exists.
    static Result<NamedMutex> createOrOpen(std::string_view name);
    // Fails (2) when the name does not exist or was never initialised.
    static Result<NamedMutex> open(std::string_view name);
    static Result<void> unlink(std::string_view name);

    NamedMutex() = default;

    bool valid() const { return obj_.valid(); }
    // Waits without time-out. A dead holder's lock is taken over.
    Result<void> lock();
    void unlock();
    int fd() const { return fd_.get(); }  // >= 3, close-on-exec
    void close();

private:
    // Maps and checks a freshly opened object file, closing it on failure.
    static Result<NamedMutex> adopt(Result<int> opened);

    Fd fd_;
    Mapping obj_;  // the mapped 64-byte object
};

}  // namespace plat
