// The card, grid and tax-table printouts against the recording printer:
// positions in twips, fonts, pages and documents.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kavora/print.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "print/recording.h"

namespace {

using kavora::PrintControl;
using Kind = PrintControl::Kind;
using ui::print::RecordingPrinter;

// A grid held in memory. The column count comes from widths and the row count from cells, so a
// test has to keep the two in step. text() reads the cell at the current row and column, and
// throws when that position lies outside cells.
class FakeGrid : public kavora::PrintGrid {
public:
    std::vector<std::vector<std::string>> cells;  // [row][col]
    std::vector<int> widths;
    int r = 1, c = 1, hl = 1;
    int cols() const override { return int(widths.size()); }
    int rows() const override { return int(cells.size()); }
    int row() const override { return r; }
    int col() const override { return c; }
    void setRow(int v) override { r = v; }
    void setCol(int v) override { c = v; }
    std::string text() const override { return cells.at(std::size_t(r)).at(std::size_t(c)); }
    int colWidth(int i) const override { return widths.at(std::size_t(i)); }
    int highLight() const override { return hl; }
    void setHighLight(int m) override { hl = m; }
};

// A window made of plain fields. controls() and control() read list, while dlCombo() reads dl, so
// a drop-down list must be put in both to be found both ways. The pointers in grids are borrowed:
// the grids must outlive the window.
class FakeWindow : public kavora::PrintableWindow {
public:
    std::string cap = "Group";
    double h = 3000;
    std::vector<PrintControl> list;
    std::vector<PrintControl> dl;
    double cmd1 = 6000;
    double widthA = 110;
    std::map<std::string, FakeGrid*> grids;
    std::string caption() const override { return cap; }
    double height() const override { return h; }
    std::vector<PrintControl> controls() const override { return list; }
    std::optional<PrintControl> control(std::string_view name) const override
    {
        for (const auto& c : list)
            if (c.name == name)
                return c;
        return std::nullopt;
    }
    std::optional<PrintControl> dlCombo(int i) const override
    {
        // An index outside dl, -1 included, gives no list; that is how a card without a drop-down
        // list is made up.
        if (i < 0 || i >= int(dl.size()))
            return std::nullopt;
        return dl[std::size_t(i)];
    }
    double command1Left() const override { return cmd1; }
    double textWidthA() const override { return widthA; }
    kavora::PrintGrid* grid(std::string_view name) override
    {
        auto it = grids.find(std::string(name));
        return it == grids.end() ? nullptr : it->second;
    }
};

PrintControl ctl(Kind k, const char* name, const char* tag, double l, double t, double w, double h, const char* text)
{
    PrintControl c;
    c.kind = k;
    c.name = name;
    c.tag = tag;
    c.left = l;
    c.top = t;
    c.width = w;
    c.height = h;
    c.text = text;
    return c;
}

// Offers its own recording printer as the one installed and current printer. select() accepts
// whatever name it gets and changes nothing.
struct Service : ui::print::PrinterService {
    RecordingPrinter p;
    std::vector<std::string> installedPrinters() override { return {p.name}; }
    ui::print::Printer& current() override { return p; }
    bool select(const std::string&) override { return true; }
};

class Print : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::print::setPrinterService(&service);
        kavora::resetProcessState();  // print font Arial 9 bold, card font 8
        kavora::appState().FirstListComboIndex = 0;
    }
    // The service is a member of the fixture, so the global pointer to it is cleared before the
    // fixture is destroyed.
    void TearDown() override { ui::print::setPrinterService(nullptr); }
    RecordingPrinter& rec() { return service.p; }
    // A card as a test window: title, the first drop-down list, a label and a box.
    FakeWindow card()
    {
        FakeWindow w;
        // Of these only the title, the Start label and the 0800 box print. Text2 stands at 6000,
        // the same as command1Left(). Command9 lies below the list and left of that column and is
        // still left out, which shows that position alone does not qualify a button.
        w.list = {ctl(Kind::Label, "Title", "Title", 240, 0, 3000, 300, "Group  "),
                  ctl(Kind::List, "DLCombo", "Grp", 1200, 1200, 2000, 345, "1 Food"),
                  ctl(Kind::Label, "Label1", "Start", 240, 1800, 900, 255, "Start"),
                  ctl(Kind::Text, "Text1", "Start", 1200, 1800, 900, 285, "0800"),
                  ctl(Kind::Text, "Text2", "Far", 6000, 1800, 900, 285, "far"),
                  ctl(Kind::Button, "Command1", "Apply", 6000, 200, 900, 375, "Apply"),
                  ctl(Kind::Button, "Command9", "Btn", 240, 2400, 900, 375, "Button")};
        w.list[0].bold = true;
        // A copy: later changes to list do not reach the drop-down list that dlCombo() returns.
        w.dl = {w.list[1]};
        return w;
    }
    Service service;
};

