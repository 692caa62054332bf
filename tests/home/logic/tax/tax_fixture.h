// The tax card over fake controls: the shipped definitions, a TAX data file of
// four tables, "$" with two digits, and the card's data loaded as its window
// loads it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "home/taxcard.h"
#include "kavora/mssage.h"
#include "home/taxfields.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/regional.h"
#include "win_currency.h"

// Runs the tax card without a window: grid, controls and cell editor are in-memory fakes whose
// public fields a test sets and reads directly. The fixture writes the definition files and a
// table file, loads them through LoadTaxCardData and lets ShowTaxRecord fill the fakes; storedLine
// goes the other way, from the card's data to the text in the file. Fixture and card meet in
// kavora::cardData(), whose current table counts from 1 while the list position counts from 0. A
// test calls open before it touches a table, because the constructor loads no tables.
class FakeGrid : public home::TaxGridModel {
public:
    std::int32_t rows() const override { return 74; }
    std::int32_t cols() const override { return 2; }
    std::string text(std::int32_t r, std::int32_t c) const override { return ok(r, c) ? cells[idx(r, c)] : ""; }
    void setText(std::int32_t r, std::int32_t c, std::string_view t) override
    {
        // A write outside the 74 by 2 cells is dropped, and a read there gives an empty string, so
        // a list longer than the grid loses its tail without an error.
        if (ok(r, c))
            cells[idx(r, c)] = std::string(t);
    }
    std::int32_t alignment(std::int32_t r, std::int32_t c) const override { return ok(r, c) ? align[idx(r, c)] : 0; }
    void setAlignment(std::int32_t r, std::int32_t c, std::int32_t code) override
    {
        if (ok(r, c))
            align[idx(r, c)] = code;
    }
    std::int32_t row() const override { return row_; }
    void setRow(std::int32_t r) override { row_ = r; }
    std::int32_t col() const override { return col_; }
    void setCol(std::int32_t c) override { col_ = c; }
    std::int32_t topRow() const override { return top_; }
    // Clamped to 1..maxTop: setTopRow(70) leaves 64. Code that scrolls has to read topRow() back
    // to learn where it landed.
    void setTopRow(std::int32_t r) override { top_ = std::max(1, std::min(r, maxTop)); }
    std::int32_t leftCol() const override { return left_; }
    void setLeftCol(std::int32_t c) override { left_ = c; }
    std::int32_t colWidth(std::int32_t c) const override { return c == 0 ? 1000 : 1920; }
    std::int32_t rowHeight(std::int32_t) const override { return 240; }
    std::int32_t left() const override { return 100; }
    std::int32_t top() const override { return 200; }
    std::int32_t height() const override { return 2430; }
    void setFocus() override { ++focused; }

    // Column 1 of rows 1.. as amounts in minor units (0 leaves the cell empty).
    void amounts(std::initializer_list<double> a)
    {
        // Rows past the end of the list keep what they held, and the label of row 1 is left alone;
        // from row 2 on the label is the row number, even where the amount is empty.
        std::int32_t r = 1;
        for (double v : a) {
            setText(r, 1, v == 0 ? std::string() : home::FormatTaxAmount(v));
            if (r > 1)
                setText(r, 0, std::to_string(r));
            ++r;
        }
    }

    // Two cells a row, 74 rows: idx(73, 1) = 73 * 2 + 1 = 147 is the last element.
    std::array<std::string, 148> cells{};
    std::array<std::int32_t, 148> align{};
    std::int32_t row_ = 1, col_ = 0, top_ = 1, left_ = 0, maxTop = 64, focused = 0;

private:
    static bool ok(std::int32_t r, std::int32_t c) { return r >= 0 && r < 74 && c >= 0 && c < 2; }
    static std::size_t idx(std::int32_t r, std::int32_t c) { return std::size_t(r * 2 + c); }
};

