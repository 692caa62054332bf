/*
 * Checks the card menu: how it is read from the ini files, how the user moves between cards and
 * which cards a list offers. The tests share the process-wide cardLists() and globals(), which the
 * fixture resets. LoadCardList builds the entries first and LoadCardTitles then adds titles to
 * them, so their order matters. The lookups after that depend on CurrentCardName and on the
 * transfer mark of the entries, which the tests set directly or through MarkTransferCards.
 */
#include <string>
#include <vector>

#include "core_fixture.h"
#include "kavora/cardlist.h"
#include "kavora/filelist.h"

using namespace kavora;

namespace {

// Stands in for a list control and keeps what the code under test adds to it. The text starts as
// "unchanged", so that a call with an empty text can be told from no call.
class RecordingList : public CardListBox {
public:
    explicit RecordingList(int style = 2) : style_(style) {}
    void addItem(std::string_view text) override { items.emplace_back(text); }
    std::int32_t style() const override { return style_; }
    void setText(std::string_view text) override { this->text = text; }
    std::vector<std::string> items;
    std::string text = "unchanged";

private:
    int style_;
};

// Walks up to CardTotal and not over the whole vector, because the list is allocated larger than
// its use: 20 slots for 11 entries in the first test.
std::vector<std::string> dump()
{
    std::vector<std::string> out;
    const CardLists& c = cardLists();
    for (int k = 0; k < c.CardTotal; ++k) {
        const CardEntry& e = c.CardList[k];
        out.push_back(e.GroupKey + "|" + e.CardName + "|" + std::to_string(e.SubCard) + "|" + e.Title);
    }
    return out;
}

}  // namespace

class CardListTest : public CoreFixture {
protected:
    void load(std::string_view srv, std::string_view pgm, std::string_view titles = "")
    {
        write("DispSrv1.ini", srv);
        write("DispPgm1.ini", pgm);
        write("Mes_Text.ini", titles);
        LoadCardList();
        LoadCardTitles();
    }
    // The shipped program cards with their titles.
    void loadShipped()
    {
        // The first group is empty here, so the program cards start at index 0. Neighbours with
        // the same first word get a heading in front of them, which makes 13 entries out of 10
        // cards. Function_Text has an underscore, so its first word differs from "Function" and it
        // stays on its own.
        load("[SRV]\nnum=0\n",
             "[PGM]\nnum=10\nsec1=Time_Preset\nsec2=Department List\nsec3=Department Item\nsec4=PLU List\n"
             "sec5=PLU Item\nsec6=Function_Text\nsec7=Function List\nsec8=Function Item\nsec9=Function CASH\n"
             "sec10=TAX Table\n",
             "[PGM]\nsec1=Time presets\nsec1002=Departments\nsec2=Department list\nsec3=Department item\n"
             "sec1004=PLUs\nsec4=PLU list\nsec5=PLU item\nsec6=Function texts\nsec1007=Function keys\n"
             "sec7=Function key list\nsec8=Function key item\nsec9=CASH key\nsec10=Tax tables\n");
    }
};

TEST_F(CardListTest, ParseGroupsHeadingsAndSubCards)
{
    // A heading's key is 1000 plus the number of its first card: PLU starts at sec2, so its title
    // is looked up as sec1002. C starts at sec5, so the title given for sec1006 is not used.
    load("[SRV]\nnum=4\nsec1=Clerk\nsec2=PLU Item\nsec3=PLU List\nsec4=Function\n",
         "[PGM]\nnum=6\nsec1=A x\nsec3=B x\nsec4=A y\nsec5=C x\nsec6=C y\n",
         "[SRV]\nsec1=Clerks\nsec1002=PLUs\nsec2=PLU item\n[PGM]\nsec1006=NULL\nsec1005=Cs\nsec6=C two\n");
    EXPECT_EQ(dump(), (std::vector<std::string>{
                          "sec1|Clerk|0|Clerks",
                          "sec1002|PLU|0|PLUs",
                          "sec2|    PLU Item|1|    PLU item",
                          "sec3|    PLU List|1|",
                          "sec4|Function|0|",
                          // missing sec2 leaves no gap; "A" twice but not adjacent: two groups
                          "sec1|A x|0|",
                          "sec3|B x|0|",
                          "sec4|A y|0|",
                          "sec1005|C|0|Cs",
                          "sec5|    C x|1|",
                          "sec6|    C y|1|    C two",
                      }));
    const CardLists& c = cardLists();
    EXPECT_EQ(c.CardGroup1Count, 5);
    EXPECT_EQ(c.CardListCount, 5);
    EXPECT_EQ(c.CardGroup2Count, 6);
    EXPECT_EQ(c.CardTotal, 11);
    // Room is reserved for two entries per announced card, as if each needed its own heading.
    EXPECT_EQ(c.CardList.size(), 20u);  // 2 x (4 + 6)
}

