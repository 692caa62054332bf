// The tax card's entry handlers without a screen: change of table, the grid's
// click and scroll, the floating editor's keys and leave, the timer tick.
#include "tax_fixture.h"

using namespace kavora;
using namespace home;

namespace {

class TaxHandlers : public TaxFixture {
protected:
    void SetUp() override
    {
        open(taxFile(), 1);
        card.TableNoGuard = 0;
    }
    // The user picks table `t` in TableNo (the list moves, then its Click runs).
    void pick(int t, bool byEnter = false)
    {
        ui.tableIndex = t - 1;
        card.TableNoClick(firstActivation, byEnter);
    }
    std::int32_t firstActivation = 1;
};

TEST_F(TaxHandlers, ChangeOfTable)
{
    // No edit: no question, the table changes and the focus moves on.
    pick(3);
    EXPECT_EQ(cardData().CurrentRecordIndex, 3);
    EXPECT_EQ(ui.calcIndex, 2);
    EXPECT_EQ(ui.tabs, 1);
    EXPECT_TRUE(boxes.boxes().empty());

    show(1);
    calcType("Tax table");
    setText(TaxBox::Rate, "5");
    const std::string file = read("DATA/mtaxtbl.lnk");

    boxes.answer(2);  // Cancel: list back on 1, edits kept, no second question
    pick(3);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Change Record No");
    EXPECT_EQ(boxes.boxes()[0].text, GetMessageText(0, 8));
    EXPECT_EQ(ui.tableIndex, 0);
    EXPECT_EQ(card.TableNoGuard, 0);
    EXPECT_EQ(text(TaxBox::Rate), "5");
    EXPECT_EQ(ui.tabs, 2);

    boxes.answer(ui::vbYes).answer(ui::vbOK);  // Yes with an incomplete table: refused, list back
    pick(3, true);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[2].text, "Input Table Data");
    EXPECT_EQ(ui.tableIndex, 0);
    EXPECT_EQ(card.calcTypeCaption(), "Tax table");
    EXPECT_EQ(read("DATA/mtaxtbl.lnk"), file);
    EXPECT_EQ(ui.tabs, 2);  // Enter sends no Tab

    boxes.answer(ui::vbNo);
    pick(3);
    EXPECT_EQ(cardData().CurrentRecordIndex, 3);
    EXPECT_EQ(grid.text(3, 1), "$2.25");
    EXPECT_EQ(read("DATA/mtaxtbl.lnk"), file);

    // An arrow key disarms: its own run only re-arms.
    firstActivation = 0;
    pick(2);
    EXPECT_EQ(firstActivation, 1);
    EXPECT_EQ(cardData().CurrentRecordIndex, 3);
}

TEST_F(TaxHandlers, YesStoresAndWritesTheFile)
{
    show(2);
    ui.tableIndex = 1;
    editor.text_ = "116";
    card.CommitCellEdit(3, 1);
    boxes.answer(ui::vbYes);
    pick(4);
    EXPECT_EQ(cardData().CurrentRecordIndex, 4);
    EXPECT_NE(read("DATA/mtaxtbl.lnk").find("10015000,02,000100,0003,000100,000100,05,11,FF,"), std::string::npos);
}

TEST_F(TaxHandlers, GridClickAndEditorKeys)
{
    show(2);
    card.CharHeight = 270;
    card.InitGridEditState(255, 255);
    grid.setRow(3);
    grid.setCol(0);
    card.GridClick();  // counts below row 1 are not edited
    EXPECT_FALSE(editor.visible());
    grid.setRow(1);
    card.GridClick();
    EXPECT_TRUE(editor.visible());
    EXPECT_EQ(editor.maxLength, 3);
    EXPECT_EQ(editor.text(), "3");

    for (std::int32_t k : {std::int32_t('a'), std::int32_t('.'), std::int32_t('-')}) {
        std::int32_t key = k;
        card.EditorKeyPress(key);
        EXPECT_EQ(key, 0);
    }
    std::int32_t digit = '7';
    card.EditorKeyPress(digit);
    EXPECT_EQ(digit, '7');

    // An amount cell takes one decimal point: a typed amount in currency units.
    grid.setRow(3);
    grid.setCol(1);
    card.BeginCellEdit(false);
    EXPECT_EQ(editor.maxLength, 6);
    for (auto [typed, passes] : {std::pair{"1", true}, std::pair{"1.5", false}}) {
        editor.text_ = typed;
        std::int32_t point = '.';
        card.EditorKeyPress(point);
        EXPECT_EQ(point != 0, passes) << typed;
    }
    std::int32_t enterKey = 13;
    card.EditorKeyPress(enterKey);
    EXPECT_EQ(grid.text(3, 1), "$1.50");

    // Enter on an empty row 5 with rows 2-4 empty: row 5; with row 3 filled: row 4.
    for (std::int32_t r = 2; r < 74; ++r)
        grid.setText(r, 1, "");
    for (bool filled3 : {false, true}) {
        if (filled3)
            grid.setText(3, 1, "$1.20");
        grid.setText(4, 1, "");
        grid.setText(5, 1, "");
        grid.setRow(5);
        grid.setCol(1);
        card.BeginCellEdit(false);
        editor.text_ = "130";
        std::int32_t enter = 13;
        card.EditorKeyPress(enter);
        EXPECT_EQ(enter, 0);
        EXPECT_EQ(grid.text(filled3 ? 4 : 5, 1), "$1.30") << filled3;
        EXPECT_EQ(card.EditorClosedByKey, 1);
        EXPECT_EQ(card.EditorLostFocus(), TaxCard::EditorLeave::Done);  // consumed, nothing more
        EXPECT_EQ(card.EditorClosedByKey, 0);
    }

    // Esc stores the typed value and moves back; at row 1, column 0 it stays.
    grid.setRow(1);
    grid.setCol(1);
    card.BeginCellEdit(false);
    editor.text_ = "90";
    std::int32_t esc = 27;
    card.EditorKeyPress(esc);
    EXPECT_EQ(grid.text(1, 1), "$0.90");
    EXPECT_EQ(grid.col(), 0);
    EXPECT_TRUE(editor.visible());
    card.EditorKeyPress(esc = 27);
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.col(), 0);
}

