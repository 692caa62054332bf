/*
 * Moves between the cards of the loaded list: it tracks the current card and a back history, finds
 * the next card or the card behind a title, and fills the list box of cards. Searches inside a
 * group give an index relative to that group, so g.first must be added before entry() is called.
 * The history is one string in the globals, newest name first. RebuildCardItems calls
 * MatchCardEntry first, because that sets up the SrvCardList entries and the count that
 * FillDataTypeList is given.
 */
#include <string>

#include "kavora/cardlist.h"
#include "kavora/kavoraini.h"
#include "kavora/runtime.h"

namespace kavora {

namespace {

constexpr std::string_view kSubIndent = "    ";

bool isIndented(std::string_view name) { return name.substr(0, 4) == kSubIndent; }

struct Group {
    std::int32_t first = 0, count = 0;
};

Group groupOf(std::string_view name)
{
    const CardLists& c = cardLists();
    // A name that is in neither group is treated as belonging to the first one.
    if (IsSecondGroupCard(name) == 1)
        return {c.CardListCount, c.CardGroup2Count};
    return {c.SrvCardIndex, c.CardGroup1Count};
}

const CardEntry& entry(std::int32_t k) { return cardLists().CardList[static_cast<std::size_t>(k)]; }

// Index within the group of the entry named `name` (leading blanks ignored), or -1.
std::int32_t findInGroup(Group g, std::string_view name)
{
    const auto size = static_cast<std::int32_t>(cardLists().CardList.size());
    for (std::int32_t i = 0; i < g.count && g.first + i < size; ++i)
        if (ltrimBlanks(entry(g.first + i).CardName) == name)
            return i;
    return -1;
}

// A main card followed by its sub-cards opens at its first sub-card.
std::int32_t subCardStep(std::int32_t k, Group g)
{
    const auto size = static_cast<std::int32_t>(cardLists().CardList.size());
    // The group bound matters because LoadCardList can leave an uncounted sub-card just past the
    // last entry, which must not be opened.
    if (k < g.first + g.count - 1 && k + 1 < size && !isIndented(entry(k).CardName) &&
        isIndented(entry(k + 1).CardName))
        return k + 1;
    return k;
}

std::string firstWord(std::string_view s, bool* hasBlank)
{
    std::size_t b = s.find(' ');
    *hasBlank = b != std::string_view::npos;
    return std::string(*hasBlank ? s.substr(0, b) : s);
}

}  // namespace

void SetCurrentCard(std::string_view name)
{
    Globals& g = globals();
    g.PrevCardName = g.CurrentCardName;
    g.CurrentCardName = ltrimBlanks(name);
    PushPrevCard(g.CurrentCardName, g.PrevCardName);
}

void PushPrevCard(std::string_view /*current*/, std::string_view previous) { PushCardHistory(previous); }

// Pushing A onto StartForm gives A]StartForm; PopCardHistory then returns A and leaves StartForm.
// An empty name pushed onto an empty history leaves it empty.
void PushCardHistory(std::string_view name)
{
    std::string& h = globals().CardHistory;
    if (h.empty())
        h = std::string(name);
    else
        h = std::string(name) + "]" + h;
}

std::string PopCardHistory()
{
    std::string& h = globals().CardHistory;
    std::size_t sep = h.find(']');
    if (sep == std::string::npos) {
        // "StartForm" stays at the bottom; an empty or one-name history leads home too.
        h = "StartForm";
        return h;
    }
    std::string top = h.substr(0, sep);
    h.erase(0, sep + 1);
    return top;
}

void ClearCardHistory() { globals().CardHistory.clear(); }

// Takes the name off the history, so two calls go back two steps.
std::string GetPrevCardName(std::string_view /*name*/) { return PopCardHistory(); }

// Stored names lose their indent before the comparison but the argument does not, so pass it
// without leading blanks. A name present in both groups counts as first group.
std::int32_t IsSecondGroupCard(std::string_view name)
{
    const CardLists& c = cardLists();
    for (std::int32_t k = 0; k < c.CardTotal; ++k)
        if (ltrimBlanks(entry(k).CardName) == name)
            return k >= c.CardListCount ? 1 : 0;
    return 0;
}

// Both sides are trimmed because sub-card titles are stored indented. The first card with the
// title wins, and an unknown title gives an empty string.
std::string FindCardNameByTitle(std::string_view title)
{
    const CardLists& c = cardLists();
    const std::string wanted = trimBlanks(title);
    for (std::int32_t k = 0; k < c.CardTotal; ++k)
        if (trimBlanks(entry(k).Title) == wanted)
            return trimBlanks(entry(k).CardName);
    return {};
}

std::string GetNextCardName(std::string_view name)
{
    const CardLists& c = cardLists();
    std::int32_t k;
    Group g;
    if (name == "StartForm") {
        if (c.CardGroup1Count == 0 && c.CardGroup2Count == 0)
            return {};
        // With the first group empty CardListCount is 0 too, so index 0 is then the start of the
        // second group.
        k = 0;
        g = c.CardGroup1Count != 0 ? Group{c.SrvCardIndex, c.CardGroup1Count}
                                   : Group{c.CardListCount, c.CardGroup2Count};
    } else {
        // The group comes from the current card, not from the argument; a name outside that group
        // gives an empty result.
        g = groupOf(globals().CurrentCardName);
        std::int32_t i = findInGroup(g, name);
        if (i < 0 || i == g.count - 1)
            return {};
        const CardEntry& next = entry(g.first + i + 1);
        if (next.TransferMark != 1)
            return {};
        bool blankA = false, blankB = false;
        std::string wordA = firstWord(ltrimBlanks(entry(g.first + i).CardName), &blankA);
        std::string wordB = firstWord(ltrimBlanks(next.CardName), &blankB);
        // The chain runs between siblings such as Function A and Function B. A heading reduced to
        // its bare word has no blank and ends it.
        if (!blankA || !blankB || wordA != wordB || wordA == "SRV" || wordA == "Optional")
            return {};
        k = g.first + i + 1;
    }
    return ltrimBlanks(entry(subCardStep(k, g)).CardName);
}

// The argument becomes the name of the card with that title, while the result is the card to open:
// for a heading Function followed by Function A, text is set to Function and Function A is
// returned.
std::string CardNameFromTitle(std::string& text)
{
    if (text == "StartForm")
        return text;
    text = FindCardNameByTitle(text);
    Group g = groupOf(text);
    std::int32_t i = findInGroup(g, text);
    if (i < 0)
        return text;
    return trimBlanks(entry(subCardStep(g.first + i, g)).CardName);
}

// The first pass counts the offered entries before the current card, the second packs all offered
// entries of the group into SrvCardList. In transfer mode, with marks 1, 0, 1 and the third card
// current, position is 1 and CardMatchIndex is 2. If the current card is not found, CardMatchIndex
// stays 0 and position holds the number of offered entries.
void MatchCardEntry(std::int32_t& position)
{
    CardLists& c = cardLists();
    c.CardMatchIndex = 0;
    position = 0;
    const bool onlyMarked = globals().DataOrigin == kDataOriginTransfer;
    const std::string& current = globals().CurrentCardName;
    Group g = groupOf(current);
    const auto size = static_cast<std::int32_t>(c.CardList.size());
    bool found = false;
    for (std::int32_t i = 0; i < g.count && g.first + i < size; ++i) {
        const CardEntry& e = entry(g.first + i);
        if (ltrimBlanks(e.CardName) == current) {
            found = true;
            break;
        }
        if (e.TransferMark == 1 || !onlyMarked)
            ++position;
    }
    if (!found)
        return;
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < g.count && g.first + i < size; ++i) {
        const CardEntry& e = entry(g.first + i);
        if (e.TransferMark != 1 && onlyMarked)
            continue;
        if (static_cast<std::size_t>(n) >= c.SrvCardList.size())
            c.SrvCardList.resize(static_cast<std::size_t>(n) + 1);
        CardEntry& s = c.SrvCardList[static_cast<std::size_t>(n)];
        s.Title = e.Title;
        s.CardName = e.CardName;
        s.TransferMark = 1;
        // the item list offers the saved cards of the group, so the item goes along
        s.TransferItem = e.TransferItem;
        ++n;
    }
    c.CardMatchIndex = n;
}

