// fake_vestro: writes "tail=[<tail>]", "cwd=<current folder>" and
// "show=<hide|show>" (CR LF) to $FAKE_VESTRO_LOG, copies VESTRO.$$$ of its
// program folder to $FAKE_VESTRO_COPY and creates VESTRO.$01 .. $0n there
// for FAKE_VESTRO_WORKFILES=n, as a sender's transfer logs would be.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plat/fs.h"
#include "plat/init.h"
#include "plat/path.h"

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    const std::string p = plat::appendSlash(plat::programFolder());
    if (const char* log = std::getenv("FAKE_VESTRO_LOG")) {
        std::string text = "tail=[" + plat::commandTail() + "]\r\ncwd=" + plat::currentDirectory() +
                           "\r\nshow=" + (plat::startShowState() == plat::Show::Hide ? "hide" : "show") + "\r\n";
        if (FILE* f = std::fopen(log, "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    if (const char* copy = std::getenv("FAKE_VESTRO_COPY"))
        (void)plat::copyFile(p + "VESTRO.$$$", plat::toWindows(copy), true);
    if (const char* n = std::getenv("FAKE_VESTRO_WORKFILES")) {
        for (int k = 1; k <= std::atoi(n); ++k) {
            char name[32];
            std::snprintf(name, sizeof name, k <= 9 ? "VESTRO.$0%d" : "VESTRO.$%d", k);
            (void)plat::writeFileAtomic(p + name, "log\r\n");
        }
    }
    return 0;
}