TEST_F(CardListTest, MissingSectionsGiveNoEntries)
{
    // Without num the section counts as empty, even though it has a sec1.
    load("", "[PGM]\nsec1=PLU List\n");
    EXPECT_EQ(cardLists().CardTotal, 0);
    load("[SRV]\nnum=1\nsec1=Clerk\n", "");
    EXPECT_EQ(dump(), (std::vector<std::string>{"sec1|Clerk|0|"}));
    EXPECT_EQ(cardLists().CardGroup2Count, 0);
}

TEST_F(CardListTest, History)
{
    globals().CurrentCardName = "StartForm";
    ClearCardHistory();
    PushCardHistory("StartForm");
    EXPECT_EQ(globals().CardHistory, "StartForm");
    // The leading blanks are the indent of a sub-card in the list; they are removed before the
    // name is stored.
    SetCurrentCard("    A");
    EXPECT_EQ(globals().CurrentCardName, "A");
    SetCurrentCard("B");
    // The newest name stands first, with ] between names. Each change of card pushes the card
    // being left: StartForm when A opens, then A when B opens.
    EXPECT_EQ(globals().CardHistory, "A]StartForm]StartForm");
    EXPECT_EQ(globals().PrevCardName, "A");
    EXPECT_EQ(GetPrevCardName("B"), "A");
    // Popping drops the first name and returns the one behind it, so the result is StartForm and
    // not A. The last StartForm stays in the history, which is why further pops keep giving it.
    EXPECT_EQ(PopCardHistory(), "StartForm");
    EXPECT_EQ(PopCardHistory(), "StartForm");
    EXPECT_EQ(PopCardHistory(), "StartForm");
    EXPECT_EQ(globals().CardHistory, "StartForm");
    // an empty or one-name history leads home instead of nowhere
    ClearCardHistory();
    EXPECT_EQ(PopCardHistory(), "StartForm");
    globals().CardHistory = "A";
    EXPECT_EQ(PopCardHistory(), "StartForm");
    EXPECT_EQ(globals().CardHistory, "StartForm");
}

