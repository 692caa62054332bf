// Pages of a list card: 100 records a page, the state of the previous/next
// buttons, the code boxes that jump to a record's page and the page-range
// label. No Qt; reads and writes the page state of the card it is given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavora {
struct CardData;
}

namespace cards {

constexpr std::int32_t kPageRecords = 100;

// Code page (PLU-like files, kinds 14 and 15) or record page (other list cards).
enum class PageKind { Code, Record };
PageKind pageKindOf(std::int32_t dataKind);
// Kinds 10 and below 10 have no page.
bool hasPage(std::int32_t dataKind);

struct PageButtons {
    bool next = false;      // element 0
    bool previous = false;  // element 1
};
// A further page exists only when the records go past the current one.
PageButtons pageButtonsFor(double recordCount, std::int32_t page);

// The page number and record count of the card's page kind.
std::int32_t& pageNo(kavora::CardData& card, PageKind kind);
double pageRecordCount(const kavora::CardData& card, PageKind kind);

// InitCodePage/InitRecordPage's state part: bounds cleared, the record page
// back to page 0, the bounds of the page computed. Returns the buttons.
PageButtons initPage(kavora::CardData& card, PageKind kind);
// A page-button click (0 next, 1 previous): false when there is no such page
// (nothing changes). On true the page number and bounds moved.
bool turnPage(kavora::CardData& card, PageKind kind, std::int32_t index);
// Moves to page p (bounds computed).
void gotoPage(kavora::CardData& card, PageKind kind, std::int32_t page);

// Keys of a code box: a digit, Backspace and Enter are the only keys taken; a
// digit is refused when the text less its selection already has maxDigits.
enum class CodeBoxKey { Take, Refuse, Search };
CodeBoxKey codeBoxKey(int keyAscii, std::string_view text, std::int32_t selLength, std::int32_t maxDigits);

// The record a code box's text leads to: the exact code, else the first larger
// one (or the last record). 0 when the text is refused (empty, below 1, on the
// record page above the record count) or the file has no record.
std::int32_t codeBoxRecord(const kavora::CardData& card, PageKind kind, std::string_view text);
inline std::int32_t pageOfRecord(std::int32_t record) { return (record - 1) / kPageRecords; }

// The page-range label: "  <word> <from> - <to>", without a word
// "  Code Range : <from> - <to>". The record page's from-code is trimmed, its
// to-code kept as stored.
std::string codeRangeLabel(const kavora::CardData& card, PageKind kind, std::string_view rangeWord);

}  // namespace cards
