/*
 * Calls the PictConvert function of a shared library that is loaded on first use. The library and
 * its function pointer stay in one static Bound, so later calls go straight to the function until
 * unloadPictureLibrary clears it.
 */
#include "logo/picturelib.h"

#include <cstdio>
#include <memory>
#include <string>

#include "plat/library.h"

namespace logo {
namespace {

using PictConvertFn = float (*)(const char*, const char*, std::int32_t, float, const char*, std::int32_t*,
                                std::int32_t*);

struct Bound {
    // Has to stay loaded for as long as fn may be called.
    std::unique_ptr<plat::Library> lib;
    PictConvertFn fn = nullptr;
};

Bound& bound()
{
    static Bound b;
    return b;
}

}  // namespace

std::optional<ConvertOutcome> PictConvert(std::string_view programDir, std::string_view picture,
                                          std::string_view output, std::int32_t mode, std::string_view machineInfo)
{
    Bound& b = bound();
    // fn doubles as the loaded flag. A failed load leaves it null, so the next call tries again;
    // once it is set, programDir is no longer looked at.
    if (!b.fn) {
        // An absolute path: a library planted on the search path or in the
        // current folder never runs inside the logo maker.
        auto lib = plat::Library::open(std::string(programDir) + "libimgorax.so");
        if (!lib) {
            std::fprintf(stderr, "glyphex: libimgorax.so not loaded: %s\n", plat::Library::lastError().c_str());
            return std::nullopt;
        }
        auto sym = lib->symbol("PictConvert");
        if (!sym) {
            std::fprintf(stderr, "glyphex: libimgorax.so has no PictConvert\n");
            return std::nullopt;
        }
        b.lib = std::make_unique<plat::Library>(std::move(*lib));
        b.fn = reinterpret_cast<PictConvertFn>(*sym);
    }
    // The function takes C strings, and a string_view need not end in a zero byte, hence the
    // copies.
    const std::string pic(picture), out(output), mi(machineInfo);
    std::int32_t r1 = 0, r2 = 0;
    ConvertOutcome o;
    o.duty = b.fn(pic.c_str(), out.c_str(), mode, -1.0f, mi.c_str(), &r1, &r2);
    o.r1 = r1;
    return o;
}

void unloadPictureLibrary()
{
    // The pointer goes before the library, so it never points into unloaded code, and the next
    // PictConvert loads afresh.
    bound().fn = nullptr;
    bound().lib.reset();
}

}  // namespace logo