// Rounding comes before the range check. So 32767.4 becomes 32767 and fits, while 32767.5 goes to
// the even 32768 and throws; at the other end -32768.5 goes to the even -32768 and is still
// accepted.
TEST(Int16, RoundsHalvesToEvenAndOverflows)
{
    EXPECT_EQ(kavora::int16(13.5), 14);
    EXPECT_EQ(kavora::int16(12.5), 12);
    EXPECT_EQ(kavora::int16(-698.625), -699);
    EXPECT_EQ(kavora::int16(148.5), 148);
    EXPECT_EQ(kavora::int16(32767.4), 32767);
    EXPECT_EQ(kavora::int16(-32768.5), -32768);
    EXPECT_THROW(kavora::int16(32767.5), kavora::PrintOverflow);
    EXPECT_THROW(kavora::int16(-32769), kavora::PrintOverflow);
}

TEST_F(Print, CardLayout)
{
    FakeWindow w = card();
    // A half size is set on purpose: the card puts the printer's font back afterwards, but through
    // a 16-bit number, so 13.5 returns as 14.
    rec().setFontSize(13.5);
    kavora::PrintCardPage(w, w.list[0]);
    const auto t = rec().texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].text, "Group");
    // Positions are scaled by 1.35 on paper: 240 becomes 324 here, and the box at 1200 becomes
    // 1620. The title also loses its trailing blanks.
    EXPECT_EQ(t[0].x, 324);
    EXPECT_EQ(t[0].y, 0);
    EXPECT_EQ(t[0].size, 13.5);
    EXPECT_TRUE(t[0].underline && t[0].bold);
    EXPECT_EQ(t[1].text, "Start");
    EXPECT_EQ(t[1].x, 324);
    // 1800 x 1.35 is 2430, and 1731 fits that less 698.625, which is one and a half times the
    // list's height of 345, scaled by 1.35.
    EXPECT_EQ(t[1].y, 1731);
    EXPECT_TRUE(t[1].bold);
    EXPECT_FALSE(t[1].underline);
    EXPECT_EQ(t[1].size, 9);
    EXPECT_EQ(t[2].text, "0800");
    EXPECT_EQ(t[2].x, 1620);
    EXPECT_EQ(t[2].y, 1731);
    // The bottom of the lowest printed control: 1731 plus the box height 285 x 1.35 = 384.75 gives
    // 2115.75, rounded to 2116. The next card of a run starts from this value.
    EXPECT_EQ(kavora::printState().PrintLineTop, 2116);
    // Outside a run the card's document ends with it.
    EXPECT_EQ(rec().documentsEnded(), 1);
    // The font as before, but its size as a 16-bit number.
    EXPECT_EQ(rec().fontSize(), 14);
    EXPECT_FALSE(rec().fontUnderline());

    // A label prints bold whatever the print font says; a box follows it.
    kavora::globals().PrintFontBold = false;
    // Back to the top of the page; otherwise the second printing would start below the first card.
    kavora::printState().PrintLineTop = 0;
    rec().clear();
    kavora::PrintCardPage(w, w.list[0]);
    EXPECT_TRUE(rec().texts()[1].bold);
    EXPECT_FALSE(rec().texts()[2].bold);
}

