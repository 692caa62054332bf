/*
 * Turns the logo hand-over into what the communication program needs, and its answer into a
 * message. The caller first has the hand-over checked and its picture taken out, then writes the
 * descriptor and command texts built here to disk, runs the program and passes the number from its
 * result file on for the closing box. The functions share no state. File names are appended
 * straight to the program folder, so its path must end with a separator.
 */
#include "sender.h"

#include <cstdio>

#include "logo/datafile.h"
#include "logo/logodata.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "kv/text.h"
#include "kv/vb.h"

namespace vestro {
namespace {

// Reads the lowest byte first in the file by going from the highest address down: 10 27 00 00
// gives 0x2710, or 10000. The index is not checked, so the caller must make sure four bytes follow
// at.
std::uint32_t le32(std::string_view s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(s[at + i]);
    return v;
}

// "NULL" goes in as the default, so a missing key comes back as a marker that ini::absent knows,
// and differs from a key with an empty value.
std::optional<std::string> ini(std::string_view file, std::string_view section, std::string_view key)
{
    std::string v = plat::profileString(section, key, "NULL", 150, file);
    if (plat::ini::absent(v))
        return std::nullopt;
    return v;
}

}  // namespace

std::optional<HandOver> readHandOver(std::string_view f)
{
    // The empty file needs its own test, since 0 is a multiple of the block size. Whole blocks
    // also guarantee that the trailer reads below stay inside the file.
    if (f.empty() || f.size() % logo::kBlockSize != 0)
        return std::nullopt;
    // The trailer follows the records of a block; only the one of the first block is looked at.
    const std::size_t t = logo::kRecordsPerBlock * logo::kRecordSize;
    if (f.substr(t, 4) != "KVLG")
        return std::nullopt;
    HandOver h;
    h.mode = static_cast<std::uint8_t>(f[t + 4]);
    h.infoRecord = f[t + 5] != 0;
    h.dataSize = le32(f, t + 8);
    // The size is held in 64 bits, so a value with the top bit set stays positive and is refused
    // by the upper limit of 4194304 instead of turning negative.
    if (h.dataSize < 1 || h.dataSize > 4 * 1024 * 1024)
        return std::nullopt;
    h.picture = logo::PictureBytes(f, h.infoRecord, h.dataSize);
    if (static_cast<std::int64_t>(h.picture.size()) != h.dataSize)
        return std::nullopt;
    return h;
}

std::string fdsText(std::int64_t dataSize)
{
    char size[16];
    // Four digits are the least, not the most: 255 gives "00FF", while 70000 gives "11170". The
    // largest accepted size needs six, well within the buffer.
    std::snprintf(size, sizeof size, "%04llX", static_cast<unsigned long long>(dataSize));
    std::string s = std::string("00,E0,") + size + ",00,0000,00,00,00";
    for (int i = 0; i < 79; ++i)
        s += ",00";
    return s + "\r\n";
}

std::string commandHeader(std::string_view programDir)
{
    // kavora's work folder is always its program folder & "TEMP" (its
    // start-up writes Kavrsys.ini MTWORKDIR so); the shipped key names
    // another folder until kavora has run once.
    if (auto text = plat::readFile(std::string(programDir) + "TEMP\\COMMAND1.CMD")) {
        std::string line = text->substr(0, text->find_first_of("\r\n"));
        std::string header;
        std::size_t pos = 0;
        int fields = 0;
        // Four filled fields are needed. "2,1,3,9,X" gives "2,1,3,9"; "2,,3,9" stops at the empty
        // field with one counted and falls back to the default. A line of just four fields works
        // too, as the last is added before the missing comma ends the loop.
        while (fields < 4) {
            auto comma = line.find(',', pos);
            std::string field = line.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            if (field.empty())
                break;
            header += (fields ? "," : "") + field;
            ++fields;
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
        if (fields == 4)
            return header;
    }
    return "1,1,1,1";
}

// The first line is the header followed by the path of VESTRO.$01. The two lines after it name
// their files without extension; VESTRO_L is the one whose .DAT and .FDS the caller writes.
std::string commandFile(std::string_view programDir, std::string_view header)
{
    const std::string p(programDir);
    return std::string(header) + "," + p + "VESTRO.$01\r\n" + "/99-00/;" + p + "VESTRO_S\r\n" + "/10-00/;" + p +
           "VESTRO_L\r\n";
}

std::string communicatorFolder(std::string_view programDir)
{
    // As kavora's start-up sets Meltsys.ini [MELTRIN] dirname: the shipped
    // value is a placeholder that only kavora's first start replaces.
    return std::string(programDir) + "Communicator\\";
}

std::string communicatorProgram(std::string_view programDir)
{
    const std::string meltsys = std::string(programDir) + "Meltsys.ini";
    auto exe = ini(meltsys, "MELTRIN", "exename");
    // A blank name counts as a missing one; otherwise the bare folder would come back and the
    // caller's test for an empty string would let it through.
    if (!exe || kv::trimBlanks(*exe).empty())
        return {};
    return communicatorFolder(programDir) + kv::trimBlanks(*exe);
}

std::optional<int> readResult(std::string_view errorTxt)
{
    auto text = plat::readFile(errorTxt);
    // A blank first line counts as no result, which keeps it apart from a number 0.
    if (!text || kv::trimBlanks(text->substr(0, text->find_first_of("\r\n"))).empty())
        return std::nullopt;
    return static_cast<int>(vb::val(*text));
}

// 115 is also passed in by the caller without a run, when another starter holds the result file.
Box resultBox(std::optional<int> number)
{
    if (number && *number == 151)
        return {"The logo was sent to the register.", 64};
    if (number && *number == 115)
        return {"The logo was not sent: the communication program is already running (message 115).", 16};
    if (number)
        return {"The logo was not sent (message " + std::to_string(*number) + ").", 16};
    return {"The logo was not sent (no result).", 16};
}

int timeLimitSeconds(std::string_view programDir)
{
    auto v = ini(std::string(programDir) + "vestro.ini", "vestro", "TimeLimit");
    if (!v)
        return 600;
    double d = vb::val(*v);
    // The range is tested before the cast, because converting a double too large for int is
    // undefined. 90.7 gives 90; 0.5 and 86401 both give 600.
    return d >= 1 && d <= 86400 ? static_cast<int>(d) : 600;
}

}  // namespace vestro