class FakeBox : public kavora::EditBox {
public:
    explicit FakeBox(std::string t = {}) : tag_(std::move(t)) {}
    std::string text() const override { return text_; }
    void setText(std::string_view t) override { text_ = std::string(t); }
    std::string tag() const override { return tag_; }
    void selectAll() override {}
    void setFocus() override { ++focused; }
    std::string text_, tag_;
    int focused = 0, maxLength = -1;
};

class FakeEditor : public home::TaxCellEditor {
public:
    std::string text() const override { return text_; }
    void setText(std::string_view t) override { text_ = std::string(t); }
    bool visible() const override { return visible_; }
    void setVisible(bool on) override { visible_ = on; }
    // Width comes before height here, so rect[1] is the top and rect[3] the height; GetCellRect
    // hands its results back with the height first.
    void place(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) override { rect = {l, t, w, h}; }
    void setMaxLength(std::int32_t n) override { maxLength = n; }
    void focus() override { ++focused; }
    std::string text_;
    bool visible_ = false;
    std::array<std::int32_t, 4> rect{};
    std::int32_t maxLength = -1, focused = 0;
};

class FakeControls : public home::TaxCardControls {
public:
    kavora::EditBox& box(home::TaxBox b) override { return boxes[std::size_t(b)]; }
    void setMaxLength(home::TaxBox b, std::int32_t n) override { boxes[std::size_t(b)].maxLength = n; }
    std::int32_t calcTypeCount() const override { return std::int32_t(calc.size()); }
    std::string calcTypeItem(std::int32_t i) const override { return calc[std::size_t(i)]; }
    void calcTypeAdd(std::string_view c) override { calc.emplace_back(c); }
    void calcTypeRemove(std::int32_t i) override
    {
        // A selection that now lies past the end becomes -1 without a Click: with three items and
        // index 2, one removal leaves two items and no selection.
        calc.erase(calc.begin() + i);
        if (calcIndex >= std::int32_t(calc.size()))
            calcIndex = -1;
    }
    std::int32_t calcTypeIndex() const override { return calcIndex; }
    // Like the window's combo: a Click on every change of position.
    void setCalcTypeIndex(std::int32_t i) override
    {
        if (i == calcIndex)
            return;
        // The index changes before the handler runs, so the handler sees the new type. A handler
        // that sets the index again re-enters this method.
        calcIndex = i;
        if (onCalcClick)
            onCalcClick();
    }
    std::string calcTypeTag() const override { return "Calc Type"; }
    void tableNoAdd(std::string_view t) override { tables.emplace_back(t); }
    std::int32_t tableNoCount() const override { return std::int32_t(tables.size()); }
    std::int32_t tableNoIndex() const override { return tableIndex; }
    void setTableNoIndex(std::int32_t i) override { tableIndex = i; }
    void sendTab() override { ++tabs; }

    std::array<FakeBox, 4> boxes{FakeBox("Rate"), FakeBox("Cycle"), FakeBox("Break Point"), FakeBox("Rate")};
    std::vector<std::string> calc, tables;
    std::int32_t calcIndex = -1, tableIndex = -1, tabs = 0;
    std::function<void()> onCalcClick;
};

inline std::string zeros(int n)
{
    // Joins n slots without a leading or trailing comma, so zeros(3) is "00,00,00"; callers add
    // the comma that links it to its neighbours.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += i == 0 ? "00" : ",00";
    return s;
}

// The four tables of the tax card's fixture file.
inline std::string taxLine(int table)
{
    // Six fields, then 72 two-character slots. In table 2 that is 05, 10, FF, 68 zeros and a last
    // slot 07, which lets tests see whether a store touches the far end of the slots.
    switch (table) {
    case 1: return "00000000,00,000000,0000,000000,000000," + zeros(72);
    case 2: return "10015000,02,000100,0003,000100,000000,05,10,FF," + zeros(68) + ",07";
    case 3: return "00062500,03,001600,0001,000100,000000,01,05,00,20,FF," + zeros(67);
    default: return "00050000,01,000000,0000,000100,000000," + zeros(72);
    }
}
inline std::string taxFile()
{
    // The last line ends in CR LF as well; storedLine counts and cuts lines by that pair.
    return taxLine(1) + "\r\n" + taxLine(2) + "\r\n" + taxLine(3) + "\r\n" + taxLine(4) + "\r\n";
}

