/*
 * Builds the card list from the SRV and PGM sections of two ini files, then fills in the titles.
 * readSection turns neighbouring names with the same first word into a heading followed by
 * indented sub-cards, and the PGM block starts right where the SRV block ends. Both steps work on
 * the one object cardLists() returns, and LoadCardList has to run before LoadCardTitles, which
 * walks the entries and keys it left there.
 */
#include "kavora/cardlist.h"

#include <algorithm>
#include <string>

#include "kavora/mssage.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"

namespace kavora {

CardLists& cardLists()
{
    static CardLists lists;
    return lists;
}

namespace {
// Assigns a fresh object in place, so a reference from cardLists() stays valid while references to
// its entries do not.
[[maybe_unused]] const bool kReset = addProcessReset(ResetStage::State, [] { cardLists() = CardLists{}; });
}  // namespace

namespace {

constexpr std::string_view kSubIndent = "    ";

std::int32_t sectionNum(const std::string& file, std::string_view section)
{
    auto v = iniValue(file, section, "num", kIniBuf);
    if (!v)
        return 0;
    return countValue(*v, std::string(section) + " num");
}

std::string groupWord(std::string_view name)
{
    std::size_t blank = name.find(' ');
    return std::string(blank == std::string_view::npos ? name : name.substr(0, blank));
}

// Reads one section into consecutive entries from `start`; returns the end (exclusive).
std::int32_t readSection(std::vector<CardEntry>& list, const std::string& file, std::string_view section,
                         std::int32_t num, std::int32_t start)
{
    auto put = [&](std::int32_t at, CardEntry e) {
        if (static_cast<std::size_t>(at) >= list.size())
            list.resize(static_cast<std::size_t>(at) + 1);
        list[static_cast<std::size_t>(at)] = std::move(e);
    };
    std::int32_t index = start, heading = start, multi = 0;
    std::string group, headingKey;
    bool anyGroup = false;
    for (std::int32_t n = 1; n <= num; ++n) {
        std::string secKey = "sec" + std::to_string(n);
        auto name = iniValue(file, section, secKey, kIniBuf);
        if (!name)
            continue;
        std::string word = groupWord(*name);
        // The flag is needed because a name starting with a blank gives an empty word, which
        // equals the initial group.
        if (!anyGroup || word != group) {
            // A lone name keeps one entry, as the next heading overwrites its provisional sub-card
            // at heading + 1. A group of two names ends at heading + 2, so the next heading goes
            // to heading + 3.
            if (index - heading > 1)
                ++index;
            put(index, CardEntry{secKey, *name, {}, 0, 0, {}});
            // Held back until a second name joins the group; for n = 1 the heading then looks up
            // its title under sec1001 instead of sec1.
            headingKey = "sec" + std::to_string(1000 + n);
            group = word;
            anyGroup = true;
            heading = index;
            ++index;
            put(index, CardEntry{secKey, std::string(kSubIndent) + *name, {}, 1, 0, {}});
            multi = 0;
        } else {
            // h must not be used after put, which may reallocate the list.
            CardEntry& h = list[static_cast<std::size_t>(heading)];
            h.GroupKey = headingKey;
            h.CardName = word;
            ++index;
            put(index, CardEntry{secKey, std::string(kSubIndent) + *name, {}, 1, 0, {}});
            multi = 1;
        }
    }
    // The names A x, A y, B z read from 0 fill entries 0 to 4 and return 4: the provisional
    // sub-card of B stays outside the count, and the next section overwrites it.
    return index + multi;
}

}  // namespace

void LoadCardList()
{
    CardLists& c = cardLists();
    const std::string srvFile = globals().IniDir + "DispSrv1.ini";
    const std::string pgmFile = globals().IniDir + "DispPgm1.ini";
    std::int32_t numSrv = sectionNum(srvFile, "SRV");
    std::int32_t numPgm = sectionNum(pgmFile, "PGM");
    std::size_t capacity = 2 * static_cast<std::size_t>(numSrv) + 2 * static_cast<std::size_t>(numPgm);
    c.CardList.assign(capacity, CardEntry{});
    c.SrvCardList.assign(capacity, CardEntry{});

    std::int32_t srvEnd = readSection(c.CardList, srvFile, "SRV", numSrv, 0);
    std::int32_t pgmEnd = readSection(c.CardList, pgmFile, "PGM", numPgm, srvEnd);
    c.CardGroup1Count = srvEnd;
    c.CardListCount = srvEnd;
    c.CardGroup2Count = pgmEnd - srvEnd;
    c.CardTotal = pgmEnd;
    c.SrvCardIndex = 0;
    c.CardMatchIndex = 0;
    if (c.CardList.size() < static_cast<std::size_t>(c.CardTotal))
        c.CardList.resize(static_cast<std::size_t>(c.CardTotal));
    if (c.SrvCardList.size() < c.CardList.size())
        c.SrvCardList.resize(c.CardList.size());
}

void LoadCardTitles()
{
    CardLists& c = cardLists();
    const std::string file = mesTextPath();
    for (std::int32_t i = 0; i < c.CardTotal; ++i) {
        CardEntry& e = c.CardList[static_cast<std::size_t>(i)];
        std::string_view section = i < c.CardGroup1Count ? "SRV" : "PGM";
        if (auto t = iniValue(file, section, e.GroupKey, kIniBuf))
            e.Title = e.SubCard != 0 ? std::string(kSubIndent) + *t : *t;
    }
}

}  // namespace kavora
