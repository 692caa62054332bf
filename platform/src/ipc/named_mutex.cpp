// Named mutexes: a 64-byte object file holding a magic word and a
// process-shared, robust pthread mutex.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/named_mutex.h"
#include "plat/shm.h"

namespace plat {

namespace {

// Part of the format shared between processes: createOrOpen makes files of this size and adopt
// refuses smaller ones.
constexpr std::size_t kObjectSize = 64;
constexpr std::uint32_t kMagic = 0x584D564Bu;  // "KVMX"

// Lies in the shared file itself, so every process using the mutex must agree on this layout.
struct Object {
    std::uint32_t magic;
    std::uint32_t pad;
    pthread_mutex_t mutex;
};
static_assert(sizeof(Object) <= kObjectSize);

void* mapObject(int fd)
{
    void* p = ::mmap(nullptr, kObjectSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// Runs on the temporary file before it is linked into place, so no other process sees the mutex
// while it is being set up.
bool initObject(int fd)
{
    void* p = mapObject(fd);
    if (!p)
        return false;
    auto* o = static_cast<Object*>(p);
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
    // Robust means that a holder's death is reported to the next locker as EOWNERDEAD instead of
    // leaving it waiting forever.
    pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
    int r = pthread_mutex_init(&o->mutex, &a);
    pthread_mutexattr_destroy(&a);
    o->magic = kMagic;
    ::munmap(p, kObjectSize);
    return r == 0;
}

}  // namespace

Result<NamedMutex> NamedMutex::createOrOpen(std::string_view name)
{
    return adopt(ipc_detail::createObject(name, kObjectSize, initObject));
}

Result<NamedMutex> NamedMutex::open(std::string_view name) { return adopt(ipc_detail::openObject(name)); }

// Takes over the descriptor and checks that the file really is a mutex object. A wrong size or
// magic counts as not found.
Result<NamedMutex> NamedMutex::adopt(Result<int> opened)
{
    if (!opened)
        return fail(opened.error());
    NamedMutex m;
    m.fd_.reset(*opened);
    struct stat st {};
    // Touching a mapped page beyond the end of the file raises SIGBUS, so the size is checked
    // before the magic is read.
    if (::fstat(m.fd_.get(), &st) != 0 || st.st_size < static_cast<off_t>(kObjectSize))
        return fail(kFileNotFound);
    void* p = mapObject(m.fd_.get());
    if (!p)
        return fail(kFileNotFound);
    m.obj_ = Mapping(p, kObjectSize);
    if (static_cast<Object*>(p)->magic != kMagic)
        return fail(kFileNotFound);
    return m;
}

Result<void> NamedMutex::unlink(std::string_view name) { return ipc_detail::unlinkObject(name); }

// Blocks until the mutex is free. Success after EOWNERDEAD looks like any other, so data guarded
// by the mutex may be half-changed.
Result<void> NamedMutex::lock()
{
    if (!obj_.valid())
        return fail(kGenFailure);
    auto* o = static_cast<Object*>(obj_.get());
    int r = pthread_mutex_lock(&o->mutex);
    // The state must be marked consistent while the lock is held; unlocking without that would
    // make the mutex unusable for good.
    if (r == EOWNERDEAD) {
        // The holder died; like an abandoned mutex the caller now owns it.
        pthread_mutex_consistent(&o->mutex);
        return {};
    }
    if (r != 0)
        return fail(kGenFailure);
    return {};
}

void NamedMutex::unlock()
{
    if (obj_.valid())
        pthread_mutex_unlock(&static_cast<Object*>(obj_.get())->mutex);
}

// Does not unlock: a caller that holds the mutex must call unlock first.
void NamedMutex::close()
{
    obj_.reset();
    fd_.reset();
}

}  // namespace plat
