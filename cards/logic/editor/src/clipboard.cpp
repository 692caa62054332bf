/*
 * Copies one row of a list card into a clipboard shared by the whole process and pastes it over
 * another row of the same file code. A grid row is first turned into a record number. Table cards
 * then work on that record's own row of the record table, while paged cards load the record into
 * row 1 and work there. CanPasteListRecord makes the checks that PasteListRecord relies on without
 * repeating them, so it has to answer true before a paste. A paste changes the cells, stores the
 * card and brings the grid row's texts up to date.
 */
#include "cards/clipboard.h"

#include <algorithm>

#include "cards/values.h"
#include "kavora/carddata.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"

namespace cards {

namespace {

// The last group in use ends the record, so its LastColumn is the number of cells. FieldMapCount
// is capped by the real size of FieldMap; without a group the result is 0.
std::int32_t cellCount(const kavora::CardData& card)
{
    const auto& c = card;
    const auto n = std::min<std::int32_t>(c.FieldMapCount, static_cast<std::int32_t>(c.FieldMap.size()));
    return n <= 0 ? 0 : c.FieldMap[static_cast<std::size_t>(n - 1)].LastColumn;
}

// Cells of fields kept in another file are neither copied nor pasted.
bool external(const kavora::CardData& card, std::int32_t cell)
{
    const auto& t = card.FieldTable;
    return cell - 1 >= 0 && cell - 1 < static_cast<std::int32_t>(t.size()) &&
           t[static_cast<std::size_t>(cell - 1)].GroupFileCount != 0;
}

// Pages count from 0 and hold 100 records, so page 2, row 5 is record 205. A row past the last
// record gives 0.
std::int32_t pagedRecord(const kavora::CardData& card, const ClipboardGrid& grid)
{
    const auto& c = card;
    const bool plu = c.DataKind == kavora::kPluFileListKind || c.DataKind == kavora::kPluRefFileListKind;
    const std::int32_t r = (plu ? c.PluPageNo : c.RecPageNo) * 100 + grid.row();
    const double count = plu ? c.PluRecordCount : c.RecordFileCount;
    return r >= 1 && r <= count ? r : 0;
}

// Loads record r of a paged file into row 1 of the record table.
void readPaged(kavora::CardData& card, std::int32_t r)
{
    const auto& c = card;
    if (c.DataKind == kavora::kPluFileListKind || c.DataKind == kavora::kPluRefFileListKind)
        kavora::ReadCurrentPluRecord(card, r);
    else
        kavora::ReadCurrentRecord(card, r);
}

}  // namespace

RecordClipboard& recordClipboard()
{
    static RecordClipboard clip;
    return clip;
}

namespace {
// The constant exists only for its initialiser, which registers the reset that empties the
// clipboard.
[[maybe_unused]] const bool kReset =
    kavora::addProcessReset(kavora::ResetStage::State, [] { recordClipboard() = RecordClipboard{}; });
}  // namespace

std::int32_t listRecordOfRow(const kavora::CardData& card, const ClipboardGrid& grid)
{
    // Row 0 holds no record, so it answers 0, as does a row past the grid's end.
    if (grid.row() < 1 || grid.row() >= grid.rows())
        return 0;
    if (card.DataKind == kavora::kTableListKind) {
        const std::int32_t r = kavora::LocateRecordByKey(card, grid.text(grid.row(), 0));
        return r >= 1 && r <= kavora::GetRecordCount(card) ? r : 0;
    }
    return pagedRecord(card, grid);
}

std::int32_t CopyListRecord(kavora::CardData& card, const ClipboardGrid& grid)
{
    auto& c = card;
    const std::int32_t r = listRecordOfRow(card, grid);
    if (r < 1)
        return 0;
    std::int32_t source = r;
    if (c.DataKind != kavora::kTableListKind) {
        // The loaded record replaces what row 1 of the record table held.
        readPaged(card, r);
        source = 1;
    }
    const std::int32_t n = cellCount(card);
    auto& clip = recordClipboard();
    clip.fileCode = c.CurrentFileCode;
    // One entry more than there are cells lets the 1-based column serve as index. Cells kept in
    // another file stay empty here.
    clip.records.assign(static_cast<std::size_t>(n + 1), std::string());
    for (std::int32_t i = 1; i <= n; ++i)
        if (!external(card, i))
            clip.records[static_cast<std::size_t>(i)] = c.RecordData.cell(i, source);
    clip.fields.assign(static_cast<std::size_t>(std::max(0, grid.cols()) + 1), std::string());
    for (std::int32_t col = 1; col < grid.cols(); ++col)
        clip.fields[static_cast<std::size_t>(col)] = grid.text(grid.row(), col);
    return r;
}

bool CanPasteListRecord(const kavora::CardData& card, const ClipboardGrid& grid, std::int32_t copiedRecordNo)
{
    const auto& clip = recordClipboard();
    const auto& c = card;
    if (copiedRecordNo == 0 || clip.fileCode.empty() || clip.fileCode != c.CurrentFileCode)
        return false;
    // Equal sizes mean the same number of cells and grid columns as at the copy, so
    // PasteListRecord can index both lists without further checks.
    if (static_cast<std::int32_t>(clip.records.size()) != cellCount(card) + 1 ||
        static_cast<std::int32_t>(clip.fields.size()) != grid.cols() + 1)
        return false;
    if (listRecordOfRow(card, grid) < 1)
        return false;
    // A table card's paste takes its grid texts from the copied row itself, so that row must still
    // be in the grid.
    return c.DataKind != kavora::kTableListKind || (copiedRecordNo >= 1 && copiedRecordNo < grid.rows());
}

void PasteListRecord(kavora::CardData& card, ClipboardGrid& grid, std::int32_t copiedRecordNo,
                     std::string_view cardName)
{
    auto& c = card;
    const auto& clip = recordClipboard();
    const std::int32_t r = listRecordOfRow(card, grid);
    const std::int32_t n = cellCount(card);
    if (c.DataKind == kavora::kTableListKind) {
        // The key column is found through the display items and left out of the paste, so the
        // target record keeps its key.
        std::int32_t key = -1;
        for (const auto& d : c.DisplayItems)
            if (d.KeyFlag == 1) {
                key = FieldColumnOf(card, d.FieldIndex);
                break;
            }
        const bool keyFirst = (c.CurrentFileCode == "Function_Text" && !kavora::isModeFile(c.CurrentFileCode)) ||
                              c.CurrentFileCode == "Descriptor_Text";
        for (std::int32_t cell = keyFirst ? 2 : 1; cell <= n; ++cell)
            if (cell != key && !external(card, cell))
                c.RecordData.set(cell, r, clip.records[static_cast<std::size_t>(cell)]);
        for (std::int32_t col = 1; col < grid.cols(); ++col)
            grid.setText(r, col, grid.text(copiedRecordNo, col));
        if (firstWordOf(cardName).find("Stack_Report") != std::string::npos)
            kavora::SaveStackReport(card);
        else
            kavora::StoreCardData(card);
        return;
    }
    const bool plu = c.DataKind == kavora::kPluFileListKind || c.DataKind == kavora::kPluRefFileListKind;
    readPaged(card, r);
    for (std::int32_t cell = 1; cell <= n; ++cell)
        if (!external(card, cell))
            c.RecordData.set(cell, 1, clip.records[static_cast<std::size_t>(cell)]);
    // The target keeps its own code.
    if (plu) {
        // The loop above has just overwritten column 1 with the copied code, so the target's code
        // has to be put back after it and before the store.
        c.RecordData.set(1, 1, kavora::pluCode(card, r));
        c.PluRecordNo = c.PluCurrentRecord = r;
    } else {
        if (r < static_cast<std::int32_t>(c.RecordCodeList.size()))
            c.RecordData.set(1, 1, c.RecordCodeList[static_cast<std::size_t>(r)]);
        c.RecordNo = c.RecordPosition = r;
    }
    kavora::StoreCardData(card);
    for (std::int32_t col = 1; col < grid.cols(); ++col)
        grid.setText(grid.row(), col, kavora::trimBlanks(clip.fields[static_cast<std::size_t>(col)]));
}

}  // namespace cards
