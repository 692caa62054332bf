// Tax table adjustment: the periodic run, its refusals and their messages.
#include "tax_fixture.h"

using namespace kavora;
using namespace home;

namespace {

// Drives AdjustTaxTable with a rate, a calculation type and amounts in column 1, then checks the
// one message it shows and what it did to the grid and the Cycle box. Each run starts from table
// 2, a "Tax table", with the rows below the heading emptied. The expected text is looked up by key
// in Mes_Text.ini, so a case names a key and not the wording. An answer has to be queued before
// the run, since the message asks for one.
class TaxAdjust : public TaxFixture {
protected:
    void SetUp() override
    {
        open(taxFile(), 2);
        for (std::int32_t r = 1; r < 74; ++r)
            for (std::int32_t c = 0; c < 2; ++c)
                grid.setText(r, c, "");
    }
    // Runs the adjustment; the box's key, style, and whether anything changed.
    std::string adjust(int& style, bool& changed)
    {
        // Copies taken before the run; labels count as cells, so clearing a label alone is also a
        // change. The top row is not compared.
        const auto cells = grid.cells;
        const std::string cycle = text(TaxBox::Cycle);
        boxes.answer(ui::vbOK);
        card.AdjustTaxTable();
        // Boxes pile up over the cases of one test, so the newest is the one to look at.
        const auto& b = boxes.boxes().back();
        EXPECT_EQ(b.caption, "TAX-table adjustment");
        style = b.style;
        changed = cells != grid.cells || cycle != text(TaxBox::Cycle);
        return b.text;
    }
};

struct AdjustCase {
    const char* name;
    const char* calc;
    const char* rate;
    std::vector<double> amounts;
    const char* key;  // Mes_Text [TaxTable]
    bool changes;
};

TEST_F(TaxAdjust, Cases)
{
    // 6.0625 is 6 1/16 percent: a full cycle is $16.00, with 1600 * 0.060625 = 97 cents of tax.
    // The first list ends at 100 + 50 * 19 = 1050. The second has 90 amounts, but the grid keeps
    // 73, up to 3700.
    std::vector<double> sixteenthsShort{100}, sixteenthsFew{100};
    for (int i = 1; i < 20; ++i)
        sixteenthsShort.push_back(100 + 50 * i);  // last amount below 1600
    for (int i = 1; i < 90; ++i)
        sixteenthsFew.push_back(100 + 50 * i);  // above 1600 but fewer than 97 rows
    const std::vector<AdjustCase> cases = {
        {"run found", "Tax table", "1", {50, 150, 250, 350}, "Table-ok", true},
        {"already adjusted", "Tax table", "1", {50, 150}, "Already-adj", true},
        {"run too short", "Tax table", "1", {50, 140, 240}, "Table-ng", false},
        {"decreasing", "Tax table", "1", {100, 90}, "Amount-ng", false},
        {"1/16 short", "Tax table", "6.0625", sixteenthsShort, "Table-ng", false},
        {"1/16 few rows", "Tax table", "6.0625", sixteenthsFew, "Table-ng", false},
        {"not a sixteenth", "Tax table", "6.1", {50, 150}, "Rate-ng", false},
        {"1/32", "Tax table", "6.03125", {50, 150}, "Rate-ng", false},
        {"zero", "Tax table", "0", {50, 150}, "Rate-ng", false},
        {"empty", "Tax table", "", {50, 150}, "Rate-ng", false},
        {"negative", "Tax table", "-2", {50, 150}, "Rate-ng", false},
        {"percent", "% Tax", "1", {50, 150}, "Calc-ng", false},
        {"prohibited", "Prohibited", "1", {50, 150}, "Calc-ng", false},
    };
    for (const AdjustCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Reopens the table so that no case sees the cells or boxes an earlier one left.
        SetUp();
        // Set directly to avoid CalcTypeClick, which would ask about clearing the data for
        // "Prohibited".
        ui.calcIndex = -1;
        for (std::size_t i = 0; i < ui.calc.size(); ++i)
            if (ui.calc[i] == k.calc)
                ui.calcIndex = std::int32_t(i);
        setText(TaxBox::Rate, k.rate);
        setText(TaxBox::Cycle, "$0.00");
        grid.amounts({});
        std::int32_t r = 1;
        for (double v : k.amounts) {
            grid.setText(r, 1, FormatTaxAmount(v));
            grid.setText(r, 0, std::to_string(r));
            ++r;
        }
        int style = 0;
        bool changed = false;
        const std::string said = adjust(style, changed);
        EXPECT_EQ(said, readIni(mesTextPath(), "TaxTable", k.key, kIniBufLong));
        const bool info = std::string(k.key) == "Table-ok" || std::string(k.key) == "Already-adj";
        // The MsgBox icon styles: 64 is information, 48 exclamation.
        EXPECT_EQ(style, info ? 64 : 48);
        EXPECT_EQ(changed, k.changes);
    }
}

TEST_F(TaxAdjust, TrimsAfterTheFirstCycle)
{
    setText(TaxBox::Rate, "1");
    // The pitches are all 100, one cent of tax per dollar at 1 percent. One pitch is a full cycle,
    // so rows 1 and 2 stay and Cycle becomes 150 - 50 = $1.00.
    grid.amounts({50, 150, 250, 350});
    boxes.answer(ui::vbOK);
    card.AdjustTaxTable();
    EXPECT_EQ(grid.text(2, 1), "$1.50");
    EXPECT_EQ(grid.text(3, 1), "");
    EXPECT_EQ(grid.text(3, 0), "");
    EXPECT_EQ(grid.text(4, 1), "");
    EXPECT_EQ(text(TaxBox::Cycle), "$1.00");
    EXPECT_EQ(grid.topRow(), 1);
    EXPECT_EQ(boxes.boxes().back().text, "The table was cut after its first full cycle.");

    grid.amounts({100, 90});
    grid.setTopRow(5);
    boxes.answer(ui::vbOK);
    card.AdjustTaxTable();
    EXPECT_EQ(grid.topRow(), 1);  // the offending row right under the one above it
}

TEST_F(TaxAdjust, MissingTextShowsNull)
{
    // Replaced after the load and without the key this run needs: 50 and 150 at 1 percent get a
    // "Table" or "Already" message, not "Rate-ng".
    write("Mes_Text.ini", "[TaxTable]\nRate-ng=R\n");
    setText(TaxBox::Rate, "1");
    grid.amounts({50, 150});
    boxes.answer(ui::vbOK);
    card.AdjustTaxTable();
    EXPECT_EQ(boxes.boxes().back().text, "NULL");
}

}  // namespace
