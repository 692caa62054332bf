/*
 * Cuts the PLU files in CommWorkDir down to the records chosen for sending. LoadPluFdsHeader
 * empties the shared selection, SelectPluCode adds codes to it, and MakePluSendFile then walks the
 * files and has FilterPluFile rewrite them, asking IsPluCodeSelected about every line. Loading has
 * to come before selecting, because it drops earlier choices.
 */
#include <string>

#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "kv/text.h"
#include "plat/fs.h"

namespace kavora {

namespace {

// Codes are compared as numbers, so "0012" and "12" name the same PLU.
std::int32_t pluCodeValue(std::string_view code) { return roundToInt(numericValue(code)); }

}  // namespace

void LoadPluFdsHeader()
{
    TransferLists& t = transferLists();
    t.SelectedPluCodes.clear();
    // This count stays in force when the header file cannot be read.
    t.PluHeaderCount = 100000;
    auto bytes = plat::readFile(globals().CommWorkDir + GetSaveFileName("PLU", 1) + ".fds");
    if (!bytes) {
        logLine("PLU header not readable: selected PLU codes start empty");
        return;
    }
    std::string_view text = *bytes;
    std::string_view first = text.substr(0, text.find_first_of("\r\n"));
    std::int32_t pos = 7;
    std::string field;
    SplitCsvLine(first, pos, field);
    // The "&H" prefix has the field read as hexadecimal: 01F4 gives 500.
    t.PluHeaderCount = roundToInt(numericValue("&H" + field));
}

void SelectPluCode(std::string_view code)
{
    std::int32_t v = pluCodeValue(code);
    if (v == 0)
        return;  // code 0 marks a free slot in the register's own list: never chosen
    // -1 is the mark FilterPluFile tests for; choosing a code twice just sets it again.
    transferLists().SelectedPluCodes[v] = -1;
}

std::int32_t IsPluCodeSelected(std::string_view code)
{
    std::int32_t v = pluCodeValue(code);
    if (v == 0)
        return 0;
    const auto& codes = transferLists().SelectedPluCodes;
    auto it = codes.find(v);
    return it == codes.end() ? 0 : it->second;
}

bool MakePluSendFile()
{
    if (!globals().PluRecChecked)
        return true;
    const TransferFileItem* plu = nullptr;
    for (const TransferFileItem& item : transferLists().TransferFileList)
        if (item.Name == "PLU") {
            plu = &item;
            break;
        }
    if (!plu)
        return false;
    if (plu->Selected != 1)
        return true;
    // The first failure ends the run, but files filtered before it stay filtered.
    for (std::int32_t f = 1; f <= plu->FileCount; ++f) {
        const std::string base = GetSaveFileName("PLU", f);
        // The extensions run .dat, .002, .003 up to .255. Each name is probed, so a gap in the
        // numbering does not end the search.
        for (int k = 1; k <= 255; ++k) {
            std::string ext = ".dat";
            if (k > 1) {
                std::string digits = std::to_string(k);
                ext = "." + std::string(3 - digits.size(), '0') + digits;
            }
            const std::string path = globals().CommWorkDir + base + ext;
            if (plat::exists(path) && !FilterPluFile(path))
                return false;
        }
    }
    return true;
}

bool FilterPluFile(std::string_view path)
{
    // The filtered lines go to PLUTemp.$$$ first; the original is replaced
    // only once the whole file was filtered, so a failure never loses it.
    const std::string temp = globals().CommWorkDir + "PLUTemp.$$$";
    auto fail = [&](std::string_view why) {
        plat::deleteFile(temp);
        logLine("PLU send filter: " + std::string(why) + ": " + std::string(path));
        return false;
    };
    if (plat::exists(temp) && !plat::deleteFile(temp))
        return fail("old PLUTemp.$$$ not removable");
    auto bytes = plat::readFile(path);
    if (!bytes)
        return fail("not readable");
    std::string out;
    for (const std::string& line : kv::splitLines(*bytes)) {
        // Without a comma, find gives npos and the whole line is taken as the code. When no line
        // matches, the file is replaced by an empty one.
        std::string_view code = std::string_view(line).substr(0, line.find(','));
        if (IsPluCodeSelected(code) == -1) {
            out.append(line);
            out += "\r\n";
        }
    }
    if (!plat::writeFileAtomic(temp, out))
        return fail("PLUTemp.$$$ not writable");
    if (!plat::copyFile(temp, path, true))
        return fail("not replaceable");
    plat::deleteFile(temp);
    return true;
}

}  // namespace kavora
