/*
 * Keeps the lists of transfer items and carries the choice of items over to the cards.
 * BuildSelectFileList fills ModelFileList from the ini files and copies it to TransferFileList.
 * MarkTransferCards reads Selected in ModelFileList and marks the matching entries of the shared
 * card list, so the cards must be loaded first and it has to run again after a selection changes.
 * LoadFileInfo fills a separate table of counts, and SplitCsvLine reads single fields without
 * touching shared state.
 */
#include "kavora/filelist.h"

#include <string>

#include "kavora/cardlist.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "plat/ini.h"

namespace kavora {

TransferLists& transferLists()
{
    static TransferLists lists;
    return lists;
}

namespace {
[[maybe_unused]] const bool kReset = addProcessReset(ResetStage::State, [] { transferLists() = TransferLists{}; });
}  // namespace

std::vector<std::string> TransferPageNames(const TransferFileItem& item)
{
    std::vector<std::string> pages;
    std::size_t from = 0;
    // With PageKind 3 and PageNames holding A and B, each followed by its TAB, the result is A, B
    // and an empty name.
    for (std::int32_t p = 0; p < item.PageKind; ++p) {
        std::size_t tab = item.PageNames.find('\t', from);
        pages.push_back(item.PageNames.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        // Once the names run out, from stays at size(), where substr gives an empty string; beyond
        // it substr would throw.
        from = tab == std::string::npos ? item.PageNames.size() : tab + 1;
    }
    return pages;
}

void BuildSelectFileList()
{
    TransferLists& t = transferLists();
    const std::string meltsys = globals().IniDir + "Meltsys.ini";
    const std::string mesText = mesTextPath();
    std::int32_t n = countValue(readIni(meltsys, "FILE", "filenum", kIniBufLong), "Meltsys.ini [FILE] filenum");
    t.ModelFileList.clear();
    // CopyFileListRecords does not shrink its target, so old items have to be removed here.
    t.TransferFileList.clear();
    if (n < 1) {
        logLine("Meltsys.ini [FILE] filenum missing or below 1: no transfer items");
        return;
    }
    t.ModelFileList.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) {
        TransferFileItem& item = t.ModelFileList[static_cast<std::size_t>(i - 1)];
        const std::string key = "file" + std::to_string(i);
        item.Name = readIni(meltsys, "FILE", key, kIniBufLong);
        item.Title = readIni(mesText, "Select File Dialog", key, kIniBufLong);
        item.PageKind = GetFilePageKind(item.Name);
        item.PageNames.clear();
        for (std::int32_t p = 1; p <= item.PageKind; ++p)
            item.PageNames += GetFilePageName(item.Name, p) + "\t";
        item.FileCount = GetFileKind(item.Name);
        item.HasRecordList = IsFlRecordFile(item.Name);
        item.SubNames = GetSubFileNames(item.Name);
        item.Selected = 0;
    }
    CopyFileListRecords(t.ModelFileList, t.TransferFileList);
    // Selected is 0 in all the new items, so this call clears the marks left by an earlier choice.
    MarkTransferCards();
}

void CopyFileListRecords(const std::vector<TransferFileItem>& source, std::vector<TransferFileItem>& dest)
{
    // Grows but does not shrink: copying 2 items over 5 leaves the last 3 in place.
    if (dest.size() < source.size())
        dest.resize(source.size());
    for (std::size_t i = 0; i < source.size(); ++i)
        dest[i] = source[i];
}

void ClearFileSelection(std::vector<TransferFileItem>& list)
{
    for (TransferFileItem& item : list)
        item.Selected = 0;
}

void MarkTransferCards()
{
    CardLists& c = cardLists();
    const auto total = std::min<std::size_t>(static_cast<std::size_t>(std::max(c.CardTotal, 0)), c.CardList.size());
    for (std::size_t k = 0; k < total; ++k)
        c.CardList[k].TransferMark = 0;
    for (const TransferFileItem& item : transferLists().ModelFileList) {
        if (item.Selected != 1)
            continue;
        for (const std::string& page : TransferPageNames(item)) {
            std::size_t k = 0;
            // Names are compared with their indent, so a page named Function finds the heading and
            // not a sub-card.
            while (k < total && c.CardList[k].CardName != page)
                ++k;
            if (k == total)
                continue;
            // Marks the found card and the sub-cards directly behind it. A card reached from two
            // selected items keeps the name of the later one.
            do {
                c.CardList[k].TransferMark = 1;
                c.CardList[k].TransferItem = item.Name;
                ++k;
            } while (k < total && c.CardList[k].SubCard == 1);
        }
    }
}

// For the text a,"b,c",d the fields are a, then "b,c" with its quotes, then d, while position goes
// 1, 3, 9, 0. After a final comma position lies one past the end, and the next call returns an
// empty field and sets 0.
void SplitCsvLine(std::string_view text, std::int32_t& position, std::string& field)
{
    const auto len = static_cast<std::int32_t>(text.size());
    if (position < 1) {
        field.clear();
        position = 0;
        return;
    }
    bool inQuotes = false, atComma = false;
    std::int32_t i = position;
    for (; i <= len; ++i) {
        char ch = text[static_cast<std::size_t>(i - 1)];
        if (ch == '"')
            inQuotes = !inQuotes;
        else if (ch == ',' && !inQuotes) {
            atComma = true;
            break;
        }
    }
    field =
        position <= len
            ? std::string(text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(i - position)))
            : std::string();
    position = atComma ? i + 1 : 0;
}

