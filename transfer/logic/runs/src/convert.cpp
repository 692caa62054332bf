/*
 * Turns the selected items of the shared transfer list into converter runs, record lists and
 * checks on their PC data files. The Selected flag, where 1 means chosen, links the steps:
 * conversion and record lists act only on such items, and the dropping functions clear it so that
 * later steps pass them by. For a saved set the order is fixed: PcDataFileIdentities, then
 * RunScrambleCUR, then DropUnreadableSavedItems, which compares the files from before and after
 * the decipher run.
 */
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

// Builds one command line per table and runs them in turn. The first failing run ends the pass
// with false and leaves the later tables unconverted; with no item selected nothing runs and the
// result is true.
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
        // The position starts at 1 and is 0 once the last field has been taken, so that field is
        // still converted before the loop ends. A first item with two sub names takes three runs,
        // shown with the counter values 1, 2 and 3.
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

// Joins the first CSV field of each line with commas: the lines "1,A" and "2,B" give "1,2" and a
// line end.
std::string RecordListOf(std::string_view bytes)
{
    std::string list;
    list.reserve(bytes.size() / 8);
    bool any = false;
    // A CR at the very end ends the last line.
    kv::forEachInputLine(bytes, kv::FinalCr::Dropped, [&](std::string_view line) {
        // A flag, not list.empty(), decides on the comma: when the first line's field is empty,
        // the second still needs one in front, as in ",2".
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
        // The old list goes first, so an unreadable PC data file leaves no list rather than a
        // stale one.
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
std::string pcDataFile(const TransferFileItem& item)
{
    return globals().WorkDir + GetSaveFileName(item.Name, 1) + globals().PcDataExt;
}

std::optional<plat::FileIdentity> identityOf(const std::string& path)
{
    auto f = plat::PosFile::openRead(path);
    if (!f)
        return std::nullopt;
    auto id = f->identity();
    return id ? std::optional<plat::FileIdentity>(*id) : std::nullopt;
}

// The CUR store as the cipher library finds it: the program folder (its
// current folder while it runs) followed directly by scramble.ini [path]
// CUR_dec_path; empty when that key is missing.
std::string savedSetFolder()
{
    const std::string dir = globals().ProgramDir;
    const std::string rel = readIni(dir + "scramble.ini", "path", "CUR_dec_path");
    if (isMissing(rel))
        return {};
    std::string folder = dir;
    // The length test keeps the backslash of a bare drive root. Callers append a file name
    // directly to the result, so the ini value must bring its own closing backslash.
    if (folder.size() > 3 && folder.back() == '\\')
        folder.pop_back();
    return folder + rel;
}
}  // namespace

PcDataIdentities PcDataFileIdentities()
{
    PcDataIdentities out;
    for (const TransferFileItem& item : transferLists().TransferFileList)
        if (item.Selected == 1)
            out[pcDataFile(item)] = identityOf(pcDataFile(item));
    return out;
}

std::vector<std::string> DropUnreadableSavedItems(const PcDataIdentities& before)
{
    std::vector<std::string> titles;
    const std::string store = savedSetFolder();
    if (store.empty())
        return titles;
    for (TransferFileItem& item : transferLists().TransferFileList) {
        if (item.Selected != 1)
            continue;
        const std::string file = pcDataFile(item);
        if (!plat::exists(store + GetSaveFileName(item.Name, 1) + globals().PcDataExt))
            continue;
        const std::optional<plat::FileIdentity> now = identityOf(file);
        const auto was = before.find(file);
        // Written means the file opens now and its identity differs from the earlier one: none
        // before and one now counts, the same identity twice does not.
        const bool written = now && (was == before.end() || was->second != now);
        if (written)
            continue;
        // A copy left from earlier in this session is not the saved data.
        item.Selected = 0;
        titles.push_back(item.Title);
        logLine("the saved " + item.Name + " could not be read (" + file + " not written)");
    }
    return titles;
}

void ShowUnreadableSavedItems(const std::vector<std::string>& titles)
{
    if (titles.empty())
        return;
    std::string list;
    for (const std::string& t : titles)
        list += (list.empty() ? "" : ", ") + t;
    ui::msgBox(GetMessageText(0, 275) + " " + list, ui::vbExclamation, GetMessageText(1, 275));
}

namespace {
std::int32_t decipher(std::string_view dataId)
{
    ChangeToProgramFolder();
    const std::string ini = globals().ProgramDir + "scramble.ini";
    // The mode and the data set travel through scramble.ini, so both entries must be in place
    // before the call.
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
    // Only the low 16 bits count, read as signed: 0x0000FFFF and -1 both pass. The result entry
    // must also be filled and not begin with NULL.
    return static_cast<std::int16_t>(r & 0xFFFF) == -1 && !result.empty() && result.substr(0, 4) != "NULL";
}

}  // namespace transfer