void FillDataTypeList(CardListBox& list, const std::vector<CardEntry>& entries, std::int32_t first, std::int32_t count)
{
    const bool onlyMarked = globals().DataOrigin == kDataOriginTransfer;
    for (std::int32_t i = 0; i < count; ++i) {
        auto at = static_cast<std::size_t>(first + i);
        if (first + i < 0 || at >= entries.size())
            break;
        const CardEntry& e = entries[at];
        if (e.TransferMark != 1 && onlyMarked)
            continue;
        if (!HasSaveFile(e.TransferItem))
            continue;
        // LoadCardTitles indents the titles of sub-cards, so a leading blank identifies one. For
        // the words below the sub-cards are left out and just the heading can appear.
        if (!e.Title.empty() && e.Title[0] == ' ') {
            bool blank = false;
            std::string word = firstWord(ltrimBlanks(e.CardName), &blank);
            if (word == "Department" || word == "PLU" || word == "Function_Text" || word == "Function" ||
                word == "Stack_Report")
                continue;
        }
        list.addItem(e.Title);
    }
    if (list.style() != 2)
        list.setText("");
}

void RebuildCardItems(CardListBox& list)
{
    std::int32_t position = 0;
    MatchCardEntry(position);
    const CardLists& c = cardLists();
    FillDataTypeList(list, c.SrvCardList, 0, c.CardMatchIndex);
}

}  // namespace kavora