void LoadFileInfo()
{
    TransferLists& t = transferLists();
    const std::string file = globals().IniDir + "KAVORA.INI";
    auto num = iniValue(file, "FILE INFO", "NUM", kIniBufLong);
    // Without NUM the table from an earlier load stays as it is.
    if (!num)
        return;
    t.FileInfoCount = countValue(*num, "KAVORA.INI [FILE INFO] NUM");
    t.FileInfoTable.assign(static_cast<std::size_t>(t.FileInfoCount) + 1, FileInfoEntry{});
    for (std::int32_t i = 1; i <= t.FileInfoCount; ++i) {
        FileInfoEntry& e = t.FileInfoTable[static_cast<std::size_t>(i)];
        std::string v = plat::profileString("FILE INFO", "I" + std::to_string(i), "NULL,0,0,0,", kIniBufLong, file);
        std::size_t c1 = v.find(',');
        e.Name = v.substr(0, c1);
        std::size_t c3 = std::string::npos;
        if (c1 != std::string::npos) {
            std::size_t c2 = v.find(',', c1 + 1);
            if (c2 != std::string::npos)
                c3 = v.find(',', c2 + 1);
        }
        // The count is the text after the third comma, so X,0,0,30 gives 30. With fewer commas it
        // is 0, and the adjustment below is skipped.
        e.Count = c3 == std::string::npos ? 0 : intValue(std::string_view(v).substr(c3 + 1));
        if (e.Count == 0)
            continue;
        auto adjust = iniValue(file, "FILE2 INFO", e.Name, kIniBufLong);
        if (!adjust)
            continue;
        // three comma-terminated numbers a, b, c
        double nums[3] = {0, 0, 0};
        std::size_t from = 0;
        int got = 0;
        for (; got < 3; ++got) {
            std::size_t comma = adjust->find(',', from);
            if (comma == std::string::npos)
                break;
            nums[got] = numericValue(std::string_view(*adjust).substr(from, comma - from));
            from = comma + 1;
        }
        double a = nums[0] <= 0 ? 1 : nums[0], b = nums[1], c = nums[2];
        // A third number without its closing comma leaves got at 2, and the count is kept. b has
        // to be positive because it is the divisor below.
        if (got < 3 || b <= 0) {
            logLine("KAVORA.INI [FILE2 INFO] " + e.Name + ": needs three numbers and b > 0; count kept");
            continue;
        }
        float r = static_cast<float>(e.Count) / static_cast<float>(b);
        // With the numbers 4,100,50, a count of 100 (r = 1) or 400 (r = 4) becomes 100, and a
        // count of 300 (r = 3) becomes 50.
        e.Count = (r == 1.0f || r == static_cast<float>(a)) ? roundToInt(b) : roundToInt(c);
    }
}

}  // namespace kavora
