/*
 * Writes the command file for one exchange: a header line from the caller, a status line, then one
 * line per file to move. The receive and send writers walk the selected items of transferLists()
 * and build their file lines with MakeFileCmdLine, while the logo and settings writers need no
 * list. Each writer clears old command files first and ends by writing the whole text in one go.
 * When sending, MakeDeleteRecordFile also compares an item's record list with its PC data file,
 * and its files must exist before the line that refers to them is added.
 */
#include "transfer/cmdfiles.h"

#include <limits>
#include <vector>

#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "kv/text.h"
#include "plat/fs.h"
#include "plat/wildcard.h"
#include "transfer/convert.h"
#include "kv/vb.h"

namespace transfer {

using namespace kavora;

namespace {

constexpr std::string_view kCrLf = "\r\n";

std::string cw() { return globals().CommWorkDir; }

std::string statusLine() { return GetCommandCode("FILE", "status") + ";" + cw() + "status"; }

// Every writer starts from a clean folder: no command file of an earlier
// exchange and no transfer log.
void deleteOldCmdFiles()
{
    if (auto found = plat::findFiles(cw() + "*.CMD"); found && !found->empty())
        plat::deleteFiles(cw() + "*.CMD");
    if (plat::exists(cw() + "MELTRIN.LOG"))
        (void)plat::deleteFile(cw() + "MELTRIN.LOG");
}

// Everything goes into COMMAND1.CMD, which is why the writers that report a file count set it to
// 1.
bool writeCmdFile(const std::string& text) { return bool(plat::writeFileAtomic(cw() + "COMMAND1.CMD", text)); }

// The names of a comma-separated sub-file list, in order.
std::vector<std::string> subNamesOf(std::string_view subNames)
{
    std::vector<std::string> out;
    // The loop would run once even for an empty list and return one empty name, which would then
    // be counted and written as a file.
    if (subNames.empty())
        return out;
    std::int32_t pos = 1;
    std::string field;
    while (pos != 0) {
        SplitCsvLine(subNames, pos, field);
        out.push_back(field);
    }
    return out;
}

// The value of a code as Val reads it; plain digit runs (nearly every code)
// without the general reader.
double codeValue(std::string_view code)
{
    // Up to 15 digits stay below 2^53, so the sum in the loop is exact in a double and codes can
    // be compared with ==. Longer, empty or non-digit codes go to vb::val.
    if (code.empty() || code.size() > 15)
        return vb::val(code);
    double v = 0;
    for (char c : code) {
        if (c < '0' || c > '9')
            return vb::val(code);
        v = v * 10 + (c - '0');
    }
    return v;
}

double firstFieldValue(std::string_view line) { return codeValue(kv::firstCsvField(line)); }

}  // namespace

// Only receiving names a file number and a first item code; the other modes leave those fields
// empty.
std::string MakeFileCmdLine(std::string_view item, std::string_view code, int n, int procMode)
{
    const std::string base = GetSaveFileName(item, n);
    std::string fields;
    if (procMode == kProcReceive)
        fields = GetFileName2No(base) + "///" + GetFirstItemCode(item) + "/";
    else if (procMode == kProcSend)
        fields = "////";
    else
        fields = "//";
    std::string s = std::string(code) + fields;
    // Drops empty trailing fields but keeps one closing slash: for sending, code X gives "X////",
    // which shrinks to "X/". In "X01///5/" the inner slashes stay, because they hold the place of
    // the fields before 5.
    while (s.size() > 1 && s.ends_with("//"))
        s.pop_back();
    return s + ";" + cw() + base;
}

// Uses the same base name as the .dat and .fds pair that MakeDeleteRecordFile writes, so the two
// must change together.
std::string MakeDelRecCmdLine(std::string_view file)
{
    return GetCommandCode("FILE", "delrec") + ";" + cw() + GetFlFileName(file) + "del";
}

// The codes come from the item while the record tail, header and output name come from file, so a
// sub-file gets its own delete list from its item's codes. The old .dat goes first, so an early
// return does not leave an outdated list.
bool MakeDeleteRecordFile(std::string_view item, std::string_view file)
{
    const std::string delBase = cw() + GetFlFileName(file) + "del";
    if (plat::exists(delBase + ".dat"))
        (void)plat::deleteFile(delBase + ".dat");

    // The record list and the PC data file are the item's, under its save-file
    // name (the file the converter writes).
    const std::string itemBase = GetSaveFileName(item, 1);
    auto rec = plat::readFile(cw() + itemBase + ".rec");
    if (!rec)
        return false;
    std::string_view recText = *rec;
    // RecordListOf writes a single line, so only the text before the first CR or LF is used;
    // without a line end the whole text is taken.
    const std::string recordLine(recText.substr(0, recText.find_first_of("\r\n")));
    const std::string tail = GetFlDefaultRecord(file);
    if (tail.empty() || recordLine.empty())
        return false;
    auto pc = plat::readFile(globals().WorkDir + itemBase + globals().PcDataExt);
    if (!pc)
        return false;

    // The codes of the record list, as views into its line.
    std::vector<std::string_view> codes;
    for (std::string_view rest = recordLine;;) {
        const std::string_view code = kv::firstCsvField(rest);
        codes.push_back(code);
        // A field as long as the rest is the last one. Otherwise the extra 1 below steps over the
        // comma. At least one code is always stored, so codes[0] exists in the merge.
        if (code.size() == rest.size())
            break;
        rest.remove_prefix(code.size() + 1);
    }
    // A CR at the very end ends the last line.
    const std::vector<std::string_view> lines = kv::inputLines(*pc, kv::FinalCr::Dropped);

    // Both lists ascend by value; a code of the record list that the PC file
    // no longer holds is a record deleted on the PC. Once the PC file is
    // exhausted every remaining code is one, whatever its size.
    std::string out;
    bool wrote = false;
    std::size_t ri = 0, li = 0;
    // The 0 for an empty PC file is only a filler: exhausted is tested before p is compared.
    double p = li < lines.size() ? firstFieldValue(lines[li]) : 0;
    // With the record list 1,2,5,9 and PC codes 1,5: 1 matches and both move on, 5 > 2 puts 2 out,
    // 5 matches and ends the PC file, and 9 goes out as exhausted. The result is 2 and 9.
    for (;;) {
        const bool exhausted = li >= lines.size();
        const double r = codeValue(codes[ri]);
        if (exhausted || p > r) {
            out += codes[ri];
            out += tail;
            out += kCrLf;
            wrote = true;
            if (++ri >= codes.size())
                break;
        } else if (p == r) {
            if (++ri >= codes.size())
                break;
            if (++li < lines.size())
                p = firstFieldValue(lines[li]);
        } else {
            // The PC code is smaller than the listed one, so it is a record added on the PC; it is
            // passed over and the listed code waits.
            if (++li < lines.size())
                p = firstFieldValue(lines[li]);
        }
    }
    // The file is written even when nothing was found to delete; the return value tells the caller
    // whether to add a line for it.
    if (!plat::writeFileAtomic(delBase + ".dat", out))
        return false;
    if (plat::exists(delBase + ".fds"))
        (void)plat::deleteFile(delBase + ".fds");
    if (!plat::writeFileAtomic(delBase + ".fds", GetFlHeaderRecord(file) + std::string(kCrLf)))
        return wrote;
    return wrote;
}

bool MakeReceiveCmdFile(const std::string& header, bool initialStatusDone, int procMode, int& cmdFileCount)
{
    deleteOldCmdFiles();
    cmdFileCount = 1;
    const auto& list = transferLists().TransferFileList;
    int last = 2;
    if (initialStatusDone) {
        int total = 0;
        // Counts the file lines in advance, since the last one needs a different code. Selected
        // must not change between this pass and the one that writes.
        for (const TransferFileItem& item : list)
            if (item.Selected == 1)
                total += item.FileCount + static_cast<int>(subNamesOf(item.SubNames).size());
        // The status line takes number 1, so two items with 3 and 1 files give total 4 and last 5.
        last = total + 1;
    }
    std::string text = header + std::string(kCrLf);
    if (!initialStatusDone) {
        text += statusLine() + std::string(kCrLf);
        return writeCmdFile(text);
    }
    const std::string upload1 = GetCommandCode("FILE", "upload1"), upload2 = GetCommandCode("FILE", "upload2");
    int count = 0;
    // Each call advances the count, so it must be made exactly once per file line. In the example
    // above the calls give 2, 3, 4 and 5, and only 5 gets upload2.
    auto codeFor = [&] { return ++count == last ? upload2 : upload1; };
    for (const TransferFileItem& item : list) {
        if (item.Selected != 1)
            continue;
        // A count of 0 means that no selected item has been met yet, so the status line is written
        // once, and not at all when nothing is selected.
        if (count == 0) {
            text += statusLine() + std::string(kCrLf);
            count = 1;
        }
        for (int n = 1; n <= item.FileCount; ++n) {
            const std::string code = codeFor();
            text += MakeFileCmdLine(item.Name, code, n, procMode) + std::string(kCrLf);
        }
        for (const std::string& sub : subNamesOf(item.SubNames)) {
            const std::string code = codeFor();
            text += MakeFileCmdLine(sub, code, 1, procMode) + std::string(kCrLf);
        }
    }
    return writeCmdFile(text);
}

bool MakeSendCmdFile(const std::string& header, int openFormChoice, int& cmdFileCount)
{
    deleteOldCmdFiles();
    cmdFileCount = 1;
    auto& lists = transferLists();
    const std::string dwload = GetCommandCode("FILE", "dwload");
    std::string text = header + std::string(kCrLf);
    bool first = true;
    for (std::size_t i = 0; i < lists.TransferFileList.size(); ++i) {
        TransferFileItem& item = lists.TransferFileList[i];
        // With choice 6 the two lists are paired by position. Marks are only added, never removed,
        // and they stay in the shared list after this call.
        if (openFormChoice == 6 && i < lists.ModelFileList.size() && lists.ModelFileList[i].Selected == 1)
            item.Selected = 1;
        if (item.Selected != 1)
            continue;
        if (first) {
            text += statusLine() + std::string(kCrLf);
            first = false;
        }
        const std::vector<std::string> subs = subNamesOf(item.SubNames);
        // Delete lines come before the item's own file lines, and only for lists that hold at
        // least one record.
        if (item.HasRecordList == 1) {
            if (MakeDeleteRecordFile(item.Name, item.Name))
                text += MakeDelRecCmdLine(item.Name) + std::string(kCrLf);
            for (const std::string& sub : subs)
                if (MakeDeleteRecordFile(item.Name, sub))
                    text += MakeDelRecCmdLine(sub) + std::string(kCrLf);
        }
        // These two items send at most their first file: a FileCount of 3 becomes 1, while 0 stays
        // 0.
        const int files =
            (item.Name == "Cashier" || item.Name == "Clerk") ? std::min(item.FileCount, 1) : item.FileCount;
        for (int n = 1; n <= files; ++n)
            text += MakeFileCmdLine(item.Name, dwload, n, kProcSend) + std::string(kCrLf);
        for (const std::string& sub : subs)
            text += MakeFileCmdLine(sub, dwload, 1, kProcSend) + std::string(kCrLf);
    }
    return writeCmdFile(text);
}

bool MakeLogoCmdFile(const std::string& header, int logoIsHeader, int& cmdFileCount)
{
    deleteOldCmdFiles();
    cmdFileCount = 1;
    const std::string item = logoIsHeader == 6 ? "LOGO_Image" : "LOGO_Image2";
    const std::string image = globals().ProgramDir + "Image.dat";
    // The image is moved by copying and then deleting it, so each send needs a freshly made
    // Image.dat. If the copy fails, the old command files are already gone and no new one is
    // written.
    if (!plat::copyFile(image, cw() + GetSaveFileName(item, 1) + ".dat", true))
        return false;
    (void)plat::deleteFile(image);
    std::string text = header + std::string(kCrLf) + statusLine() + std::string(kCrLf) +
                       MakeFileCmdLine(item, GetCommandCode("FILE", "dwload"), 1, kProcSend) + std::string(kCrLf);
    return writeCmdFile(text);
}

// The header line stands alone here, without a status line, and no file count is reported.
bool MakeSettingsCmdFile(const std::string& header)
{
    deleteOldCmdFiles();
    return writeCmdFile(header + std::string(kCrLf));
}

}  // namespace transfer
