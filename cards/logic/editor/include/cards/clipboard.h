// The record clipboard of list cards: Copy takes a whole record (its stored
// cells) and the texts of its grid row; Paste writes them over another record
// of the same data file, which keeps its own key. Shared by both card windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavora {
struct CardData;
}

namespace cards {

// What Copy and Paste need of the list grid.
class ClipboardGrid {
public:
    virtual ~ClipboardGrid() = default;
    virtual std::int32_t row() const = 0;  // current row, 0 = header
    virtual std::int32_t rows() const = 0;
    virtual std::int32_t cols() const = 0;
    virtual std::string text(std::int32_t row, std::int32_t col) const = 0;  // cp1252
    virtual void setText(std::int32_t row, std::int32_t col, std::string_view text) = 0;
};

struct RecordClipboard {
    std::string fileCode;              // the data file the record came from ("" before any Copy)
    std::vector<std::string> records;  // ClipboardRecords: cells 1..n, 84 characters
    std::vector<std::string> fields;   // ClipboardFields: grid columns 1..Cols-1
};
RecordClipboard& recordClipboard();

// The record a list-card Copy or Paste acts on for the grid's current row:
// the table row of its key (kind 10), else page x 100 + row. 0 when there is
// none (header row, a key not found, a row past the file's records).
std::int32_t listRecordOfRow(const kavora::CardData& card, const ClipboardGrid& grid);

// Copy on a list card. Returns the copied record number (CopiedRecordNo), 0
// when nothing was copied.
std::int32_t CopyListRecord(kavora::CardData& card, const ClipboardGrid& grid);

// Whether a Paste onto the grid's current row may go on (the question is
// asked only then): a record was copied on a card of the same data file with
// the same cell count, the target exists, and on table cards the copied row
// is still a row of the grid.
bool CanPasteListRecord(const kavora::CardData& card, const ClipboardGrid& grid, std::int32_t copiedRecordNo);

// Paste after the user said Yes: the cells of the clipboard go into the
// target record (its key kept), the record is stored and the grid row shows
// the copied texts. cardName decides the stack-report store.
void PasteListRecord(kavora::CardData& card, ClipboardGrid& grid, std::int32_t copiedRecordNo,
                     std::string_view cardName);

}  // namespace cards
