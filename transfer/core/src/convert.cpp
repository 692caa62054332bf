/*
 * Prepares and cleans up the work files around an exchange with the register. The conversions walk
 * the selected entries of transferLists() and hand one command line per table to the caller's
 * runner, stopping at the first that cannot be started. Record lists are boiled down from PC data
 * files found through the same list, and the two folder clean-ups go ahead only after
 * WorkFoldersSafe has accepted the folders. Deciphering passes its request through scramble.ini,
 * so the entries must be written before the cipher call.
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

namespace kavora {

namespace {

// Each command line is one fixed prefix plus a table name. With the converter name conv.exe and
// the direction " /r ", table Dept gives VcDir & "conv.exe /r " & IniDir & "Kavrsys.ini Dept".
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
        // The loop below runs at least once, so an empty list would start the converter with an
        // empty table name.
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

// Only a to z change; other bytes, accented letters included, are compared as they stand.
std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// An empty folder stays empty; adding "\" would turn it into the root of the current drive.
std::string withSlash(std::string_view folder)
{
    std::string f(folder);
    if (!f.empty() && f.back() != '\\')
        f += '\\';
    return f;
}

// The same folder, whatever the case of its letters and its final "\".
bool sameFolder(std::string_view a, std::string_view b)
{
    return !a.empty() && !b.empty() && upper(withSlash(a)) == upper(withSlash(b));
}

// "C:" becomes "C:\", three characters with the colon second, and counts as a root; "C:\Work\" is
// longer and does not. An empty folder gives false, so the caller tests for that itself.
bool isDriveRoot(std::string_view folder)
{
    const std::string f = withSlash(folder);
    return f == "\\" || (f.size() == 3 && f[1] == ':');
}

// A missing entry gives an empty folder, which sameFolder matches with nothing.
std::string commProgramFolder()
{
    const std::string dir = readIni(meltsysPath(), "MELTRIN", "dirname", kIniBufLong);
    return isMissing(dir) ? std::string() : withSlash(dir);
}

}  // namespace

std::string meltsysPath() { return globals().IniDir + "Meltsys.ini"; }

std::string ProgressLineText(const std::string& text, long counter) { return std::to_string(counter) + "   " + text; }

bool ConvertReceivedFiles(const CommandRunner& run, const ProgressSink& progress)
{
    return convertAll(" /r ", run, progress);
}

bool ConvertSendFiles(const CommandRunner& run, const ProgressSink& progress)
{
    return convertAll(" /s ", run, progress);
}

// The lines "1,Milk" and "2,Tea" give "1,2" and CR LF; no lines at all give CR LF alone.
std::string RecordListOf(std::string_view bytes)
{
    std::string list;
    list.reserve(bytes.size() / 8);
    // Records that a line was seen. Testing list for emptiness instead would lose the comma after
    // an empty first field.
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
        // The old list goes before the source is read, so that a failure below does not leave a
        // stale one for MakeDeleteRecordFile to compare against.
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
    // Only file 1 of an item decides. The shared list itself is changed, so later steps skip the
    // item too.
    for (TransferFileItem& item : transferLists().TransferFileList)
        if (item.Selected == 1 && !plat::exists(g.WorkDir + GetSaveFileName(item.Name, 1) + g.PcDataExt))
            item.Selected = 0;
}

// Both folders must pass, whichever one is to be emptied. Whole paths are compared: ProgramDir
// itself is refused, a subfolder of it is not.
bool WorkFoldersSafe()
{
    const Globals& g = globals();
    const std::string comm = commProgramFolder();
    for (const std::string* folder : {&g.WorkDir, &g.CommWorkDir}) {
        if (folder->empty() || isDriveRoot(*folder))
            return false;
        for (const std::string* other : {&g.ProgramDir, &g.IniDir, &g.VcDir, &comm})
            if (sameFolder(*folder, *other))
                return false;
    }
    return true;
}

void ShowWorkFolderRefused() { ui::msgBox(GetMessageText(0, 204), ui::vbExclamation, GetMessageText(1, 204)); }

void DeleteWorkFiles()
{
    if (!WorkFoldersSafe())
        return;
    const std::string& cw = globals().CommWorkDir;
    auto group = [&](const std::string& pattern) {
        if (auto found = plat::findFiles(cw + pattern); found && !found->empty())
            plat::deleteFiles(cw + pattern);
    };
    group("*.dat");
    for (int n = 1; n <= 255; ++n) {
        std::string digits = std::to_string(n);
        // Pads to three digits: 7 gives "*.007", 42 gives "*.042". n stays at or below 255, so the
        // unsigned subtraction cannot wrap.
        group("*." + std::string(3 - digits.size(), '0') + digits);
    }
    group("*.fds");
    group("*.rec");
}

bool ClearWorkDir()
{
    if (!WorkFoldersSafe())
        return false;
    const std::string pattern = globals().WorkDir + "*.*";
    if (auto found = plat::findFiles(pattern); found && !found->empty())
        plat::deleteFiles(pattern);
    // True means the folders were accepted; the outcome of deleteFiles is not part of the result.
    return true;
}

void KillTempDatFile()
{
    const std::string path = globals().CommWorkDir + globals().AllRamFileName + ".dat";
    if (plat::exists(path))
        (void)plat::deleteFile(path);
}

void ChDirProgramDir()
{
    std::string dir = globals().ProgramDir;
    if (!dir.empty())
        dir.pop_back();
    // "C:\" has just been cut to "C:", which Windows takes as the current directory of that drive,
    // so the root gets its "\" back. "C:\App\" simply becomes "C:\App".
    if (!dir.empty() && dir.back() == ':')
        dir += '\\';
    (void)plat::setCurrentDirectory(dir);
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
    // Only the low 16 bits count, read as a signed number: 0x0000FFFF and 0xFFFFFFFF both give -1.
    // The result entry is a second condition and is read after the call.
    return static_cast<std::int16_t>(r & 0xFFFF) == -1 && !result.empty() && result.substr(0, 4) != "NULL";
}

}  // namespace kavora
