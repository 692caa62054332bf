// fake_glyphex: appends "tail=[<tail>] show=<hide|show>" to $FAKE_GLYPHEX_LOG;
// sets glyphex.ini [RESULT] meltrin of its own folder to $FAKE_GLYPHEX_RESULT
// ("-" removes the key; unset leaves the file alone); with
// $FAKE_GLYPHEX_WRK=n writes Image.wrk of n bytes there, byte i = (7 i) mod 256.
#include <cstdlib>
#include <fstream>
#include <string>

#include "plat/ini.h"
#include "plat/init.h"
#include "plat/path.h"

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    const std::string own = plat::appendSlash(plat::programFolder());
    if (const char* log = std::getenv("FAKE_GLYPHEX_LOG"))
        std::ofstream(log, std::ios::binary | std::ios::app)
            << "tail=[" << plat::commandTail()
            << "] show=" << (plat::startShowState() == plat::Show::Hide ? "hide" : "show") << "\n";
    if (const char* result = std::getenv("FAKE_GLYPHEX_RESULT")) {
        const std::string ini = own + "glyphex.ini";
        const std::string v = result;
        plat::WritePrivateProfileString("RESULT", "meltrin", v == "-" ? nullptr : v.c_str(), ini.c_str());
    }
    if (const char* wrk = std::getenv("FAKE_GLYPHEX_WRK")) {
        const long n = std::atol(wrk);
        std::string bytes;
        for (long i = 0; i < n; ++i)
            bytes += static_cast<char>((7 * i) % 256);
        if (auto native = plat::toNative(own + "Image.wrk", plat::PathMode::ForCreate))
            std::ofstream(*native, std::ios::binary | std::ios::trunc) << bytes;
    }
    return 0;
}
