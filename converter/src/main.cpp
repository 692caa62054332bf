// QUASTRAN: converts one data table between its PC-side and register-side
// file. No window, no exit code: the caller looks at the files.
#include <cstdio>

#include "cnv_main.h"
#include "plat/init.h"
#include "plat/path.h"

int main(int argc, char** argv)
{
    try {
        plat::init(argc, argv);
        quastran::QuastranMain(plat::commandTail(), plat::programFolder());
    } catch (...) {
        std::fputs("QUASTRAN: unexpected failure\n", stderr);
    }
    return 0;
}
