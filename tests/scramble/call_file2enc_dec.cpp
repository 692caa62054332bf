// call_file2enc_dec <library> <folder>: loads the library by absolute path,
// makes the folder current, calls the export and prints its result.
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "plat/library.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: call_file2enc_dec <library> <folder>\n", stderr);
        return 2;
    }
    auto lib = plat::Library::open(argv[1]);
    if (!lib) {
        std::fprintf(stderr, "call_file2enc_dec: cannot load (%u): %s\n", lib.error(),
                     plat::Library::lastError().c_str());
        return 1;
    }
    auto sym = lib->symbol("file2enc_dec");
    if (!sym) {
        std::fprintf(stderr, "call_file2enc_dec: no export (%u)\n", sym.error());
        return 1;
    }
    if (::chdir(argv[2]) != 0) {
        std::perror("call_file2enc_dec: chdir");
        return 1;
    }
    auto fn = reinterpret_cast<std::int32_t (*)()>(*sym);
    std::printf("%d\n", static_cast<int>(fn()));
    return 0;
}
