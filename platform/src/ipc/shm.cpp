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

Result<NamedMapping> NamedMapping::open(std::string_view name)
{
    return adopt(ipc_detail::openObject(name), kFileNotFound);
}

Result<NamedMapping> NamedMapping::adopt(Result<int> opened, Code emptyError)
{
    if (!opened)
        return fail(opened.error());
    NamedMapping m;
    m.fd_.reset(*opened);
    struct stat st {};
    if (::fstat(m.fd_.get(), &st) != 0 || st.st_size <= 0)
        return fail(emptyError);
    const auto size = static_cast<std::size_t>(st.st_size);
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m.fd_.get(), 0);
    if (p == MAP_FAILED)
        return fail(codeFromErrno(errno));
    m.map_ = Mapping(p, size);
    return m;
}

Result<void> NamedMapping::unlink(std::string_view name) { return ipc_detail::unlinkObject(name); }

void NamedMapping::close()
{
    map_.reset();
    fd_.reset();
}

}  // namespace plat
