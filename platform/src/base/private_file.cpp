#include "plat/private_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "plat/path.h"

namespace plat {

Result<void> writePrivateFile(std::string_view path, std::string_view bytes)
{
    auto native = toNative(path, PathMode::ForCreate);
    if (!native)
        return kv::unexpected(native.error());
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

}  // namespace plat
