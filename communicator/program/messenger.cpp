/*
 * Turns a message number into a box or into an entry in error.txt, as g_ErrorFileMode decides. The
 * catalogue is checked before that choice, so without it a box appears in either mode and
 * error.txt stays untouched. Negative results mean the message was not delivered, 3 that the
 * number was written, and otherwise the box's own answer is returned.
 */
#include "program/messenger.h"

#include <cstdio>
#include <string>

#include "kv/text.h"
#include "link/cmdfile.h"
#include "msgbox/msgbox.h"
#include "plat/ansi.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/serial.h"
#include "program/shared_procs.h"

namespace comm {

std::string Messenger::portTrouble() const
{
    // The port is the one the command file being run names.
    const std::string path =
        cmdfile::ResolveCommandPath(toEnginePath(kv::trimBlanks(st_.g_CmdFilePath)), plat::currentDirectory());
    auto bytes = plat::readFile(path);
    if (!bytes)
        return {};
    cmdfile::CommandHeader header;
    const std::string_view text = *bytes;
    // Only the first line is parsed; without a line end, find_first_of gives npos and substr takes
    // the whole text.
    if (cmdfile::ParseCommandHeader(text.substr(0, text.find_first_of("\r\n")), header) != cmdfile::kHeaderOk ||
        header.port < 1)
        return {};
    return "\r" + plat::ansi::fromUtf8(plat::portCheckText(plat::checkSerialPort(header.port), "\r"));
}

int Messenger::ShowMessage(int number, int style, int style2, std::string_view title, std::string_view extraIn)
{
    // The port that would not open: which device, why, and where it is set.
    std::string portExtra;
    if (number == cmdfile::kPortOpen && extraIn.empty())
        portExtra = portTrouble();
    // This view may point into portExtra, which therefore has to live until the text is built.
    const std::string_view extra = portExtra.empty() ? extraIn : std::string_view(portExtra);
    const std::string folder = st_.inFolder("msgdat\\");
    const std::string catalogue = folder + "message.dat";
    auto len = plat::fileLength(catalogue);
    if (!len || *len == 0) {
        ui::msgBox("MSGFILE NOT FOUND\rPath:" + folder + "\rFile:message.dat", ui::vbCritical, "communicator");
        return -1;
    }
    if (st_.g_ErrorFileMode != -1) {
        // What goes with the number (the file a run looked for) is only
        // said here: error.txt holds the number alone.
        std::string said(extra);
        // Line breaks become blanks to keep stderr to one line: "\rA.CMD" ends up as " (A.CMD)".
        for (char& c : said)
            if (c == '\r' || c == '\n')
                c = ' ';
        said = kv::trimBlanks(said);
        if (!said.empty())
            said = " (" + said + ")";
        std::fprintf(stderr, "communicator: message %d%s\n", number, said.c_str());
        auto w = plat::writeFileAtomic(errorTxtPath(), std::to_string(number) + "\r\n");
        if (!w) {
            std::fprintf(stderr, "communicator: error.txt not written (system error %u)\n", unsigned(w.error()));
            return -3;
        }
        return 3;
    }
    std::string text(kRecordText, '\0');
    int recStyle = 0;
    if (number >= 1) {
        auto bytes = plat::readFile(catalogue);
        // Records are numbered from 1, so message 3 starts at 2 * kRecordSize.
        std::size_t off = std::size_t(number - 1) * kRecordSize;
        if (bytes && bytes->size() > off) {
            std::string rec = bytes->substr(off, kRecordSize);
            // A last record cut short is filled with NULs, which keeps the style bytes at 120 and
            // 121 readable.
            rec.resize(kRecordSize, '\0');
            text = rec.substr(0, kRecordText);
            // Low byte first: 0x30, 0x00 gives 48. The unsigned casts stop a byte above 0x7F from
            // spreading its sign.
            recStyle = static_cast<std::int16_t>(std::uint8_t(rec[120]) | std::uint8_t(rec[121]) << 8);
        }
    }
    // Only an all-blank record counts as no entry. A number below 1 or past the catalogue's end
    // leaves NULs, so its box shows just the extra text.
    if (kv::trimBlanks(text).empty() && text.find('\0') == std::string::npos) {
        char code[32];
        std::snprintf(code, sizeof code, "%04d", number);
        ui::msgBox(std::string("This Message No Entry\rMsgCode:") + code, ui::vbCritical, "communicator");
        return -2;
    }
    auto nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    text = kv::trimBlanks(text);
    text += extra;
    return ui::msgBox(text, style + recStyle + style2, title);
}

}  // namespace comm
