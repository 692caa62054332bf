/*
 * Converts the uploaded register files into the stored X1 and X2 report files of one date and
 * time. SaveUploadedSales names the set after the register's clock, converts into a staged folder
 * and commits it as one. For each selected kind the data file becomes a CSV, a second file is
 * merged in where transactions and clerks have one, and the CSV is cut into the reports and
 * removed. Reports that cannot be made lose their tick, so the choice ends up matching what was
 * stored.
 */
#include "sales/convert.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "kv/text.h"
#include "kv/vb.h"
#include "msgbox/msgbox.h"
#include "plat/folderset.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "sales/lines.h"
#include "sales/report.h"

namespace sales {

namespace {

const std::string& machine() { return kavora::globals().MachineName; }
const std::string& commWorkDir() { return kavora::globals().CommWorkDir; }

// One clock value: 1-2 digits, left-padded, within [lo, hi].
std::string clockPart(const std::string& v, int lo, int hi)
{
    // The length is limited first and the digits are checked next, so std::stoi below cannot
    // throw. Empty text is the failure answer the caller tests for.
    if (v.empty() || v.size() > 2)
        return {};
    for (char c : v)
        if (c < '0' || c > '9')
            return {};
    int n = std::stoi(v);
    if (n < lo || n > hi)
        return {};
    return v.size() == 1 ? "0" + v : v;
}

std::string stripSlash(std::string_view folder)
{
    std::string f(folder);
    // Stops at three characters so that a drive root such as "C:\" keeps its separator.
    while (f.size() > 3 && (f.back() == '\\' || f.back() == '/'))
        f.pop_back();
    return f;
}

}  // namespace

bool makeFolders(std::string_view folder)
{
    std::string f = stripSlash(folder);
    if (plat::isFolder(f))
        return true;
    // Something of that name that is not a folder blocks the path.
    if (plat::exists(f))
        return false;
    std::size_t cut = f.find_last_of("\\/");
    // Parents are made first. For "C:\Reports" the cut is at 2 and the parent is passed as "C:\",
    // because "C:" alone would mean the current folder of that drive.
    if (cut != std::string::npos && cut > 0 && !makeFolders(f.substr(0, cut + (cut == 2 ? 1 : 0))))
        return false;
    // Asking again after a failure accepts a folder that another process made in the meantime.
    return plat::makeFolder(f).has_value() || plat::isFolder(f);
}

std::string SalesConversion::GetEcrDateTimeFolder()
{
    // The name has no folder, so the file is looked for in the current directory, which
    // SaveUploadedSales sets to the work folder beforehand.
    std::string name = kavora::GetSaveFileName("Time_Preset", 1) + ".dat";
    if (!plat::exists(name))
        return {};
    auto bytes = plat::readFile(name);
    if (!bytes)
        return {};
    InputReader in(std::move(*bytes));
    std::vector<std::string> v;
    if (!in.readRecord(5, v))
        return {};
    std::string year = clockPart(v[0], 0, 99), month = clockPart(v[1], 1, 12), day = clockPart(v[2], 1, 31),
                hour = clockPart(v[3], 0, 23), minute = clockPart(v[4], 0, 59);
    if (year.empty() || month.empty() || day.empty() || hour.empty() || minute.empty())
        return {};
    // The values arrive as year, month, day, hour, minute. 5, 2, 18, 9, 0 becomes
    // "02_18_2005_09_00"; the fixed widths let the caller cut it at position 10.
    return month + "_" + day + "_20" + year + "_" + hour + "_" + minute;
}

bool SalesConversion::SaveUploadedSales()
{
    if (!plat::setCurrentDirectory(commWorkDir()))
        return false;
    std::string s = GetEcrDateTimeFolder();
    if (s.empty())
        return false;
    std::string dateFolder = s.substr(0, 10), timeFolder = s.substr(11);
    const std::string& reportDir = kavora::globals().SalesReportDir;
    // A fresh installation may not have the report folder yet.
    if (!makeFolders(reportDir))
        return false;
    std::string datePath = reportDir + dateFolder;
    std::string timePath = datePath + "\\" + timeFolder;
    // Remembers whether the day folder is new, so that a failure takes away only what this call
    // made.
    bool dateNew = false;
    if (!plat::isFolder(datePath)) {
        if (!plat::makeFolder(datePath))
            return false;
        dateNew = true;
    }
    auto cleanUp = [&] {
        // Empty folders only: an overwritten set keeps what it had.
        (void)plat::removeFolder(timePath);
        if (dateNew)
            (void)plat::removeFolder(datePath);
    };
    // What an interrupted save left in the day (a set moved aside and never
    // replaced, a half-built one) is cleared first, so that the question
    // below sees the set that is there.
    if (!dateNew)
        plat::FolderSetWriter::recoverAll(datePath);
    if (plat::isFolder(timePath)) {
        int answer = ui::msgBox(kavora::GetMesText("SaveSales", "OWmsg"), ui::vbYesNo | ui::vbQuestion,
                                kavora::GetMesText("SaveSales", "OWtitle"));
        // Nothing has been created yet when the answer is No: an existing time folder means the
        // day folder was there too.
        if (answer == ui::vbNo)
            return false;
    }
    // The set is converted beside the time folder and put in its place as
    // one, so that an interrupted conversion leaves the whole earlier set
    // (or none) and never a mixture. An overwritten set starts as a copy of
    // the old one: the kinds this upload does not write again stay.
    auto set = plat::FolderSetWriter::begin(timePath, true);
    if (!set) {
        cleanUp();
        return false;
    }
    strSalesDate = dateFolder;
    strSalesTime = timeFolder;
    // While this is set, writeKindCsv skips the disk flushes and notes its paths. The list is
    // emptied first, as paths of an earlier run would point outside this set.
    staging_ = true;
    kindCsvs_.clear();
    // keepKindCsvs has to run before the commit, while the noted paths still lead into the staged
    // folder.
    const bool converted = ConvertUploadedSales(set->staged()) && keepKindCsvs();
    staging_ = false;
    if (!converted || !set->commit()) {
        set->abandon();
        cleanUp();
        return false;
    }
    // From here the set is saved, whatever follows.
    setEntered = static_cast<bool>(plat::setCurrentDirectory(timePath));
    if (!setEntered) {
        std::string text = kavora::GetMesText("Warning Message", "mes270");
        if (text.empty() || text == "NULL")
            text = "The reports were stored on this PC, but their folder cannot be opened:";
        std::string title = kavora::GetMesText("Warning Title", "mes11");
        if (title.empty() || title == "NULL")
            title = "Warning";
        ui::msgBox(std::string(kv::trimBlanks(text)) + "\r\n" + timePath, ui::vbExclamation, title);
    }
    return true;
}

// True means that at least one selected kind had a source file to work on, not that each of its
// reports was made. The folder is joined directly to file names and must end in a separator.
bool SalesConversion::ConvertUploadedSales(const std::string& folder)
{
    bool ok = false;
    auto& list = kavora::transferLists().SalesFileList;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].Selected != 1)
            continue;
        int index = static_cast<int>(i);
        std::string kind = kavora::GetSalesFileName(index);
        if (kind.empty())
            continue;
        int files = kavora::GetFileKind(kind);
        std::string base = kavora::GetSaveFileName(kind, 1);
        std::string source = commWorkDir() + base + ".dat";
        // A missing file is passed over silently, while an empty one is announced and its boxes
        // are unticked.
        if (!plat::exists(source))
            continue;
        auto len = plat::fileLength(source);
        if (len && *len == 0) {
            std::string caption = kavora::GetMesText("ResultULSales", base);
            ui::msgBox(caption + " " + kv::trimBlanks(kavora::GetMesText("Warning Message", "mes4")) + "\r\n" +
                           kavora::GetMesText("Sales", "ViewExistFile"),
                       ui::vbExclamation, kavora::GetMesText("Warning Title", "mes11"));
            checkOff(kind);
            continue;
        }
        ConvertDatToCsv(kind, base, folder, kavora::GetSalesMTcutFld(kind));
        if (files == 1) {
            CreateX1X2File(base, folder, index);
            ok = true;
            continue;
        }
        std::string base1 = kavora::GetSaveFileName(kind, 1), base2 = kavora::GetSaveFileName(kind, 2);
        // The second file adds to the CSV made from the first, so both must be there before a
        // merge is tried.
        if (plat::exists(folder + base1 + ".csv") && plat::exists(commWorkDir() + base2 + ".dat")) {
            bool merged;
            if (index == 0)
                merged = MergeTransFiles(base1, base2, folder, "1");
            else if (index == 1)
                merged = MergeClerkFiles(base1, base2, folder, "1");
            else {
                ok = true;
                continue;
            }
            // An unmerged CSV stays as it is: no report is cut from it.
            if (merged)
                CreateX1X2File(base1, folder, index);
        }
        ok = true;
    }
    return ok;
}

