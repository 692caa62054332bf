// Tax records on the card: show, change test, store, pitch slots, the cell
// editor's writes, moves and geometry.
#include "tax_fixture.h"

using namespace kavora;
using namespace home;

namespace {

// Checks the way of a tax table from the file to the card and back: stored lines are shown in the
// grid, cells are edited, and StoreTaxRecord turns the amounts into slots again. A slot holds a
// pitch, the difference between two neighbouring amounts, so the grid's running amounts and the
// stored line are compared through worked sums. Most cases open a fresh file first, because a
// store changes the data held in memory. The last tests leave the records aside and follow the
// current cell, the editor's place and the scrolling.
class TaxCardTest : public TaxFixture {};

TEST_F(TaxCardTest, ShowsStoredTables)
{
    open(taxFile(), 2);
    EXPECT_EQ(ui.tables, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(ui.calc, (std::vector<std::string>{"Prohibited", "% Tax", "Tax table"}));
    // Stored as 10015000: the leading 1 is the minus sign and the last four digits are decimals.
    EXPECT_EQ(text(TaxBox::Rate), "-1.5000");
    EXPECT_EQ(card.calcTypeCaption(), "Tax table");
    EXPECT_EQ(text(TaxBox::Cycle), "$1.00");
    // Table 2 stores first label 3, lower amount 100 and pitches 05 and 10, which add up to 100,
    // 105 and 115. FF ends the table, so row 4 is empty.
    const std::vector<std::array<std::string, 2>> rows = {{"3", "$1.00"}, {"4", "$1.05"}, {"5", "$1.15"}, {"", ""}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(grid.text(std::int32_t(i) + 1, 0), rows[i][0]) << i;
        EXPECT_EQ(grid.text(std::int32_t(i) + 1, 1), rows[i][1]) << i;
        if (!rows[i][0].empty()) {
            EXPECT_EQ(grid.alignment(std::int32_t(i) + 1, 1), 7);
        }
    }
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.col(), 0);

    show(3);  // code "03": two slots a pitch, shown as "Tax table"
    EXPECT_EQ(ui.calcIndex, 2);
    EXPECT_EQ(grid.text(2, 0), "2");
    // Slots 01 and 05 form the pitch 105, and 100 + 105 = 205; the next pair, 00 and 20, adds 20
    // for $2.25.
    EXPECT_EQ(grid.text(2, 1), "$2.05");
    EXPECT_EQ(grid.text(3, 0), "3");
    EXPECT_EQ(grid.text(3, 1), "$2.25");
    EXPECT_EQ(grid.text(4, 1), "");

    show(1);  // "Prohibited": rate 0, cycle 0, empty grid
    EXPECT_EQ(text(TaxBox::Rate), "0.0000");
    EXPECT_EQ(text(TaxBox::Cycle), "$0.00");
    EXPECT_EQ(grid.text(1, 0), "");
    EXPECT_EQ(grid.text(1, 1), "");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(TaxCardTest, UnchangedTablesCompareEqual)
{
    open();
    for (int t = 1; t <= 4; ++t) {
        show(t);
        EXPECT_EQ(card.IsTaxRecordChanged(), 0) << t;
    }
    show(2);
    // Raises the last amount from $1.15 to $1.16, one cent away from the stored pitch of 10.
    typeCell(3, 1, "116");
    EXPECT_EQ(card.IsTaxRecordChanged(), 1);
    // Showing another table drops the edit above, as show does not store.
    show(1);
    setText(TaxBox::Rate, "5");  // a rate alone is not compared while "Prohibited"
    EXPECT_EQ(card.IsTaxRecordChanged(), 0);
    // The rate typed above is still in its box; the type now differs from the stored one, which is
    // enough for a change.
    calcType("Tax table");
    EXPECT_EQ(card.IsTaxRecordChanged(), 1);
}

TEST_F(TaxCardTest, MoreTablesThanTheRegisterHoldsAreRefused)
{
    boxes.answer(ui::vbOK);
    const std::string six = taxFile() + taxLine(2) + "\r\n" + taxLine(3) + "\r\n";
    // Written by hand and not through open, which expects the load to succeed.
    writeRaw("DATA/mtaxtbl.lnk", six);
    EXPECT_FALSE(LoadTaxCardData());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, GetMessageText(0, 200));
    EXPECT_EQ(boxes.boxes()[0].caption, GetMessageText(1, 10));
    // A refused load must leave the file as it was, the extra tables included.
    EXPECT_EQ(read("DATA/mtaxtbl.lnk"), six);
}

TEST_F(TaxCardTest, DefinitionsWithoutNumAreReported)
{
    const std::string defs = read("Ctrldata1.ini");
    // Ten characters are too few to hold the definitions, so the load stops with a message that
    // names the file.
    writeRaw("Ctrldata1.ini", defs.substr(0, 10));
    boxes.answer(ui::vbOK);
    EXPECT_FALSE(LoadTaxCardData());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, GetMessageText(0, 12) + "\r\n Ctrldata1.ini");
    EXPECT_EQ(boxes.boxes()[0].caption, GetMessageText(1, 11));
}

