#include "kavora/commsettings.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "link/cmdfile.h"
#include "plat/fs.h"
#include "kavora/workfiles.h"
#include "msgbox/msgbox.h"
#include "kv/text.h"
#include "kv/vb.h"

namespace kavora {

namespace {

std::vector<std::string> splitCommas(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = line.find(',', start);
        out.emplace_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return out;
}

// A whole 16-bit number as the file's reader takes it; nullopt when the field
// is not one.
std::optional<int> int16Field(const std::string& field)
{
    auto v = vb::cint(std::string_view(field));
    if (!v)
        return std::nullopt;
    return *v;
}

int digitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

}  // namespace

SavedCommSettings LoadCommSettings()
{
    SavedCommSettings s;
    s.terminal = "1";
    s.port = 1;
    s.duplex = 1;
    s.speed = 1;
    auto bytes = plat::readFile(globals().CommWorkDir + "COMMAND1.CMD");
    if (!bytes)
        return s;
    std::string_view text = *bytes;
    std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    std::vector<std::string> f = splitCommas(line);
    // A line 1 that is not a whole header counts as no file: half-set
    // controls would leave the hidden terminal number empty, and every
    // exchange would then stop at OK without a word.
    if (f.size() < 4)
        return s;
    // The file has speed before duplex, unlike SavedCommSettings: a line starting 1,2,3,0 means
    // port 2, speed 3 and duplex 0.
    auto port = int16Field(f[1]), speed = int16Field(f[2]), duplex = int16Field(f[3]);
    if (!port || !speed || !duplex || *port < 1 || *port > 2 || *duplex < 0 || *duplex > 1 || *speed < 0 || *speed > 5)
        return s;
    s.terminal = kv::trimBlanks(f[0]);
    s.port = *port;
    s.duplex = *duplex;
    s.speed = *speed;
    return s;
}

BpsRange UseBps()
{
    const std::string v = readIni(meltsysPath(), "MELTRIN", "usebps", kIniBufLong);
    BpsRange r;
    if (!v.empty()) {
        // A value of 14 allows indexes 1 to 4 and a single 3 allows just 3; an empty value leaves
        // 0 to 0.
        r.low = digitValue(v.front());
        r.high = digitValue(v.back());
    }
    return r;
}

bool CommWorkDirUsable()
{
    const std::string& cw = globals().CommWorkDir;
    // Unsigned, since a negative char would compare below 0x20 and refuse folders with accented
    // letters.
    for (unsigned char c : cw)
        if (c == ',' || c == ';' || c < 0x20 || c == 0x7F)
            return false;
    // The log name takes 11 characters, which leaves 244 for the folder.
    return cw.size() + std::string_view("MELTRIN.LOG").size() <= 255;
}

std::optional<std::string> BuildCmdHeaderLine(const CommChoice& choice)
{
    const double v = vb::val(choice.terminalText);
    auto terminal = vb::cint(v);
    if (!terminal || *terminal == 0)
        return std::nullopt;
    if (!CommWorkDirUsable()) {
        ui::msgBox(GetMessageText(0, 202), ui::vbExclamation, GetMessageText(1, 202));
        return std::nullopt;
    }
    cmdfile::CommandHeader h;
    h.TerminalId = std::to_string(*terminal);
    // Buttons count from 0 but ports in the file from 1. With nothing selected the values are 3, 6
    // and 2, each just above the range LoadCommSettings accepts, so such a header reads back as
    // the defaults.
    h.port = choice.portIndex ? *choice.portIndex + 1 : 3;
    h.speedIndex = choice.speedIndex ? *choice.speedIndex : 6;
    h.mode = choice.duplexIndex ? *choice.duplexIndex : 2;
    h.logPath = globals().CommWorkDir + "MELTRIN.LOG";
    return cmdfile::FormatCommandHeader(h);
}

}  // namespace kavora