// A kind's CSV is mostly a step on the way to its reports, removed again
// before the staged set is committed: durable writes of it (two disk
// flushes each) would be thrown away. Inside the staged set it is written
// through a temporary renamed into place, as a durable write is, only
// without the flushes; keepKindCsvs makes the ones that stay durable.
bool SalesConversion::writeKindCsv(const std::string& path, std::string_view bytes)
{
    if (!staging_)
        return plat::writeFileAtomic(path, bytes).has_value();
    auto native = plat::toNative(path, plat::PathMode::ForCreate);
    if (!native)
        return false;
    const std::string temp = *native + ".~part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        std::error_code ec;
        // The stream is tested after close, so a failed last write counts too. The rename runs
        // only when the stream is good, and either failure removes the temporary file.
        if (!out || (std::filesystem::rename(temp, *native, ec), ec)) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // Clerk and transaction CSVs are written twice, once converted and once merged; noting the
    // path once saves a second durable copy.
    if (std::find(kindCsvs_.begin(), kindCsvs_.end(), path) == kindCsvs_.end())
        kindCsvs_.push_back(path);
    return true;
}

// The kinds' CSVs left in the staged set (a merge that could not be made,
// a kind of two files with no reports of its own), durable like the rest.
bool SalesConversion::keepKindCsvs()
{
    for (const std::string& path : kindCsvs_) {
        // CreateX1X2File has already removed the CSVs it cut into reports.
        if (!plat::exists(path))
            continue;
        auto bytes = plat::readFile(path);
        if (!bytes || !plat::writeFileAtomic(path, *bytes))
            return false;
    }
    return true;
}

