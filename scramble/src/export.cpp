// The library's one export. Nothing runs at load time.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plat/module.h"
#include "request.h"

namespace {

// scramble.key beside this library, unless SCRAMBLE_KEY_FILE names another.
std::string keyFilePath()
{
    if (const char* env = std::getenv("SCRAMBLE_KEY_FILE"); env && *env)
        return env;
    std::string folder = plat::moduleFolderOf(reinterpret_cast<const void*>(&keyFilePath));
    return folder.empty() ? std::string() : folder + "/scramble.key";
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
