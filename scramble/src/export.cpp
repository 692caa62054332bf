// The library's one export. Nothing runs at load time.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "request.h"

namespace {

// scramble.key beside this library, unless SCRAMBLE_KEY_FILE names another.
std::string keyFilePath()
{
    if (const char* env = std::getenv("SCRAMBLE_KEY_FILE"); env && *env)
        return env;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&keyFilePath), &info) == 0 || !info.dli_fname)
        return {};
    std::string lib = info.dli_fname;
    auto slash = lib.rfind('/');
    return (slash == std::string::npos ? std::string(".") : lib.substr(0, slash)) + "/scramble.key";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t file2enc_dec(void)
{
    try {
        return scramble::RunCipherRequest(keyFilePath());
    } catch (...) {
        return 0;
    }
}
