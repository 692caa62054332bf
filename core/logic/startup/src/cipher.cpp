/*
 * Passes requests to the cipher library through scramble.ini: the options are written first, then
 * the exported function is called without arguments. The binding is kept between calls, including
 * a failed one, and is dropped when the program folder changes or the caches are reset.
 */
#include <map>
#include <memory>
#include <string>

#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "plat/library.h"

namespace kavora {

namespace {

using File2EncDec = std::int32_t (*)();

struct Binding {
    std::string path;
    std::unique_ptr<plat::Library> lib;
    File2EncDec fn = nullptr;
    bool tried = false;
};

Binding& binding()
{
    static Binding b;
    return b;
}

std::string scrambleIni() { return globals().ProgramDir + "scramble.ini"; }

}  // namespace

void ResetCipherLibrary() { binding() = Binding{}; }

namespace {
[[maybe_unused]] const bool kReset = addProcessReset(ResetStage::Caches, &ResetCipherLibrary);
}  // namespace

std::int32_t CallFile2EncDec()
{
    Binding& b = binding();
    const std::string path = globals().ProgramDir + "libscramble.so";
    // A changed ProgramDir means another library file, so the old binding and its failure mark are
    // both discarded.
    if (b.tried && b.path != path)
        b = Binding{};
    if (!b.tried) {
        // Bound on first use; without the library the program still starts
        // and ends, the files simply stay as they are.
        b.tried = true;
        b.path = path;
        auto lib = plat::Library::open(path);
        if (!lib) {
            logLine("cipher library " + path + " not loaded (" + plat::Library::lastError() + ")");
            return 0;
        }
        auto sym = lib->symbol("file2enc_dec");
        if (!sym) {
            logLine("cipher library " + path + " has no file2enc_dec");
            return 0;
        }
        b.fn = reinterpret_cast<File2EncDec>(*sym);
        // The library object is stored beside the function pointer so that it lives as long as the
        // pointer is used.
        b.lib = std::make_unique<plat::Library>(std::move(*lib));
    }
    return b.fn ? b.fn() : 0;
}

std::int32_t RequestCipher(std::string_view switchValue)
{
    ChangeToProgramFolder();
    SwapIniValue(scrambleIni(), "option", "switch", switchValue);
    return CallFile2EncDec();
}

bool ScrambleDataFile()
{
    ChangeToProgramFolder();
    SwapIniValue(scrambleIni(), "option", "switch", "/e");
    SwapIniValue(scrambleIni(), "option", "data_id", "CUR");
    const std::int32_t r = CallFile2EncDec();
    // Read after the call, since the answer is expected in the same ini file.
    const std::string result = readIni(scrambleIni(), "result", "file2enc_dec", kIniBufLong);
    // Only the low 16 bits count, as a signed number: 0xFFFF and 0xFFFFFFFF both compare equal to
    // -1.
    return static_cast<std::int16_t>(r & 0xFFFF) == -1 && !isMissing(result);
}

}  // namespace kavora
