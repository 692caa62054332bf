#include "transfer/convert.h"

#include <cstdint>

#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "kv/text.h"
#include "kavora/startup.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/wildcard.h"
#include "msgbox/msgbox.h"

namespace transfer {

using namespace kavora;

namespace {

bool convertAll(std::string_view direction, const CommandRunner& run, const ProgressSink& progress)
{
    const std::string exe = readIni(meltsysPath(), "MELTRIN", "convexename", kIniBufLong);
    const std::string prefix = globals().VcDir + exe + std::string(direction) + globals().IniDir + "Kavrsys.ini ";
    const std::string text = GetMessageText(30, 7);
    long counter = 1;
    auto one = [&](const std::string& table) {
        if (progress)
            progress(ProgressLineText(text, counter));
        ++counter;
        return run(prefix + table);
    };
    // A copy: the list must not change under us while windows take input.
    const std::vector<TransferFileItem> items = transferLists().TransferFileList;
    for (const TransferFileItem& item : items) {
        if (item.Selected != 1)
            continue;
        if (!one(item.Name))
            return false;
        if (item.SubNames.empty())
            continue;
        std::int32_t pos = 1;
        std::string field;
        while (pos != 0) {
            SplitCsvLine(item.SubNames, pos, field);
            if (!one(field))
                return false;
        }
    }
    return true;
}

}  // namespace

std::string ProgressLineText(const std::string& text, long counter) { return std::to_string(counter) + "   " + text; }

bool ConvertReceivedFiles(const CommandRunner& run, const ProgressSink& progress)
{
    return convertAll(" /r ", run, progress);
}

bool ConvertSendFiles(const CommandRunner& run, const ProgressSink& progress)
{
    return convertAll(" /s ", run, progress);
}

std::string RecordListOf(std::string_view bytes)
{
    std::string list;
    list.reserve(bytes.size() / 8);
    bool any = false;
    // A CR at the very end ends the last line.
    kv::forEachInputLine(bytes, kv::FinalCr::Dropped, [&](std::string_view line) {
        if (any)
            list += ',';
        list += kv::firstCsvField(line);
        any = true;
    });
    return list + "\r\n";
}

void MakeRecFiles()
{
    const Globals& g = globals();
    for (const TransferFileItem& item : transferLists().TransferFileList) {
        if (item.Selected != 1 || item.HasRecordList != 1)
            continue;
        const std::string base = GetSaveFileName(item.Name, 1);
        const std::string rec = g.CommWorkDir + base + ".rec";
        if (plat::exists(rec))
            (void)plat::deleteFile(rec);
        auto source = plat::readFile(g.WorkDir + base + g.PcDataExt);
        if (!source) {
            logLine("no record list for " + item.Name + ": its PC data file cannot be read");
            continue;
        }
        if (!plat::writeFileAtomic(rec, RecordListOf(*source)))
            logLine("record list " + rec + " not written");
    }
}

void DropMissingFiles()
{
    const Globals& g = globals();
    for (TransferFileItem& item : transferLists().TransferFileList)
        if (item.Selected == 1 && !plat::exists(g.WorkDir + GetSaveFileName(item.Name, 1) + g.PcDataExt))
            item.Selected = 0;
}

namespace {
std::int32_t decipher(std::string_view dataId)
{
    ChangeToProgramFolder();
    const std::string ini = globals().ProgramDir + "scramble.ini";
    SwapIniValue(ini, "option", "switch", "/d");
    SwapIniValue(ini, "option", "data_id", dataId);
    return CallFile2EncDec();
}
}  // namespace

void RunScrambleMRS() { (void)decipher("MRS"); }

bool RunScrambleCUR()
{
    const std::int32_t r = decipher("CUR");
    const std::string result = readIni(globals().ProgramDir + "scramble.ini", "result", "file2enc_dec", kIniBufLong);
    return static_cast<std::int16_t>(r & 0xFFFF) == -1 && !result.empty() && result.substr(0, 4) != "NULL";
}

}  // namespace transfer
