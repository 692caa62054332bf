/*
 * Finds the folder of the loaded program or library containing an address, with links resolved
 * where possible; the answer is empty when dladdr fails or the path is not absolute.
 */
#include "plat/module.h"

#include <climits>
#include <cstdlib>

#include <dlfcn.h>

namespace plat {

std::string moduleFolderOf(const void* address)
{
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    char buf[PATH_MAX];
    std::string path = ::realpath(info.dli_fname, buf) ? std::string(buf) : std::string(info.dli_fname);
    auto slash = path.rfind('/');
    if (slash == std::string::npos || path[0] != '/')
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace plat