TEST_F(Print, WithoutAPrinterServiceACardFailsAsAPrinterError)
{
    ui::print::setPrinterService(nullptr);
    FakeWindow w = card();
    // A developer's build stops at once; a user's build offers no printer,
    // and the card fails the way a printer that cannot be used does.
    EXPECT_DEBUG_DEATH(
        {
            EXPECT_TRUE(ui::print::printers().installedPrinters().empty());
            EXPECT_THROW(kavora::PrintCardPage(w, w.list[0]), ui::print::PrinterError);
            EXPECT_NO_THROW(kavora::EndPrintDocument());
        },
        "no printer service is installed");
    // The fixture's own printer must stay untouched. In a debug build the block above runs in a
    // child process, and in a release build it runs here but with no service installed.
    EXPECT_TRUE(rec().log().empty());
}

TEST_F(Print, WhichControlsQualify)
{
    struct Case {
        double left, top;
        bool printed;
    } cases[] = {
        {240, 1200, false},   // level with the first list
        {240, 1201, true},    // one twip lower
        {6000, 1800, false},  // at the button column
        {5999, 1800, true},   // one twip left of it
    };
    // Both limits are strict: a control must be lower than the first list's top of 1200 and left
    // of the button column at 6000. The count of 2 is the title plus the control.
    for (const Case& c : cases) {
        FakeWindow w = card();
        // dl still holds its copy of the list, so the limit at 1200 stays the same although the
        // controls are replaced.
        w.list = {w.list[0], w.list[1], ctl(Kind::Text, "Text1", "T", c.left, c.top, 900, 285, "v")};
        rec().clear();
        kavora::printState().PrintLineTop = 0;
        kavora::PrintCardPage(w, w.list[0]);
        EXPECT_EQ(rec().texts().size(), c.printed ? 2u : 1u) << c.left << "," << c.top;
    }
    // Untagged controls and Line1 are not printed; a card without a
    // drop-down list prints its title alone.
    FakeWindow w = card();
    // With the label untagged and the box tagged Line1, the controls still left are Text2 at the
    // button column and the buttons, so the title stands alone.
    w.list[2].tag = "";
    w.list[3].tag = "Line1";
    rec().clear();
    kavora::PrintCardPage(w, w.list[0]);
    EXPECT_EQ(rec().texts().size(), 1u);
    kavora::appState().FirstListComboIndex = -1;
    rec().clear();
    EXPECT_NO_THROW(kavora::PrintCardPage(w, w.list[0]));
    EXPECT_EQ(rec().texts().size(), 1u);
}

TEST_F(Print, CardsOfARunStackAndFit)
{
    kavora::appState().PrintRunActive = 1;
    kavora::appState().PrintRunCardActive = 1;
    int focus = 0, events = 0;
    kavora::services().printHooks.focusCancel = [&] { ++focus; };
    kavora::services().printHooks.processEvents = [&] { ++events; };
    FakeWindow w = card();
    // The page is 15120 twips high. From 8370 the card ends at 8370 + 6750 = 15120 and just fits;
    // from 8371 it would end one twip too low, so the open document is ended and the card starts
    // at 0 in a new one.
    w.h = 5000;  // 6750 on paper
    for (auto [top, newDocument] : {std::pair{8370, false}, std::pair{8371, true}}) {
        rec().clear();
        // Gives the run an open document, so that t[0] is the earlier card and t[1] the title of
        // the card under test.
        rec().printText("first card");  // the document the run has open
        kavora::printState().PrintLineTop = top;
        kavora::PrintCardPage(w, w.list[0]);
        const auto t = rec().texts();
        EXPECT_EQ(t[1].document == t[0].document, !newDocument) << top;
        EXPECT_EQ(t[1].y, newDocument ? 0 : top) << top;
        EXPECT_EQ(rec().documentsEnded(), newDocument ? 1 : 0) << top;
    }
    EXPECT_GT(focus, 0);
    // Two cards with a label and a box each; the title does not count.
    EXPECT_EQ(events, 4);  // once per printed control
    // The hooks refer to the local counters, so they are removed from the global services before
    // those go out of scope.
    kavora::services().printHooks = kavora::PrintHooks{};
    // An "Item" card prints nothing in a run.
    w.cap = "PLU Item";
    rec().clear();
    kavora::PrintCardPage(w, w.list[0]);
    EXPECT_TRUE(rec().log().empty());
    // Cancelled while printing: the card is finished and its document ended.
    w.cap = "Group";
    // The flags are cleared in the middle of the card, while its first control is being printed.
    // All three texts must still come out, and the card then ends its document as it does outside
    // a run.
    kavora::services().printHooks.processEvents = [] { kavora::ClearPrintFlags(); };
    kavora::printState().PrintLineTop = 0;
    kavora::PrintCardPage(w, w.list[0]);
    EXPECT_EQ(rec().texts().size(), 3u);
    EXPECT_EQ(rec().log().back().op, "endDoc");
    kavora::services().printHooks = kavora::PrintHooks{};
}