bool SalesConversion::ConvertDatToCsv(std::string_view kind, std::string_view base, const std::string& folder,
                                      std::string_view cutList)
{
    std::string source = commWorkDir() + std::string(base) + ".dat";
    std::string target = folder + std::string(base) + ".csv";
    // A staged set may begin as a copy of an earlier one. Removing its CSV first means a failed
    // read cannot leave old figures to be cut into new reports.
    KillIfExists(target);
    if (cutList != "HextoDecimal") {
        auto bytes = plat::readFile(source);
        if (!bytes)
            return false;
        // Straight from the read bytes into the written ones: no line is kept on its own.
        std::string out, kept;
        out.reserve(bytes->size() + bytes->size() / 8);
        kv::forEachInputLine(*bytes, kv::FinalCr::Kept, [&](std::string_view line) {
            // CutFields appends, so the buffer is emptied for each line; without this a line would
            // carry the ones before it.
            kept.clear();
            CutFields(line, kept, cutList);
            appendConvertedQuotedText(kept, out);
            out += "\r\n";
        });
        if (!writeKindCsv(target, out)) {
            KillIfExists(target);
            return false;
        }
        return true;
    }
    auto lines = readLines(source);
    if (!lines)
        return false;
    std::vector<std::string> out;
    out.reserve(lines->size());
    for (const auto& line : *lines) {
        // In this form the first field is a hexadecimal record number: "1F,5" is written as
        // "31,5". A line without a comma ends the reading, and the records before it are kept.
        std::size_t p = line.find(',');
        if (p == std::string::npos)
            break;
        // A record number beyond what the field holds is a damaged line, as
        // one without its separator: never cast out of range.
        double value = vb::val("&H" + line.substr(0, p));
        // Written as a negated test so that a value that is not a number also ends the loop
        // instead of reaching the cast.
        if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
            break;
        long long n = static_cast<long long>(value);
        std::string number = std::to_string(n);
        // The test takes the decimal form of the number. A deleted record is left out and reading
        // goes on.
        if (kavora::IsDeleteRecord(kind, number))
            continue;
        out.push_back(number + line.substr(p));
    }
    if (!writeKindCsv(target, joinLines(out))) {
        KillIfExists(target);
        return false;
    }
    return true;
}

