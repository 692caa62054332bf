/*
 * Keeps a card's page of records in step with its page number and turns a typed code into a record
 * number. A PageKind chooses between two parallel sets of card fields, one for PLU codes and one
 * for records, and pages count from 0. initPage and turnPage both change pages through gotoPage,
 * after checking the target against the record count. codeBoxKey filters the keys of a code box
 * and codeBoxRecord looks up what was typed.
 */
#include "cards/pages.h"

#include <algorithm>

#include "kavora/carddata.h"
#include "kavora/runtime.h"
#include "kv/vb.h"

namespace cards {

PageKind pageKindOf(std::int32_t dataKind)
{
    return kavora::isPluLikeKind(dataKind) && kavora::isListCardKind(dataKind) ? PageKind::Code : PageKind::Record;
}

bool hasPage(std::int32_t dataKind) { return kavora::isListCardKind(dataKind) && !kavora::isWholeTableKind(dataKind); }

PageButtons pageButtonsFor(double recordCount, std::int32_t page)
{
    // A full last page has no next one, because the count must exceed the records up to and
    // including this page.
    return {recordCount > static_cast<double>(page + 1) * kPageRecords, page >= 1};
}

std::int32_t& pageNo(kavora::CardData& card, PageKind kind)
{
    return kind == PageKind::Code ? card.PluPageNo : card.RecPageNo;
}

double pageRecordCount(const kavora::CardData& card, PageKind kind)
{
    return kind == PageKind::Code ? card.PluRecordCount : card.RecordFileCount;
}

// Does no range check, so callers pass a page that exists. The number is stored first because the
// loader receives just the card.
void gotoPage(kavora::CardData& card, PageKind kind, std::int32_t page)
{
    pageNo(card, kind) = page;
    if (kind == PageKind::Code)
        kavora::GotoPluPage(card);
    else
        kavora::GotoRecordPage(card);
}

PageButtons initPage(kavora::CardData& card, PageKind kind)
{
    auto& c = card;
    if (kind == PageKind::Code) {
        // The code page opens where the card was left.
        c.PluPageFirst = c.PluPageLast = 0;
        c.PluPageFromCode.clear();
        c.PluPageToCode.clear();
    } else {
        // Unlike the code page, a record page starts again at 0.
        c.RecPageNo = 0;
        c.RecPageFirst = c.RecPageLast = 0;
        c.RecPageFromCode.clear();
        c.RecPageToCode.clear();
    }
    // A remembered page beyond the file (records removed meanwhile) falls back to the last one.
    const double n = pageRecordCount(card, kind);
    // With P records to a page, P records give last page 0 and P + 1 give 1. An empty file gives
    // 0, which keeps the clamp's bounds in order.
    const std::int32_t last = n <= 0 ? 0 : static_cast<std::int32_t>((n - 1) / kPageRecords);
    gotoPage(card, kind, std::clamp(pageNo(card, kind), 0, last));
    return pageButtonsFor(n, pageNo(card, kind));
}

// Index 1 goes back, other values go forward. On false the card is unchanged.
bool turnPage(kavora::CardData& card, PageKind kind, std::int32_t index)
{
    const std::int32_t page = pageNo(card, kind);
    if (index == 1) {
        if (page < 1)
            return false;
        gotoPage(card, kind, page - 1);
        return true;
    }
    // Only when records lie beyond this page: at exactly a full last page there is none.
    if (!pageButtonsFor(pageRecordCount(card, kind), page).next)
        return false;
    gotoPage(card, kind, page + 1);
    return true;
}

CodeBoxKey codeBoxKey(int key, std::string_view text, std::int32_t selLength, std::int32_t maxDigits)
{
    if (key == 13)
        return CodeBoxKey::Search;
    if (key == 8)
        return CodeBoxKey::Take;
    if (key < '0' || key > '9')
        return CodeBoxKey::Refuse;
    // Selected characters will be replaced, so they don't count: with maxDigits 4, "1234" refuses
    // a digit unless part of it is selected.
    const auto kept = static_cast<std::int32_t>(text.size()) - std::max(0, selLength);
    return kept >= maxDigits ? CodeBoxKey::Refuse : CodeBoxKey::Take;
}

// Returns 0 when no record is found; record numbers start at 1.
std::int32_t codeBoxRecord(const kavora::CardData& card, PageKind kind, std::string_view text)
{
    auto& c = card;
    if (text.empty())
        return 0;
    const double v = vb::val(text);
    if (v < 1)
        return 0;
    if (kind == PageKind::Record && v > c.RecordFileCount)
        return 0;
    const std::size_t width = kind == PageKind::Code ? 4 : static_cast<std::size_t>(std::max(0, c.RecordKeyLength));
    std::string code(text);
    // Pads to the stored key width, so "12" becomes "0012" on a code page.
    if (code.size() < width)
        code.insert(0, width - code.size(), '0');
    std::int32_t n = 0;
    auto find = [&](std::int32_t mode) {
        // Each search gets a fresh copy, so a change made to it can't reach the next search.
        std::string k = code;
        return (kind == PageKind::Code ? kavora::FindPluRecord(card, k, mode, n)
                                       : kavora::FindRecord(card, k, mode, n)) == 0;
    };
    if (find(0) || find(1) || (kind == PageKind::Code && find(-1)))
        return n;
    return 0;
}

std::string codeRangeLabel(const kavora::CardData& card, PageKind kind, std::string_view word)
{
    const auto& c = card;
    const std::string from = kind == PageKind::Code ? c.PluPageFromCode : kavora::trimBlanks(c.RecPageFromCode);
    const std::string to = kind == PageKind::Code ? c.PluPageToCode : c.RecPageToCode;
    if (word.empty())
        return "  Code Range : " + from + " - " + to;
    return "  " + std::string(word) + " " + from + " - " + to;
}

}  // namespace cards