// Gives every text the same measured size, so that the expected columns and page breaks do not
// depend on real fonts.
class GridPrint : public Print {
protected:
    void SetUp() override
    {
        Print::SetUp();
        rec().widthOf = [](const RecordingPrinter&, std::string_view) { return 100.0; };
        rec().heightOf = [](const RecordingPrinter&, std::string_view) { return 200.0; };
    }
    // Each cell names its own place, such as r39c0, so a test can tell from the text alone which
    // row and column reached the page.
    FakeGrid makeGrid(int cols, int rows, int width = 1500)
    {
        FakeGrid g;
        g.widths.assign(std::size_t(cols), width);
        for (int r = 0; r < rows; ++r) {
            std::vector<std::string> line;
            for (int c = 0; c < cols; ++c)
                line.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
            g.cells.push_back(line);
        }
        // A position other than the default of 1 and 1, so a test can see that printing puts it
        // back.
        g.r = 5;
        g.c = 2;
        return g;
    }
    // Per page: the rows printed in column 1.. (by their first cell).
    std::vector<std::vector<std::string>> pages()
    {
        // A new page begins whenever the document or the page number changes from one text to the
        // next. Pages without text do not show up, and the order is the order of printing.
        std::vector<std::vector<std::string>> out;
        int doc = -1, page = -1;
        for (const auto& e : rec().texts()) {
            if (e.document != doc || e.page != page) {
                out.emplace_back();
                doc = e.document;
                page = e.page;
            }
            out.back().push_back(e.text);
        }
        return out;
    }
    // The base class is complete by the time this runs, so its card() can be called here.
    FakeWindow w = card();
};

TEST_F(GridPrint, ColumnsPagesAndSections)
{
    // The layout works in characters of 120 twips and lines of 240. A column 1500 twips wide takes
    // 12 characters, which gives starts at 5, 17 and 29 and a right end at 41 for the rule.
    FakeGrid g = makeGrid(3, 101);  // the header and 100 rows
    kavora::PrintGridPage(w, w.list[0], g);
    const auto t = rec().texts();
    // title on line 4, header on line 7, columns at 5, 17 and 29 characters
    EXPECT_EQ(t[0].text, "Group");
    EXPECT_EQ(t[0].x, 5 * 120);
    EXPECT_EQ(t[0].y, 4 * 240);
    EXPECT_EQ(t[0].size, 13.5);
    EXPECT_EQ(t[1].text, "r0c0");
    EXPECT_EQ(t[1].y, 7 * 240);
    EXPECT_EQ(t[1].x, 5 * 120);
    EXPECT_EQ(t[2].x, 17 * 120);
    EXPECT_EQ(t[3].x, 29 * 120);
    EXPECT_EQ(t[4].text, "r1c0");
    EXPECT_EQ(t[4].y, 8 * 240);
    std::vector<RecordingPrinter::Entry> lines;
    for (const auto& e : rec().log())
        if (e.op == "line")
            lines.push_back(e);
    ASSERT_EQ(lines.size(), 3u);  // one rule a page
    EXPECT_EQ(lines[0].x, 5 * 120);
    EXPECT_EQ(lines[0].x2, 41 * 120);
    EXPECT_EQ(lines[0].y, 8 * 240);
    const auto p = pages();
    // 100 data rows at 38 a page make pages of 38, 38 and 24. On each page index 0 is the title
    // and 1 to 3 are the header cells, so the first data cell is at index 4.
    ASSERT_EQ(p.size(), 3u);
    // title + header (3) + rows: 1-38, 39-76, 77-100
    EXPECT_EQ(p[0].size(), 1 + 3 + 38 * 3u);
    EXPECT_EQ(p[1][4], "r39c0");
    EXPECT_EQ(p[1].size(), 1 + 3 + 38 * 3u);
    EXPECT_EQ(p[2][4], "r77c0");
    EXPECT_EQ(p[2].back(), "r100c2");
    EXPECT_EQ(rec().documentsEnded(), 1);
    // Printing moves the grid's row and column to read the cells; the caller must get back the
    // position, highlight mode and scale mode it had.
    EXPECT_EQ(g.r, 5);
    EXPECT_EQ(g.c, 2);
    EXPECT_EQ(g.hl, 1);
    EXPECT_EQ(rec().scaleMode(), ui::print::ScaleMode::Twips);
}