TEST_F(CardListTest, NextCard)
{
    loadShipped();
    // Cards without a transfer mark are not offered as next, so all entries are marked to let the
    // names and groups alone decide the cases.
    for (CardEntry& e : cardLists().CardList)
        e.TransferMark = 1;
    struct Case {
        const char* current;
        const char* name;
        const char* next;
    } cases[] = {
        {"Time_Preset", "StartForm", "Time_Preset"},
        {"Function Item", "Function Item", "Function CASH"},
        {"Function List", "Function List", "Function Item"},
        {"PLU List", "PLU List", "PLU Item"},
        {"PLU Item", "PLU Item", ""},            // next card is of another group
        {"Function CASH", "Function CASH", ""},  // "TAX Table": other first word
        {"TAX Table", "TAX Table", ""},          // last of the group
        {"PLU List", "Nowhere", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        globals().CurrentCardName = c.current;
        EXPECT_EQ(GetNextCardName(c.name), c.next);
    }
    EXPECT_EQ(IsSecondGroupCard("PLU Item"), 1);
    EXPECT_EQ(IsSecondGroupCard("Nowhere"), 0);

    // transfer mark 0 on the next card: none
    cardLists().CardList[6].TransferMark = 0;  // "    PLU Item"
    // Index 6 is PLU Item, because the Department and PLU headings take up two places before it.
    globals().CurrentCardName = "PLU List";
    EXPECT_EQ(GetNextCardName("PLU List"), "");
}

TEST_F(CardListTest, NextCardNeverReachesSrvOrOptional)
{
    load("[SRV]\nnum=5\nsec1=SRV One\nsec2=SRV Two\nsec3=Optional A\nsec4=Optional B\nsec5=X\n", "[PGM]\nnum=0\n");
    for (CardEntry& e : cardLists().CardList)
        e.TransferMark = 1;
    globals().CurrentCardName = "SRV One";
    // SRV Two follows directly, is marked and has the same first word, yet it is not offered.
    EXPECT_EQ(GetNextCardName("SRV One"), "");
    globals().CurrentCardName = "Optional A";
    EXPECT_EQ(GetNextCardName("Optional A"), "");
    // from the Home card the first card is a heading: its first sub-card
    EXPECT_EQ(GetNextCardName("StartForm"), "SRV One");
    EXPECT_EQ(IsSecondGroupCard("SRV Two"), 0);
}

TEST_F(CardListTest, TitleToCardOpensTheFirstSubCard)
{
    loadShipped();
    std::string text = "PLUs";
    EXPECT_EQ(CardNameFromTitle(text), "PLU List");
    // The argument is changed as well: it receives the name of the heading, while the result is
    // the first card below it.
    EXPECT_EQ(text, "PLU");
    text = "  Tax tables ";
    EXPECT_EQ(CardNameFromTitle(text), "TAX Table");
    text = "    CASH key";
    EXPECT_EQ(CardNameFromTitle(text), "Function CASH");
    text = "StartForm";
    EXPECT_EQ(CardNameFromTitle(text), "StartForm");
    text = "No such title";
    EXPECT_EQ(CardNameFromTitle(text), "");
}

TEST_F(CardListTest, HomeListOffersSavedCardsOfMarkedItems)
{
    loadShipped();
    write("Meltsys.ini",
          "[FILE]\nfilenum=6\nfile1=Time_Preset\nfile2=Department\nfile3=PLU\nfile4=Function\nfile5=RAMTAX\n"
          "file6=TAX\n");
    BuildSelectFileList();
    auto& items = transferLists().ModelFileList;
    ASSERT_EQ(items.size(), 6u);
    items[0].Selected = items[2].Selected = items[5].Selected = 1;
    // Needs the file list and its selections in place, as the marks are derived from the selected
    // items.
    MarkTransferCards();
    globals().DataOrigin = 3;
    for (const char* f : {"mtimtbl.lnk", "pludata.lnk", "mtaxtbl.lnk"})
        write(f, "x");

    const CardLists& c = cardLists();
    RecordingList combo(0);
    // Starts at CardListCount, which is 0 here, and covers the 13 entries of the second group. The
    // PLU sub-cards are marked too, but the list shows just the title of their heading.
    FillDataTypeList(combo, c.CardList, c.CardListCount, c.CardGroup2Count);
    EXPECT_EQ(combo.items, (std::vector<std::string>{"Time presets", "PLUs", "Tax tables"}));
    EXPECT_EQ(combo.text, "");

    // the item list of a card offers the saved, marked cards of its group
    globals().CurrentCardName = "TAX Table";
    RecordingList items2;
    RebuildCardItems(items2);
    EXPECT_EQ(items2.items, (std::vector<std::string>{"Time presets", "PLUs", "Tax tables"}));
    EXPECT_EQ(items2.text, "unchanged");
    std::int32_t position = -1;
    MatchCardEntry(position);
    // TAX Table is the fifth marked entry. The position counts from 0 and gives 4, while
    // CardMatchIndex ends at 5.
    EXPECT_EQ(position, 4);  // Time_Preset, PLU heading, PLU List, PLU Item
    EXPECT_EQ(c.CardMatchIndex, 5);
}
