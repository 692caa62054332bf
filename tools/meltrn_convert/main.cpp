// meltrn_convert --start <folder> --id <n> --dir 0|1 [--fds <text-form .FDS>]
//                --text <file> --register <file>
// Loads the conversion tables of <folder> (printing "load <step> <result>" on
// a failure), fills the descriptor record from the .FDS file the way the
// executor does, runs one conversion and prints "result <n>".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "conv/conversion.h"
#include "conv/hexdigits.h"
#include "plat/fs.h"
#include "plat/init.h"
#include "plat/path.h"

namespace {

std::string windowsForm(const std::string& path)
{
    return !path.empty() && path[0] == '/' ? plat::toWindows(path) : path;
}

int usage()
{
    std::fputs("usage: meltrn_convert --start <folder> --id <n> --dir 0|1 [--fds <file>] --text <file> "
               "--register <file>\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    std::string start, fds, text, reg;
    long id = -1, dir = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* key = argv[i];
        const char* value = argv[i + 1];
        if (!std::strcmp(key, "--start"))
            start = value;
        else if (!std::strcmp(key, "--id"))
            id = std::strtol(value, nullptr, 0);
        else if (!std::strcmp(key, "--dir"))
            dir = std::strtol(value, nullptr, 10);
        else if (!std::strcmp(key, "--fds"))
            fds = value;
        else if (!std::strcmp(key, "--text"))
            text = value;
        else if (!std::strcmp(key, "--register"))
            reg = value;
        else
            return usage();
    }
    if (argc % 2 == 0 || start.empty() || id < 0 || (dir != 0 && dir != 1) || text.empty() || reg.empty())
        return usage();

    const std::string folder = windowsForm(start);
    const engine::LoadResult load = engine::LoadConversionTables(folder);
    if (load.step != 0) {
        std::printf("load %d %d\n", load.step, load.result);
        return 0;
    }
    engine::ConversionEngine& eng = engine::ConversionEngine::instance();
    eng.setStartFolder(folder);
    eng.FdsRecord.fill(0);
    if (!fds.empty()) {
        // As the executor's first pass: the .FDS converted with id 256, then decoded.
        const std::string fdsRegister = windowsForm(reg) + ".fdsreg";
        eng.DataId = 256;
        eng.TextFormFile = windowsForm(fds);
        eng.RegisterFormFile = fdsRegister;
        const int r = eng.ConvertToRegisterForm();
        auto digits = plat::readFile(fdsRegister);
        (void)plat::deleteFile(fdsRegister);
        if (r != 0 || !digits) {
            std::printf("fds %d\n", r != 0 ? r : 3);
            return 0;
        }
        const int length = engine::Tables().FdsLength;
        std::string d = *digits;
        d.resize(static_cast<std::size_t>(2 * length), '0');
        engine::HexToBytes(d.data(), eng.FdsRecord.data(), length);
    }
    eng.DataId = static_cast<std::int32_t>(id);
    eng.TextFormFile = windowsForm(text);
    eng.RegisterFormFile = windowsForm(reg);
    const int r = dir == 1 ? eng.ConvertToRegisterForm() : eng.ConvertToTextForm();
    std::printf("result %d\n", r);
    return 0;
}