bool SalesConversion::MergeTransFiles(std::string_view base1, std::string_view base2, const std::string& folder,
                                      std::string_view cutList)
{
    std::string csv = folder + std::string(base1) + ".csv";
    auto lines = readLines(csv);
    auto texts = readLines(commWorkDir() + std::string(base2) + ".dat");
    if (!lines || !texts)
        return false;
    const std::string& m = machine();
    std::string_view sub[3] = {};
    // These record numbers have no name of their own and borrow that of records 1, 2 and 3: on the
    // RQ-K716U, 102 shows the name of 1. On other models the entries stay empty and no name is
    // borrowed.
    if (m == "RQ-K716U")
        sub[0] = "102", sub[1] = "103", sub[2] = "104";
    else if (m == "RQ-K516U")
        sub[0] = "70", sub[1] = "71", sub[2] = "72";
    std::string names[3];
    static const std::string kFiller = ",\"********\"";
    std::vector<std::string> out;
    out.reserve(lines->size());
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const std::string& L = (*lines)[i];
        // Sales and names are paired by line position. Where the names run out the filler's second
        // field serves as name, its empty first field being cut like a record number.
        const std::string& T = i < texts->size() ? (*texts)[i] : kFiller;
        // Cutting fields 2 to 6 leaves the record number as key, which holds for lines of up to
        // six fields. The name then goes between the key and the rest.
        std::string key = CutFields(L, "2,3,4,5,6");
        std::string rest = CutFields(L, "1");
        std::string text = CutFields(T, cutList);
        for (int k = 0; k < 3; ++k) {
            if (key == std::to_string(k + 1))
                names[k] = text;
            else if (!sub[k].empty() && key == sub[k])
                text = names[k];
        }
        std::string line = ConvertQuotedText(key + "," + text + "," + rest);
        // Register lines may or may not end in ",": drop only that comma.
        if (!line.empty() && line.back() == ',')
            line.pop_back();
        out.push_back(std::move(line));
    }
    return writeKindCsv(csv, joinLines(out));
}

bool SalesConversion::MergeClerkFiles(std::string_view base1, std::string_view base2, const std::string& folder,
                                      std::string_view cutList)
{
    std::string csv = folder + std::string(base1) + ".csv";
    auto lines = readLines(csv);
    if (!lines)
        return false;
    std::string stem = commWorkDir() + std::string(base2) + ".";
    // The .dat file is the first of a numbered series and takes the number 001, after any older
    // 001 is removed. From here on the .dat is gone, so the merge cannot be repeated on the same
    // upload.
    KillIfExists(stem + "001");
    if (!plat::moveFile(stem + "dat", stem + "001"))
        return false;
    std::vector<std::string> out;
    for (int g = 1; g <= 255; ++g) {
        char ext[8];
        std::snprintf(ext, sizeof ext, "%03d", g);
        std::string file = stem + ext;
        // The first gap ends the series. Clerk lines beyond the last file get no output line.
        if (!plat::exists(file))
            break;
        // More sales files than clerks: the set does not fit together.
        if (static_cast<std::size_t>(g) > lines->size())
            return false;
        auto records = readLines(file);
        if (!records)
            return false;
        // File g belongs to clerk line g, and its records are strung onto the end of that line.
        std::string line = (*lines)[g - 1] + ",";
        for (const auto& r : *records)
            CutFields(r + ",", line, cutList);
        line = ConvertQuotedText(line);
        if (!line.empty() && line.back() == ',')
            line.pop_back();
        out.push_back(std::move(line));
    }
    return writeKindCsv(csv, joinLines(out));
}

void SalesConversion::untick(std::string_view box)
{
    // The choice is changed before the callback runs, so a window that reads it back sees the new
    // state.
    choice_.untick(box);
    if (onUntick)
        onUntick(box);
}

void SalesConversion::checkOff(std::string_view kind)
{
    for (auto box : kavora::CheckOffItem(kind))
        untick(box);
}

ReportRanges SalesConversion::rangesOf(const RangeGroup& x1, const RangeGroup& x2)
{
    auto own = [](const RangeGroup& g) {
        if (g.option == RangeOption::All)
            return CodeRange{1, 9999};
        auto from = rangeCode(g.from), to = rangeCode(g.to);
        return CodeRange{from ? std::stol(*from) : 0, to ? std::stol(*to) : 0};
    };
    // With both reports on, the upload fetched one range covering both, so each is cut to its own
    // codes: from 10-40, X1 keeps 10-20 and X2 15-40.
    if (x1.ticked() && x2.ticked())
        return {own(x1), own(x2)};
    if (x1.ticked())
        return {{1, 9999}, {0, 0}};
    if (x2.ticked())
        return {{0, 0}, {1, 9999}};
    return {};
}