TEST_F(GridPrint, SectionsRepeatTheFirstColumn)
{
    // Columns that do not fit across go into further sections, each led by column 0 again. With 20
    // columns there are two sections of three pages each, 6 in all.
    struct Case {
        const char* what;
        FakeGrid g;
        std::vector<std::vector<int>> sections;  // columns of the header row, per page
        int pageCount;
    } cases[] = {
        {"20 columns",
         makeGrid(20, 101),
         {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0, 13, 14, 15, 16, 17, 18, 19}},
         6},
        {"a first column wider than the page", makeGrid(3, 3), {{0, 1}, {0, 2}}, 2},
        {"a column of width 0", makeGrid(3, 3, 0), {{0, 1, 2}}, 1},
    };
    // Wider than the page by itself, yet each section still takes one further column, so the
    // printing moves forward and comes to an end.
    cases[1].g.widths[0] = 20000;
    // The cases are not const because printing moves the position inside each grid.
    for (auto& c : cases) {
        rec().clear();
        kavora::PrintGridPage(w, w.list[0], c.g);
        const auto p = pages();
        EXPECT_EQ(int(p.size()), c.pageCount) << c.what;
        std::vector<std::vector<int>> heads;
        for (const auto& page : p) {
            // Index 0 is the title, so the header starts at index 1. Its cells are read until the
            // first one that is not from row 0, and the digits after r0c give the column.
            if (page.size() > 1 && page[1] == "r0c0") {
                std::vector<int> cols;
                for (std::size_t i = 1; i < page.size() && page[i].rfind("r0c", 0) == 0; ++i)
                    cols.push_back(std::stoi(page[i].substr(3)));
                // The pages of one section follow each other with the same header, so a repeated
                // header is recorded once. Pages that alternated between sections would give a
                // longer list and fail.
                if (heads.empty() || heads.back() != cols)
                    heads.push_back(cols);
            }
        }
        EXPECT_EQ(heads, c.sections) << c.what;
    }
    // A column of width 0 still takes one character's room.
    EXPECT_EQ(rec().texts()[2].x, (5 + 1) * 120);
}

TEST_F(GridPrint, ShortPagesStillTakeARow)
{
    rec().pageHeightTwips = 4000;  // no room for a data row
    FakeGrid g = makeGrid(2, 4);
    kavora::PrintGridPage(w, w.list[0], g);
    const auto p = pages();
    // Three data rows with one to a page. Each page holds the title, two header cells and two data
    // cells; a count of zero rows a page would never get to the end.
    ASSERT_EQ(p.size(), 3u);
    for (std::size_t i = 0; i < p.size(); ++i)
        EXPECT_EQ(p[i].size(), 1 + 2 + 2u) << i;
    // The header alone: one page, no break after the last row.
    rec().clear();
    rec().pageHeightTwips = 15120;
    FakeGrid h = makeGrid(2, 1);
    kavora::PrintGridPage(w, w.list[0], h);
    EXPECT_EQ(pages().size(), 1u);
    // The same 38 rows a page that the 100-row grid shows above.
    EXPECT_EQ(kavora::GridRowsPerPage(15120, 7, 270), 38);
}