class TaxFixture : public CardFixture {
protected:
    TaxFixture() : card(grid, ui, editor)
    {
        for (const char* f : {"Ctrldata1.ini", "DispPgm1.ini", "BitTbl.ini", "Mes_Text.ini", "PGM_Text1.ini"})
            writeRaw(f, shipped(f));
        EXPECT_TRUE(kvtest::useDollarCurrency());
        // Two decimals: a typed "1.5" means 150 minor units, and 150 is shown as "$1.50".
        kavora::globals().CurrencyDivisor = 100;
        kavora::globals().WorkDir = winPath("DATA\\");
        kavora::globals().CurrentCardName = "TAX Table";
        // Tests that write ui.calcIndex directly bypass this handler; setCalcTypeIndex runs it.
        ui.onCalcClick = [this] { card.CalcTypeClick(); };
    }
    static std::string shipped(const std::string& name)
    {
        // Falls back to the working directory when KV_SOURCE_DIR is not set. A file that can't be
        // read comes back as an empty string, not as a failure here.
        const char* src = std::getenv("KV_SOURCE_DIR");
        auto b = plat::readFile(std::string(src ? src : ".") + "/data/" + name);
        return b ? *b : std::string();
    }
    // Loads the card with `file` as its data and shows table `table`.
    void open(const std::string& file = taxFile(), int table = 1)
    {
        writeRaw("DATA/mtaxtbl.lnk", file);
        // ASSERT leaves just this helper, not the calling test, which goes on with no table shown.
        ASSERT_TRUE(home::LoadTaxCardData());
        card.FillTableNoList();
        show(table);
    }
    void show(int table)
    {
        // Emptied directly, so no Click runs and no question can come up; ShowTaxRecord fills the
        // list again. Edits on the card are dropped, not stored.
        ui.calc.clear();
        ui.calcIndex = -1;
        kavora::cardData().CurrentRecordIndex = table;
        ui.tableIndex = table - 1;
        card.ShowTaxRecord();
    }
    std::string text(home::TaxBox b) { return ui.boxes[std::size_t(b)].text_; }
    void setText(home::TaxBox b, const std::string& t) { ui.boxes[std::size_t(b)].text_ = t; }
    void calcType(const std::string& caption)
    {
        // Selects through setCalcTypeIndex, so the card's Click handler runs as for a user.
        // Nothing happens when the caption is missing or already selected.
        for (std::size_t i = 0; i < ui.calc.size(); ++i)
            if (ui.calc[i] == caption)
                ui.setCalcTypeIndex(std::int32_t(i));
    }
    // Types `value` into the cell editor over (row, col) and commits it.
    void typeCell(std::int32_t row, std::int32_t col, const std::string& value)
    {
        // Commits to the cell given, not to the grid's current one, and without BeginCellEdit, so
        // the editor need not be shown.
        editor.text_ = value;
        card.CommitCellEdit(row, col);
    }
    // The stored line of a table as the file writes it.
    std::string storedLine(int table)
    {
        // Writes the data in memory to the file first, so the line shows what the card holds now.
        kavora::StoreCardData(kavora::cardData());
        const std::string f = read("DATA/mtaxtbl.lnk");
        std::size_t at = 0;
        // Steps over table - 1 line ends of two characters each; the table must exist in the file.
        for (int i = 1; i < table; ++i)
            at = f.find("\r\n", at) + 2;
        return f.substr(at, f.find("\r\n", at) - at);
    }

    // Declared before the card, which is built from them: members are constructed in this order
    // and destroyed in reverse.
    FakeGrid grid;
    FakeControls ui;
    FakeEditor editor;
    home::TaxCard card;
};