void SalesConversion::CreateX1X2File(std::string_view base, const std::string& folder, int index)
{
    std::string csv = folder + std::string(base) + ".csv";
    const std::string& m = machine();
    bool k516 = m == "RQ-K516U", k716 = m == "RQ-K716U" || m == "TW-M880V";
    // The highest kind index the model has; -1 turns every kind away for other models.
    int last = k516 ? 4 : k716 ? 5 : -1;
    if (!plat::exists(csv) || index < 0 || index > last) {
        ui::msgBox("CreateX1X2File--is NG", ui::vbOKOnly, "Environ Check");
        return;
    }
    auto plain = [&](std::string_view box, std::string_view suffix, std::string_view cut) {
        // An unticked box is left alone, so a report copied from the earlier set stays. A ticked
        // one that yields no file is unticked.
        if (choice_.ticked(box) && !SplitX1X2File(base, folder, suffix, cut, {1, 9999}))
            untick(box);
    };
    auto ranged = [&](std::string_view box, std::string_view suffix, std::string_view cut, CodeRange r) {
        if (!choice_.ticked(box))
            return;
        if (r.none() || !SplitX1X2File(base, folder, suffix, cut, r))
            untick(box);
    };
    switch (index) {
    case 0:
        // Fields 1 and 2 go to both reports; X1 takes 3 and 4, X2 takes 5 and 6.
        plain("chkX1Transaction", "X1", "5,6");
        plain("chkX2Transaction", "X2", "3,4");
        break;
    case 1:
        if (k516) {
            plain("chkX1Clerk", "X1", "3,6,8,10,12");
        } else {
            // Besides fields 1 and 2, X1 keeps 4 and 7 and then each fourth field from 11 to 39,
            // while X2 keeps 6 and 9 and then each fourth from 13 to 41. Fields after 42 would
            // pass into both, so a longer record needs longer lists.
            plain("chkX1Clerk", "X1",
                  "3,5,6,8,9,10,12,13,14,16,17,18,20,21,22,24,25,26,28,29,30,32,33,34,36,37,38,40,41,42");
            plain("chkX2Clerk", "X2",
                  "3,4,5,7,8,10,11,12,14,15,16,18,19,20,22,23,24,26,27,28,30,31,32,34,35,36,38,39,40,42");
        }
        break;
    case 2: plain("chkX1Hourly", "X1", ""); break;
    case 3: {
        ReportRanges r = GetDeptRange();
        ranged("chkX1Dept", "X1", "5,6", r.x1);
        ranged("chkX2Dept", "X2", "3,4", r.x2);
        break;
    }
    case 4:
        if (k516) {
            plain("chkX1PLU", "X1", "");
        } else {
            ReportRanges r = GetPluRange();
            // PLU lines have three shared leading fields, so the pairs sit one place further right
            // than for departments.
            ranged("chkX1PLU", "X1", "6,7", r.x1);
            ranged("chkX2PLU", "X2", "4,5", r.x2);
        }
        break;
    case 5: plain("chkX2DailyNet", "X2", ""); break;
    default: break;
    }
    // Removed last, since both splits read it.
    KillIfExists(csv);
}

bool SalesConversion::SplitX1X2File(std::string_view base, const std::string& folder, std::string_view suffix,
                                    std::string_view cutList, CodeRange range)
{
    std::string source = folder + std::string(base) + ".csv";
    std::string target = folder + reportFileName(base, suffix);
    // Removed before anything can fail, so a report from an overwritten set does not survive when
    // this upload has no lines for it.
    KillIfExists(target);
    auto bytes = plat::readFile(source);
    if (!bytes)
        return false;
    const std::string& m = machine();
    // On these two models the last two of four fields change places: 1,A,3,450 is written as
    // 1,A,450,3. Clerk lines keep their order.
    bool reorder = (m == "RQ-K516U" || m == "RQ-K716U") && base != "Clerk";
    std::string out, kept;
    out.reserve(bytes->size());
    bool any = false;
    kv::forEachInputLine(*bytes, kv::FinalCr::Kept, [&](std::string_view line) {
        if (!range.all()) {
            double n = fieldNumber(kv::firstCsvField(line));
            // Both ends belong to the range, and the code is the first field of the line.
            if (n < range.from || n > range.to)
                return;
        }
        kept.clear();
        CutFields(line, kept, cutList);
        if (reorder)
            appendReorderedSalesFields(kept, out);
        else
            out += kept;
        out += "\r\n";
        any = true;
    });
    // No report file is written without lines; the caller unticks the box instead.
    if (!any)
        return false;
    if (!plat::writeFileAtomic(target, out)) {
        KillIfExists(target);
        return false;
    }
    return true;
}

}  // namespace sales