class TaxPrint : public Print {
protected:
    // Builds the tax window. Several labels have a top of 9999, a position that must not matter,
    // since the labels from the third on are placed under the one before. The drop-down list is
    // 345 high, and that height is taken off the label positions.
    void SetUp() override
    {
        Print::SetUp();
        f.cap = "Tax Table";
        f.h = 7000;
        auto lab = [](const char* n, double l, double t, double w, const char* text) {
            PrintControl c = ctl(Kind::Label, n, n, l, t, w, 225, text);
            c.bold = true;
            return c;
        };
        f.list = {ctl(Kind::Label, "Title", "Title", 240, 0, 3000, 300, "Tax Table"),
                  lab("TableLabel", 240, 1440, 1000, "Table No.:"),
                  lab("RateLabel", 240, 1920, 600, "Rate:"),
                  lab("CalcTypeLabel2", 240, 2400, 1200, "Calc Type:"),
                  lab("CycleLabel2", 240, 9999, 700, "Cycle:"),
                  lab("InitialTaxLabel", 240, 9999, 1100, "Initial Tax:"),
                  lab("LowerTaxLabel", 240, 9999, 1050, "Lower Tax:"),
                  lab("Amount", 240, 9999, 900, "Amount:"),
                  ctl(Kind::Text, "TableNo", "TableNo", 1800, 1440, 600, 285, "1"),
                  ctl(Kind::Text, "TaxRate", "TaxRate", 1800, 1920, 600, 285, "7.2500"),
                  ctl(Kind::Text, "CalcType", "CalcType", 1800, 2400, 600, 285, "Tax table"),
                  ctl(Kind::Text, "TaxCycle", "TaxCycle", 1800, 2880, 600, 285, "$4.00")};
        f.list[0].bold = true;
        f.list[0].italic = true;
        f.dl = {ctl(Kind::List, "DLCombo", "x", 1200, 960, 2000, 345, "")};
        grid.widths = {1000, 1000};
        // 80 rows, more than will be printed, with the amounts in the second column from row 2 on.
        // Row 1 holds the two values that come before the amounts.
        grid.cells.assign(80, {"", ""});
        grid.cells[1] = {"1", "$0.07"};
        for (int r = 2; r < 80; ++r)
            grid.cells[std::size_t(r)][1] = "$" + std::to_string(r);
        // Points at the fixture's own grid, so a test can change cells afterwards and the window
        // sees it.
        f.grids["TaxGrid1"] = &grid;
    }
    FakeWindow f;
    FakeGrid grid;
};

