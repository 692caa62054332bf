// Named mappings: a file of fixed size in the namespace's obj/ folder,
// mapped shared. Each handle keeps one view for its life.
#include <cerrno>
#include <utility>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/shm.h"

namespace plat {

Result<NamedMapping> NamedMapping::createOrOpen(std::string_view name, std::size_t size)
{
    if (size == 0)
        return fail(kInvalidName);
    // New files read as zeros.
    return adopt(ipc_detail::createObject(name, size, [](int) { return true; }), kGenFailure);
}

Result<NamedMapping> NamedMapping::open(std::string_view name) { return adopt(ipc_detail::openObject(name), kFileNotFound); }

Result<NamedMapping> NamedMapping::adopt(Result<int> fd, Code emptyError)
{
    if (!fd)
        return fail(fd.error());
    NamedMapping m;
    struct stat st {};
    if (::fstat(*fd, &st) != 0 || st.st_size <= 0) {
        ::close(*fd);
        return fail(emptyError);
    }
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, *fd, 0);
    if (p == MAP_FAILED) {
        int e = errno;
        ::close(*fd);
        return fail(codeFromErrno(e));
    }
    m.fd_ = *fd;
    m.data_ = static_cast<std::uint8_t*>(p);
    m.size_ = static_cast<std::size_t>(st.st_size);
    return m;
}

Result<void> NamedMapping::unlink(std::string_view name) { return ipc_detail::unlinkObject(name); }

NamedMapping::NamedMapping(NamedMapping&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0))
{
}

NamedMapping& NamedMapping::operator=(NamedMapping&& o) noexcept
{
    if (this != &o) {
        close();
        fd_ = std::exchange(o.fd_, -1);
        data_ = std::exchange(o.data_, nullptr);
        size_ = std::exchange(o.size_, 0);
    }
    return *this;
}

NamedMapping::~NamedMapping() { close(); }

void NamedMapping::close()
{
    if (data_)
        ::munmap(data_, size_);
    if (fd_ >= 0)
        ::close(fd_);
    data_ = nullptr;
    size_ = 0;
    fd_ = -1;
}

}  // namespace plat