TEST_F(TaxHandlers, EditorLeave)
{
    show(2);
    card.InitGridEditState(255, 255);
    // Typed text below a gap stores nothing and leaves the editor shown.
    grid.setRow(5);
    grid.setCol(1);
    card.BeginCellEdit(false);
    editor.text_ = "300";
    EXPECT_EQ(card.EditorLostFocus(), TaxCard::EditorLeave::Kept);
    EXPECT_TRUE(editor.visible());
    EXPECT_EQ(grid.text(5, 1), "");

    grid.setRow(4);
    card.BeginCellEdit(false);
    editor.text_ = "130";
    EXPECT_EQ(card.EditorLostFocus(), TaxCard::EditorLeave::Done);
    EXPECT_EQ(grid.text(4, 1), "$1.30");
    EXPECT_FALSE(editor.visible());

    grid.setRow(4);
    card.BeginCellEdit(false);
    // An entry the cell does not take is refused, naming what it takes; the cell keeps its amount.
    const std::string takes = "an amount from $0.00 to $999.99, at most 2 decimals.";
    struct Case {
        const char* typed;
        std::string box;
    };
    for (const Case& k : {Case{"12a", "The value is not a number. Type " + takes},  // pasted
                          Case{"1.234", "The value is not accepted. Type " + takes},
                          Case{"100000", "The value is not accepted. Type " + takes}}) {
        for (bool byEnter : {false, true}) {
            boxes.clear();
            grid.setRow(4);
            card.BeginCellEdit(false);
            editor.text_ = k.typed;
            boxes.answer(ui::vbOK);
            if (byEnter) {
                std::int32_t enter = 13;
                card.EditorKeyPress(enter);
                EXPECT_EQ(enter, 0);
                EXPECT_EQ(card.EditorClosedByKey, 0);
                EXPECT_TRUE(editor.visible());
            } else {
                EXPECT_EQ(card.EditorLostFocus(), TaxCard::EditorLeave::Refused);
            }
            ASSERT_EQ(boxes.boxes().size(), 1u) << k.typed;
            EXPECT_EQ(boxes.boxes()[0].text, k.box);
            EXPECT_EQ(boxes.boxes()[0].caption, GetMessageText(1, 21));
            EXPECT_EQ(grid.text(4, 1), "$1.30") << k.typed;
        }
    }
}

TEST_F(TaxHandlers, ScrollAndTimer)
{
    show(2);
    card.CharHeight = 270;
    card.InitGridEditState(255, 255);
    card.GridScroll();
    EXPECT_EQ(card.EditRow, 0);
    EXPECT_EQ(card.EditCol, 1);
    grid.setRow(3);
    grid.setCol(1);
    card.BeginCellEdit(false);
    editor.text_ = "118";
    card.TimerTick();  // nothing scrolled: nothing happens
    EXPECT_EQ(grid.text(3, 1), "$1.15");
    grid.setTopRow(2);
    card.TimerTick();  // scrolled: the entry is written and the editor follows its cell
    EXPECT_EQ(grid.text(3, 1), "$1.18");
    EXPECT_TRUE(editor.visible());
    EXPECT_EQ(editor.rect[1], 200 + 15 + 240 + 240);
    card.GridScroll();
    EXPECT_FALSE(editor.visible());
    EXPECT_EQ(grid.focused, 1);
}

}  // namespace