TEST_F(TaxPrint, LabelsStackAndValuesFollow)
{
    // Only the exact text 0 ends the amounts: 00 in row 5 is printed like any other value, while
    // the 0 in row 9 is not printed and stops the list.
    grid.cells[5][1] = "00";  // no end
    grid.cells[9][1] = "0";   // the end
    kavora::PrintTaxTable(f, f.list[0]);
    kavora::PrintTaxTableValues(f);
    const auto t = rec().texts();
    const double s = 1.35f;
    EXPECT_EQ(t[0].text, "Tax Table");
    EXPECT_EQ(t[0].x, 324);
    EXPECT_TRUE(t[0].bold && t[0].italic && t[0].underline);
    EXPECT_EQ(t[0].size, 13.5);
    const double y0 = -345;  // the list's height, unscaled
    // The first two tops are 1440 x 1.35 - 345 = 1599 and 1680 x 1.35 - 345 = 1923. Each later
    // label is 225 x 1.35 = 303.75 lower, which puts the seventh, Amount, at 3441.75.
    std::vector<double> tops = {float(1440 * s + y0), float((1920 - 240) * s + y0)};
    for (int k = 2; k < 7; ++k)
        tops.push_back(float(tops.back() + 225 * s));
    for (int k = 0; k < 7; ++k) {
        EXPECT_TRUE(t[std::size_t(1 + k)].bold) << k;
        EXPECT_FLOAT_EQ(float(t[std::size_t(1 + k)].y), float(tops[std::size_t(k)])) << k;
        EXPECT_FLOAT_EQ(float(t[std::size_t(1 + k)].x), 324) << k;
    }
    // Values 240 twips right of the widest label (Calc Type: 1200 wide).
    const double x = kavora::int16(324 + 1200 * s + 240);
    // Four text boxes, then both cells of grid row 1, then the second column from row 2 to row 8.
    // All start at 324 + 1620 + 240 = 2184.
    const std::vector<std::string> values = {"1",  "7.2500", "Tax table", "$4.00", "1",  "$0.07", "$2",
                                             "$3", "$4",     "00",        "$6",    "$7", "$8"};
    ASSERT_EQ(t.size(), 8 + values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(t[8 + i].text, values[i]);
        EXPECT_EQ(t[8 + i].x, x);
    }
    const float step = float(tops[1] - tops[0]);
    // The first amount is level with the Amount label, 3441.75 rounded to 3442. The next is lower
    // by the distance between the first two labels, 324, so it stands at 3766.
    EXPECT_EQ(t[14].y, kavora::int16(tops[6]));
    EXPECT_EQ(t[15].y, kavora::int16(kavora::int16(tops[6]) + step));
    // 225 + 3441.75 = 3666.75, rounded to 3667; here the label height is added unscaled.
    EXPECT_EQ(kavora::printState().PrintLineTop, kavora::int16(225 + tops[6]));
    EXPECT_EQ(grid.c, 1);
    // Unlike the grid printout, the tax values leave the grid where reading stopped, on the row
    // with the 0.
    EXPECT_EQ(grid.r, 9);
}

// The card editor's FirstListComboIndex is whatever the last card built
// there left; the tax labels stand where they stand with 0.
TEST_F(TaxPrint, LabelsDoNotFollowTheCardEditorsListIndex)
{
    auto tops = [&](int leftOver) {
        rec().clear();
        // Clears the line position of the previous call, which would otherwise shift the labels
        // and hide what the index does.
        kavora::printState() = kavora::PrintState{};
        kavora::appState().FirstListComboIndex = leftOver;
        kavora::PrintTaxTable(f, f.list[0]);
        std::vector<std::pair<double, double>> at;
        for (const auto& t : rec().texts())
            at.emplace_back(t.x, t.y);
        return at;
    };
    const auto expected = tops(0);
    ASSERT_EQ(expected.size(), 8u);
    EXPECT_FLOAT_EQ(float(expected[1].second), float(1440 * 1.35f - 345));
    // The window has a single drop-down list, so neither index names one; a lookup through it
    // would find nothing to measure from.
    for (int leftOver : {3, -1})
        EXPECT_EQ(tops(leftOver), expected) << leftOver;
}

TEST_F(TaxPrint, AmountsStopAtRow73AndSkippedLabelsSkipTheValues)
{
    kavora::PrintTaxTable(f, f.list[0]);
    kavora::PrintTaxTableValues(f);
    // No cell holds a 0 here and the grid goes on to row 79, so it is the row limit that ends the
    // amounts.
    EXPECT_EQ(rec().texts().back().text, "$73");
    // An "Item" caption in a run: no labels, and so no values.
    kavora::appState().PrintRunActive = 1;
    // The values depend on the labels printed just before them. The first half of this test left
    // label positions behind, and a skipped label pass must not let the values use those.
    f.cap = "Tax Item";
    rec().clear();
    kavora::PrintTaxTable(f, f.list[0]);
    kavora::PrintTaxTableValues(f);
    EXPECT_TRUE(rec().log().empty());
}

}  // namespace
