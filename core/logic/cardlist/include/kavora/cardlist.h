// The list of cards the editor offers (service cards, then program cards,
// grouped by the first word of the card name) and the navigation through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavora {

struct CardEntry {
    std::string GroupKey;      // "sec<n>"; a group heading: "sec" & (1000 + n of its first card)
    std::string CardName;      // a card under a heading: four blanks & the card name
    std::string Title;         // from Mes_Text.ini; four blanks in front under a heading
    std::int32_t SubCard = 0;  // 1 under a heading
    std::int32_t TransferMark = 0;
    std::string TransferItem;
};

struct CardLists {
    std::vector<CardEntry> CardList;     // capacity 2 x (num SRV + num PGM)
    std::vector<CardEntry> SrvCardList;  // scratch list of MatchCardEntry
    std::int32_t CardTotal = 0;
    std::int32_t CardGroup1Count = 0;  // service entries
    std::int32_t CardGroup2Count = 0;  // program entries
    std::int32_t CardListCount = 0;    // start of group 2
    std::int32_t SrvCardIndex = 0;
    std::int32_t CardMatchIndex = 0;
};

CardLists& cardLists();

// Builds CardList from DispSrv1.ini [SRV] and DispPgm1.ini [PGM].
void LoadCardList();
// Titles from Mes_Text.ini [SRV] / [PGM] under each entry's GroupKey.
void LoadCardTitles();

// --- history ---
void SetCurrentCard(std::string_view name);
void PushPrevCard(std::string_view current, std::string_view previous);
void PushCardHistory(std::string_view name);
std::string PopCardHistory();
void ClearCardHistory();
std::string GetPrevCardName(std::string_view name);

// --- groups and next card ---
std::int32_t IsSecondGroupCard(std::string_view name);  // 1 / 0
std::string FindCardNameByTitle(std::string_view title);
std::string GetNextCardName(std::string_view name);
// text becomes the card name for a chosen title ("" when none); returns the card to open.
std::string CardNameFromTitle(std::string& text);

// A list control the card lists are filled into (the Home card's Combo2, ItemCombo).
class CardListBox {
public:
    virtual ~CardListBox() = default;
    virtual void addItem(std::string_view text) = 0;
    virtual std::int32_t style() const = 0;  // 2: drop-down list
    virtual void setText(std::string_view text) = 0;
};

// position: offered entries before the current card.
void MatchCardEntry(std::int32_t& position);
void FillDataTypeList(CardListBox& list, const std::vector<CardEntry>& entries, std::int32_t first, std::int32_t count);
void RebuildCardItems(CardListBox& list);

}  // namespace kavora