TEST_F(TaxCardTest, ApplyOneSlotAPitch)
{
    open(taxFile(), 1);
    calcType("Tax table");
    setText(TaxBox::Rate, "5");
    setText(TaxBox::Cycle, "$1.00");
    // The label of row 1 comes first: the later rows count on from it, so row 4 gets 3 + 3 = 6.
    typeCell(1, 0, "3");
    typeCell(1, 1, "1000");
    typeCell(2, 1, "1005");
    typeCell(3, 1, "1014");
    typeCell(4, 1, "1030");
    EXPECT_EQ(grid.text(4, 0), "6");
    ASSERT_TRUE(card.StoreTaxRecord());
    // The pitches 5, 9 and 16 are stored in decimal, not in hex; each fits two digits, so the code
    // is 02 with one slot a pitch. The amount 1000 fills the fifth field.
    EXPECT_EQ(storedLine(1), "00050000,02,000100,0003,001000,001000,05,09,16,FF," + zeros(68));
    // A store may touch the current table and no other.
    for (int t = 2; t <= 4; ++t)
        EXPECT_EQ(storedLine(t), taxLine(t)) << t;
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(TaxCardTest, TwoSlotsAPitchAndResets)
{
    open(taxFile(), 2);
    typeCell(2, 1, "250");
    typeCell(3, 1, "0");
    EXPECT_EQ(grid.text(3, 0), "");
    ASSERT_TRUE(card.StoreTaxRecord());
    // The pitch 250 - 100 = 150 needs more than two digits, so the code becomes 03 and the pitch
    // is split into 01 and 50. The sixth field is that pitch too, and the last slot keeps its 07.
    EXPECT_EQ(storedLine(2), "10015000,03,000100,0003,000100,000150,01,50,FF," + zeros(68) + ",07");

    // Reopened so that the reset starts from the original table 2, not from the one just stored.
    open(taxFile(), 2);
    boxes.answer(ui::vbOK);
    calcType("Prohibited");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Table data is cleared ?");
    EXPECT_EQ(boxes.boxes()[0].caption, "Tax table");
    EXPECT_EQ(boxes.boxes()[0].style, ui::vbOKCancel);
    ASSERT_TRUE(card.StoreTaxRecord());
    // "Prohibited" clears the whole line, the last slot included.
    EXPECT_EQ(storedLine(2), "00000000,00,000000,0000,000000,000000," + zeros(72));

    open(taxFile(), 2);
    calcType("% Tax");
    ASSERT_TRUE(card.StoreTaxRecord());
    // "% Tax" keeps rate, cycle, first label and lower amount and clears the pitches; unlike
    // "Prohibited" it leaves the 07 in the last slot.
    EXPECT_EQ(storedLine(2), "10015000,01,000100,0003,000100,000000," + zeros(71) + ",07");
}

TEST_F(TaxCardTest, CancellingProhibitedGoesBackToTheStoredType)
{
    open(taxFile(), 4);  // stored "% Tax"
    calcType("Tax table");
    boxes.answer(ui::vbCancel);
    calcType("Prohibited");
    // Cancel returns to the type in the stored record, not to "Tax table", which was picked just
    // before but never stored.
    EXPECT_EQ(card.calcTypeCaption(), "% Tax");
    EXPECT_EQ(card.PrevCalcType, "% Tax");
    // Putting the type back moves the list and so fires its Click again; that nested run must not
    // ask a second time.
    EXPECT_EQ(boxes.boxes().size(), 1u);
    boxes.answer(ui::vbCancel);
    calcType("Prohibited");  // asked again: the type shown is not "Prohibited"
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

TEST_F(TaxCardTest, IncompleteTaxTableIsRefusedUntouched)
{
    open(taxFile(), 1);
    calcType("Tax table");
    setText(TaxBox::Rate, "5");
    boxes.answer(ui::vbOK);
    EXPECT_FALSE(card.StoreTaxRecord());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Input Table Data");
    EXPECT_EQ(boxes.boxes()[0].caption, "Table Tax");
    // storedLine writes the memory out first, so this shows that the refusal left the record in
    // memory alone, not just the file.
    EXPECT_EQ(storedLine(1), taxLine(1));
}

// Grid to slots: each case types amounts into column 1 (row 1 the lower
// amount) and checks the stored slots, or that the record stayed as it was.
struct SlotCase {
    const char* name;
    std::vector<double> amounts;     // rows 1..
    const char* code;                // "" when refused
    // Compared from the first slot on, as far as the list goes; later slots are not looked at.
    std::vector<std::string> slots;  // first slots expected
    // 1 where the store succeeds but the grid still shows amounts the slots do not hold.
    std::int32_t changedAfter = 0;   // the change test right after the store
};

TEST_F(TaxCardTest, GridToSlots)
{
    // 73 amounts make 72 pitches of 1, one slot each; 37 amounts make 36 pitches of 150, two slots
    // each. Both fill the 72 slots exactly. 38 amounts would need 74 and are refused.
    std::vector<double> seventyTwo{100}, thirtySix{100}, thirtySeven{100};
    for (int i = 1; i <= 72; ++i)
        seventyTwo.push_back(100 + i);
    for (int i = 1; i <= 36; ++i)
        thirtySix.push_back(100 + 150 * i);
    for (int i = 1; i <= 37 && i < 73; ++i)
        thirtySeven.push_back(100 + 150 * i);
    const std::vector<SlotCase> cases = {
        {"kind 1", {1000, 1005, 1014, 1030}, "02", {"05", "09", "16", "FF", "00"}},
        {"kind 2", {100, 250}, "03", {"01", "50", "FF", "00"}},
        {"exactly 99", {100, 199}, "02", {"99", "FF"}},
        // the slots end at the negative pitch while the grid still shows it
        {"decreasing ends", {100, 110, 105, 130}, "02", {"10", "FF", "00"}, 1},
        {"zero in row 5", {100, 101, 102, 103, 0, 110}, "02", {"01", "01", "01", "FF"}},
        {"pitch 12345", {100, 12445}, "", {}},
        {"37 pairs", thirtySeven, "", {}},
    };
    for (const SlotCase& k : cases) {
        SCOPED_TRACE(k.name);
        open(taxFile(), 2);
        // Clears the amounts and leaves the labels of table 2 in column 0.
        for (std::int32_t r = 1; r < 74; ++r)
            grid.setText(r, 1, "");
        std::int32_t r = 1;
        for (double v : k.amounts) {
            grid.setText(r, 1, v == 0 ? "" : FormatTaxAmount(v));
            ++r;
        }
        // For a refused case the record has to be as it was; the slot checks below do not apply.
        if (std::string(k.code).empty()) {
            boxes.answer(ui::vbOK);
            EXPECT_FALSE(card.StoreTaxRecord());
            EXPECT_EQ(storedLine(2), taxLine(2));
            EXPECT_EQ(boxes.boxes().back().text, "Input Table Data");
            continue;
        }
        ASSERT_TRUE(card.StoreTaxRecord());
        const auto& c = cardData();
        // Field 7 is the first slot, counting from 1, and each slot is one column further on.
        const std::int32_t first = GetFieldColumn(cardData(), "mtaxtbl", 7);
        EXPECT_EQ(c.RecordData.rtrimmed(GetFieldColumn(cardData(), "mtaxtbl", 2), 2), k.code);
        for (std::size_t i = 0; i < k.slots.size(); ++i)
            EXPECT_EQ(c.RecordData.rtrimmed(first + std::int32_t(i), 2), k.slots[i]) << i;
        // The last slot keeps its old 07 with two slots a pitch and is set to 00 with one.
        EXPECT_EQ(c.RecordData.rtrimmed(first + 71, 2), std::string(k.code) == "03" ? "07" : "00");
        EXPECT_EQ(card.IsTaxRecordChanged(), k.changedAfter);
    }

    // Full tables have no end mark and show every pitch again.
    for (const auto* full : {&seventyTwo, &thirtySix}) {
        open(taxFile(), 2);
        std::int32_t r = 1;
        for (double v : *full)
            grid.setText(r++, 1, FormatTaxAmount(v));
        ASSERT_TRUE(card.StoreTaxRecord());
        const std::int32_t first = GetFieldColumn(cardData(), "mtaxtbl", 7);
        for (std::int32_t s = 0; s < 72; ++s)
            EXPECT_NE(cardData().RecordData.rtrimmed(first + s, 2), "FF");
        // Rebuilds the grid from the slots, so the last amount proves that all pitches were read
        // back: 100 + 72 = 172 and 100 + 36 * 150 = 5500.
        show(2);
        EXPECT_EQ(grid.text(std::int32_t(full->size()), 1), FormatTaxAmount(full->back()));
        EXPECT_EQ(card.IsTaxRecordChanged(), 0);
    }
}

TEST_F(TaxCardTest, CompareBySlotValue)
{
    open(taxFile(), 2);
    const std::int32_t first = GetFieldColumn(cardData(), "mtaxtbl", 7);
    // A reference, so the write below changes the record the card compares with.
    auto& c = cardData();
    c.RecordData.set(first, 2, "5");  // "5" equals 5
    EXPECT_EQ(card.CompareGridWithSlots(first), 0);
    grid.setText(4, 1, "$1.20");  // one more pitch than the slots hold before "FF"
    EXPECT_EQ(card.CompareGridWithSlots(first), 1);
}

TEST_F(TaxCardTest, LowerTaxAboveSixteenBits)
{
    open(taxFile(), 1);
    calcType("Tax table");
    setText(TaxBox::Rate, "5");
    setText(TaxBox::Cycle, "$1.00");
    typeCell(1, 0, "1");
    // 50000 is above 32767, the largest signed 16-bit value, and must still reach the file whole
    // as 050000.
    typeCell(1, 1, "50000");
    typeCell(2, 1, "50050");
    ASSERT_TRUE(card.StoreTaxRecord());
    EXPECT_EQ(storedLine(1), "00050000,02,000100,0001,050000,050000,50,FF," + zeros(70));
}

TEST_F(TaxCardTest, CommitCellEdit)
{
    open(taxFile(), 1);
    // Another cell than the ones edited below, to show that a commit puts the current cell back
    // where it was.
    grid.setRow(5);
    grid.setCol(0);
    typeCell(2, 1, "150");  // empty row-1 label: row 1 becomes 1, row 2 gets 2
    EXPECT_EQ(grid.text(1, 0), "1");
    EXPECT_EQ(grid.text(2, 0), "2");
    EXPECT_EQ(grid.text(2, 1), "$1.50");
    EXPECT_EQ(grid.alignment(2, 1), 7);
    EXPECT_EQ(grid.row(), 5);  // the current cell comes back
    EXPECT_EQ(grid.col(), 0);
    typeCell(3, 1, "250");
    typeCell(3, 1, "0");  // zero empties the amount and the label
    EXPECT_EQ(grid.text(3, 1), "");
    EXPECT_EQ(grid.text(3, 0), "");
    typeCell(1, 1, "100");
    typeCell(1, 1, "0");  // in row 1 only the amount
    EXPECT_EQ(grid.text(1, 1), "");
    EXPECT_EQ(grid.text(1, 0), "1");
    // With the decimal point the amount is in currency units; more decimals than the currency has change nothing.
    for (auto [typed, shown] : {std::pair{"1.5", "$1.50"}, std::pair{"2.", "$2.00"}, std::pair{"1.234", "$2.00"}}) {
        typeCell(2, 1, typed);
        EXPECT_EQ(grid.text(2, 1), shown) << typed;
    }
}

TEST_F(TaxCardTest, CellMoves)
{
    open();
    struct Move {
        std::int32_t row, col;
        bool next;
        std::int32_t toRow, toCol;
    };
    // Column 0 takes part in row 1 alone; below it the moves stay in column 1. At the last row,
    // 73, and at the first cell the move goes nowhere.
    for (const Move& m : std::vector<Move>{{1, 0, true, 1, 1},
                                           {1, 1, true, 2, 1},
                                           {5, 1, true, 6, 1},
                                           {73, 1, true, 73, 1},
                                           {1, 0, false, 1, 0},
                                           {1, 1, false, 1, 0},
                                           {5, 1, false, 4, 1}}) {
        grid.setRow(m.row);
        grid.setCol(m.col);
        m.next ? card.MoveToNextCell() : card.MoveToPrevCell();
        EXPECT_EQ(grid.row(), m.toRow) << m.row << "," << m.col << (m.next ? " next" : " prev");
        EXPECT_EQ(grid.col(), m.toCol) << m.row << "," << m.col << (m.next ? " next" : " prev");
    }
}

TEST_F(TaxCardTest, EditorGeometry)
{
    open(taxFile(), 2);
    card.CharHeight = 270;
    card.InitGridEditState(255, 255);
    std::int32_t l, t, h, w;
    // Below the heading row and row 1, each 240 high. Height is returned before width.
    card.GetCellRect(2, 1, l, t, h, w);
    EXPECT_EQ(l, 100 + 15 + 1000);
    EXPECT_EQ(t, 200 + 15 + 240 + 240);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(w, 1920);

    // Rows 1..8 fit above the scroll bar; row 10 needs two rows of scrolling,
    // one per turn.
    grid.setRow(10);
    grid.setCol(1);
    card.BeginCellEdit(false);
    // With row 3 on top, row 10 is the eighth row shown, the last that fits.
    EXPECT_EQ(grid.topRow(), 3);
    EXPECT_TRUE(editor.visible());
    EXPECT_EQ(editor.maxLength, 6);  // five digits and the decimal point
    EXPECT_EQ(editor.rect[3], 295);
    EXPECT_EQ(card.EditRow, 10);
    // The scrolling BeginCellEdit did itself is already taken into account; just a later move of
    // the top row counts as scrolled.
    EXPECT_EQ(card.IsGridScrolled(), 0);

    grid.setTopRow(1);
    EXPECT_EQ(card.IsGridScrolled(), 1);
    grid.setRow(10);
    card.BeginCellEdit(true);  // only when visible: no scroll, no editor
    EXPECT_EQ(grid.topRow(), 1);
    // The editor was still shown from the call before, so this call has to hide it.
    EXPECT_FALSE(editor.visible());

    grid.setRow(3);
    grid.setCol(1);
    card.BeginCellEdit(false);
    // The editor gets plain minor units: $1.15 becomes "115", without sign or point.
    EXPECT_EQ(editor.text(), "115");
    grid.setTopRow(5);  // scrolled past the cell: the timer's realign commits and hides
    editor.text_ = "120";
    card.RealignCellEditor(card.EditRow, card.EditCol);
    EXPECT_EQ(grid.text(3, 1), "$1.20");
    EXPECT_FALSE(editor.visible());
    // The first time in this test that the grid gets the focus: hiding the editor hands it back.
    EXPECT_EQ(grid.focused, 1);
}

}  // namespace
