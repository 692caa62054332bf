/*
 * Checks the raw logo image against the size its descriptor states and writes it out as hex text,
 * so an image of another length never reaches Image.dat.
 */
#include "transfer/logobridge.h"

#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "logo/logodata.h"
#include "plat/fs.h"

namespace transfer {

using namespace kavora;

bool MakeLogoImageData(std::int32_t logoIsHeader)
{
    const Globals& g = globals();
    const std::string base = logoIsHeader == 6 ? "mlgitbl" : "mlgi2tbl";
    auto fds = plat::readFile(g.CommWorkDir + base + ".fds");
    if (!fds) {
        logLine("logo send: no descriptor " + base + ".fds");
        return false;
    }
    // Item 3 of the descriptor: the byte count of the logo, hexadecimal.
    std::string_view line = *fds;
    line = line.substr(0, line.find_first_of("\r\n"));
    std::int32_t pos = 1;
    std::string field;
    for (int i = 0; i < 3 && pos != 0; ++i)
        SplitCsvLine(line, pos, field);
    // A third field of 1F40 gives 8000, so Image.wrk must hold exactly 8000 bytes. A field that
    // does not start as a hex number makes stoul throw and ends as 0, which is refused below.
    std::size_t expected = 0;
    try {
        expected = std::stoul(field, nullptr, 16);
    } catch (...) {
        expected = 0;
    }
    auto wrk = plat::readFile(g.ProgramDir + "Image.wrk");
    if (!wrk || expected == 0 || wrk->size() != expected) {
        logLine("logo send: Image.wrk missing or not " + std::to_string(expected) + " bytes");
        return false;
    }
    return bool(plat::writeFileAtomic(g.ProgramDir + "Image.dat", logo::ToHexLines(*wrk)));
}

}  // namespace transfer
