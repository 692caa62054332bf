// The result list's cells, the chart parameters, bar pages and top-10 pies,
// the stored-set tree and the placement of printed charts.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "kv/vb.h"
#include "plat/wildcard.h"
#include "sales/views.h"
#include "sales_fixture.h"

using namespace sales;

namespace {

// Stands in for the sales window's controls, which the result list asks about by name. A name that
// was never entered reads as unticked, not "all" or an empty text, so a test lists only what
// differs from a blank window. The std::less<> comparators let find and count take a string_view
// without building a string first.
struct Board {
    std::map<std::string, int, std::less<>> boxes;
    std::set<std::string, std::less<>> all;
    std::map<std::string, std::string, std::less<>> texts;

    // The three lookups keep a pointer to this Board, so it must outlive the returned input. A
    // temporary board works only where the input is used up within the same full expression, as in
    // resultListCells(uploadBoard().input(...)).
    ResultListInput input(const std::string& model, bool afterUpload) const
    {
        ResultListInput in;
        in.machineName = model;
        in.afterUpload = afterUpload;
        in.box = [this](std::string_view n) {
            auto it = boxes.find(n);
            return it == boxes.end() ? 0 : it->second;
        };
        in.allSelected = [this](std::string_view n) { return all.count(n) > 0; };
        in.text = [this](std::string_view n) {
            auto it = texts.find(n);
            return it == texts.end() ? std::string() : it->second;
        };
        return in;
    }
};

// The board as the full upload leaves it: every box ticked, X1 Dept 10-20,
// X2 Dept all, X1 PLU all, X2 PLU 100-200.
Board uploadBoard()
{
    Board b;
    for (const char* n : {"chkX1Transaction", "chkX2Transaction", "chkX1Clerk", "chkX2Clerk", "chkX1Hourly",
                          "chkX1Dept", "chkX2Dept", "chkX1PLU", "chkX2PLU", "chkX2DailyNet"})
        b.boxes[n] = 1;
    b.all = {"optX2DeptAll", "optX1PLUAll"};
    b.texts = {{"txtX1DeptFrom", "10"}, {"txtX1DeptTo", "20"}, {"txtX2PLUFrom", "100"}, {"txtX2PLUTo", "200"}};
    return b;
}

// Flattens a cell to one comparable line, set(element)@row/heading, and adds caption, colour and
// tab only where they are set. The quotes keep the caption's leading blanks visible, as in '  10
// ----   20'.
std::string describe(const ResultCell& c)
{
    std::string s = c.set + "(" + std::to_string(c.element) + ")@" + c.rowLabel + "/" + c.heading;
    if (!c.caption.empty())
        s += " '" + c.caption + "'";
    if (c.colour == CellColour::AllX1)
        s += " green";
    if (c.colour == CellColour::AllX2)
        s += " cyan";
    // Tab 0 means the cell has no place in the tab order, so placeholders and range labels print
    // no tab part.
    if (c.tab)
        s += " tab" + std::to_string(c.tab);
    return s;
}

std::vector<std::string> describeAll(const std::vector<ResultCell>& cells)
{
    std::vector<std::string> out;
    for (auto& c : cells)
        out.push_back(describe(c));
    return out;
}

}  // namespace

class ResultListCells : public SalesFixture {};

// Six rows of four cells each: X1 range, X2 range, X1 button, X2 button. Range placeholders are
// numbered row * 2 for X1 and row * 2 + 1 for X2, so Dept, row 3, owns 6 and 7; the other sets use
// the row number itself. Tab numbers go to buttons only: Hourly has no X2 button, so Dept X1
// follows Hourly X1 directly with 6. From and To are padded to four places, giving '  10' and '
// 20' around the dashes.
TEST_F(ResultListCells, AfterTheFullUploadOnRqK716U)
{
    auto cells = describeAll(resultListCells(uploadBoard().input("RQ-K716U", true)));
    EXPECT_EQ(cells, (std::vector<std::string>{
                         "lblRangeHyphen(0)@lblTrans/lblRangeX1",
                         "lblRangeHyphen(1)@lblTrans/lblRangeX2",
                         "cmdX1(0)@lblTrans/lblDaily tab1",
                         "cmdX2(0)@lblTrans/lblTerm tab2",
                         "lblRangeHyphen(2)@lblClerk/lblRangeX1",
                         "lblRangeHyphen(3)@lblClerk/lblRangeX2",
                         "cmdX1(1)@lblClerk/lblDaily tab3",
                         "cmdX2(1)@lblClerk/lblTerm tab4",
                         "lblRangeHyphen(4)@lblHourly/lblRangeX1",
                         "lblRangeHyphen(5)@lblHourly/lblRangeX2",
                         "cmdX1(2)@lblHourly/lblDaily tab5",
                         "lblX2Hyphen(2)@lblHourly/lblTerm",
                         "lblFromToX1(3)@lblDept/lblRangeX1 '  10 ----   20'",
                         "lblRangeHyphen(7)@lblDept/lblRangeX2 'all' cyan",
                         "cmdX1(3)@lblDept/lblDaily tab6",
                         "cmdX2(3)@lblDept/lblTerm tab7",
                         "lblRangeHyphen(8)@lblPlu/lblRangeX1 'all' green",
                         "lblFromToX2(4)@lblPlu/lblRangeX2 ' 100 ----  200'",
                         "cmdX1(4)@lblPlu/lblDaily tab8",
                         "cmdX2(4)@lblPlu/lblTerm tab9",
                         "lblRangeHyphen(10)@lblDailyN/lblRangeX1",
                         "lblRangeHyphen(11)@lblDailyN/lblRangeX2",
                         "lblX1Hyphen(5)@lblDailyN/lblDaily",
                         "cmdX2(5)@lblDailyN/lblTerm tab10",
                     }));
    EXPECT_TRUE(boxes.boxes().empty());
}

// Model, boxes, options, texts and Tag -> the cells of the rows that vary.
TEST_F(ResultListCells, RangeRulesBoxesAndModels)
{
    auto cellOf = [](const std::vector<ResultCell>& cells, const std::string& row, const std::string& heading) {
        for (auto& c : cells)
            if (c.rowLabel == row && c.heading == heading)
                return describe(c);
        return std::string("<none>");
    };

    // A stored set: placeholders in every range cell whatever was asked.
    auto stored = resultListCells(uploadBoard().input("RQ-K716U", false));
    EXPECT_EQ(cellOf(stored, "lblDept", "lblRangeX1"), "lblRangeHyphen(6)@lblDept/lblRangeX1");
    EXPECT_EQ(cellOf(stored, "lblPlu", "lblRangeX1"), "lblRangeHyphen(8)@lblPlu/lblRangeX1");

    // A dimmed box (2) counts as not ticked: no button, no range.
    Board dim = uploadBoard();
    // Only the box changes; the From and To texts still say 10 and 20. The placeholder, number 3 *
    // 2 = 6, therefore comes from the box alone.
    dim.boxes["chkX1Dept"] = 2;
    auto dimmed = resultListCells(dim.input("RQ-K716U", true));
    EXPECT_EQ(cellOf(dimmed, "lblDept", "lblRangeX1"), "lblRangeHyphen(6)@lblDept/lblRangeX1");
    EXPECT_EQ(cellOf(dimmed, "lblDept", "lblDaily"), "lblX1Hyphen(3)@lblDept/lblDaily");

    // Wide PLU codes are shown whole.
    Board wide = uploadBoard();
    // The board starts with X1 PLU on "all", so that mark has to go before the From and To texts
    // are the choice under test. Five and six digits exceed the padding width of four, which is a
    // minimum and cuts nothing off.
    wide.all.erase("optX1PLUAll");
    wide.texts["txtX1PLUFrom"] = "12345";
    wide.texts["txtX1PLUTo"] = "123456";
    EXPECT_EQ(cellOf(resultListCells(wide.input("RQ-K716U", true)), "lblPlu", "lblRangeX1"),
              "lblFromToX1(4)@lblPlu/lblRangeX1 '12345 ---- 123456'");

    // RQ-K516U: no Daily Net row, Clerk and PLU X2 placeholders whatever the boxes.
    useModel("RQ-K516U");
    // The board still has the X2 boxes of Clerk and PLU ticked and X2 PLU at 100-200, yet those
    // cells stay placeholders. Element numbers are the same as on RQ-K716U, PLU remaining row 4
    // with 8 and 9.
    auto k516 = resultListCells(uploadBoard().input("RQ-K516U", true));
    EXPECT_EQ(cellOf(k516, "lblDailyN", "lblTerm"), "<none>");
    EXPECT_EQ(cellOf(k516, "lblClerk", "lblTerm"), "lblX2Hyphen(1)@lblClerk/lblTerm");
    EXPECT_EQ(cellOf(k516, "lblPlu", "lblTerm"), "lblX2Hyphen(4)@lblPlu/lblTerm");
    EXPECT_EQ(cellOf(k516, "lblPlu", "lblRangeX2"), "lblRangeHyphen(9)@lblPlu/lblRangeX2");
    EXPECT_EQ(cellOf(k516, "lblPlu", "lblRangeX1"), "lblRangeHyphen(8)@lblPlu/lblRangeX1 'all' green");

    // Only Dept X2 and PLU X1: tab positions 1 and 2.
    Board two;
    // Dept comes before PLU, so its X2 button takes 1 although Dept X1 has no button, and PLU X1
    // takes 2.
    two.boxes = {{"chkX2Dept", 1}, {"chkX1PLU", 1}};
    int tabs = 0;
    for (auto& c : resultListCells(two.input("RQ-K716U", true)))
        if (c.tab) {
            ++tabs;
            EXPECT_EQ(c.tab, c.set == "cmdX2" ? 1 : 2) << describe(c);
        }
    // Without this count the loop above would also pass if no cell had a tab number.
    EXPECT_EQ(tabs, 2);
}

TEST_F(ResultListCells, OtherModelsShowTheTransactionRowOnly)
{
    // Only the model name changes here; the report list is still the one the fixture built for
    // RQ-K716U. The answer to the message box is queued before the call that raises it.
    kavora::globals().MachineName = "RQ-K517V";
    boxes.answer(ui::vbOK);
    auto cells = resultListCells(uploadBoard().input("RQ-K517V", true));
    EXPECT_EQ(cells.size(), 4u);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "GetSalesFileNum--is NG");
}

TEST(SalesCharts, ParameterStrings)
{
    // Row gives the label column and Col the quantity and amount columns. Codes 1 to 4 tell how
    // far the text could be read: empty, no second part, second part not Col, no comma between the
    // columns. A third part other than DoTop10 is accepted and just leaves top ten off.
    struct {
        const char* s;
        int ng;
        int label, qty, amount;
        bool top;
    } cases[] = {
        {"Row:1 Col:2,3 DoTop10", 0, 1, 2, 3, true},
        {"Row:0 Col:1,2", 0, 0, 1, 2, false},
        {"", 1, 7, 7, 7, true},
        {"Row:1", 2, 7, 7, 7, true},
        {"Row:1 Cal:2,3", 3, 7, 7, 7, true},
        {"Row:1 Col:2 3", 4, 7, 7, 7, true},
        {"Row:1 Col:2,3 x", 0, 1, 2, 3, false},
    };
    for (auto& c : cases) {
        // The 7s and true are marks: a rejected text must leave all four fields untouched, while
        // an accepted one must overwrite them, topTen included.
        GraphParams p{7, 7, 7, true};
        EXPECT_EQ(SetParamFromSales(c.s, p), c.ng) << c.s;
        EXPECT_EQ(p.labelColumn, c.label) << c.s;
        EXPECT_EQ(p.qtyColumn, c.qty) << c.s;
        EXPECT_EQ(p.amountColumn, c.amount) << c.s;
        EXPECT_EQ(p.topTen, c.top) << c.s;
    }
    // The number at the start of the text counts and the rest is ignored, so "12.5kg" gives 12.5;
    // an empty text gives 0.
    EXPECT_EQ(chartValue("12.5kg"), 12.5);
    EXPECT_EQ(chartValue("-3"), -3);
    EXPECT_EQ(chartValue(""), 0);
    EXPECT_EQ(chartValue("1.5e3"), 1500);
    std::vector<int> cycle;
    // Six chart types take turns, so step 6 is back at the type of step 0.
    for (int i = 0; i < 7; ++i)
        cycle.push_back(chartTypeAtStep(i));
    EXPECT_EQ(cycle, (std::vector<int>{3, 5, 0, 2, 4, 1, 3}));
}

// N rows, pages built in turn -> rows per page and the next button.
TEST(SalesCharts, BarPaging)
{
    // A page holds 50 rows and starts at row page * 50 + 1. With 151 rows, page 3 starts at 151
    // and holds one row. lastPage becomes the zero-based number of the final page, here 3, but
    // reads 1023 as long as everything fits on page 0, which includes no rows at all.
    struct {
        int n;
        std::vector<std::pair<int, int>> pages;  // first row, rows
        std::vector<bool> nextAfter;
        int lastPage;
    } cases[] = {
        {0, {{1, 0}}, {false}, 1023},
        {50, {{1, 50}}, {false}, 1023},
        {51, {{1, 50}, {51, 1}}, {true, false}, 1},
        {100, {{1, 50}, {51, 50}}, {true, false}, 1},
        {151, {{1, 50}, {51, 50}, {101, 50}, {151, 1}}, {true, true, true, false}, 3},
    };
    for (auto& c : cases) {
        // One paging object serves all pages of a case, because lastPage is read after the final
        // one. The button flag starts as true, so a single page has to switch it off itself.
        BarPaging paging;
        bool next = true;
        for (std::size_t p = 0; p < c.pages.size(); ++p) {
            auto page = paging.build(static_cast<int>(p), c.n, next);
            EXPECT_EQ(page.firstRow, c.pages[p].first) << c.n << " page " << p;
            EXPECT_EQ(page.rows, c.pages[p].second) << c.n << " page " << p;
            EXPECT_EQ(next, c.nextAfter[p]) << c.n << " page " << p;
        }
        EXPECT_EQ(paging.lastPage, c.lastPage) << c.n;
    }
}

TEST(SalesCharts, TopTen)
{
    // Values rise with the row number, so the expected order is the reverse of the input.
    auto rows = [](int n) {
        std::vector<Slice> s;
        for (int k = 1; k <= n; ++k)
            s.push_back({"D" + std::to_string(k), static_cast<double>(k)});
        return s;
    };
    // The ten largest are 30 down to 21; the rest, 1 + 2 + ... + 20 = 210, is summed into an
    // eleventh slice.
    auto thirty = DoTop10(rows(30), "Others");
    ASSERT_EQ(thirty.size(), 11u);
    EXPECT_EQ(thirty[0].label, "D30");
    EXPECT_EQ(thirty[9].label, "D21");
    EXPECT_EQ(thirty[10].label, "Others");
    EXPECT_EQ(thirty[10].value, 210);

    // A single leftover row is also shown as "Others" and not under its own label D1. With ten
    // rows or fewer, as in the next case, no such slice is added.
    auto eleven = DoTop10(rows(11), "Others");
    ASSERT_EQ(eleven.size(), 11u);
    EXPECT_EQ(eleven[10].label, "Others");
    EXPECT_EQ(eleven[10].value, 1);

    auto five = DoTop10(rows(5), "Others");
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[0].label, "D5");
    EXPECT_EQ(five[4].label, "D1");

    // Equal values keep grid order.
    auto ties = DoTop10({{"A", 2}, {"B", 3}, {"C", 2}}, "Others");
    EXPECT_EQ(ties[1].label, "A");
    EXPECT_EQ(ties[2].label, "C");
}

// Root entries -> node keys in order.
TEST(SalesTree, NodesFromTheListings)
{
    // Years 1999 and 2100 get no node, while 2005 and 2099 do. A bad month or an empty day still
    // leaves the nodes above it: 13_01_2005 yields y2005, and 02__2005 yields y2005_m02. The day
    // is not matched against the month, so 02_30_2005 stays. Times need two digits each within
    // 00_00 to 23_59 and come out sorted, whatever order the listing has.
    struct Case {
        const char* name;
        std::map<std::string, std::vector<std::string>> listing;  // pattern folder -> names
        std::vector<std::string> keys;
    } cases[] = {
        {"the documented set",
         {{"", {"02_18_2005", "02_30_2005", "13_01_2005", "01_01_1999"}},
          {"02_18_2005", {"14_30", "10_08", "09_00"}},
          {"02_30_2005", {}},
          {"01_01_1999", {"09_00"}}},
         {"rt", "y2005", "y2005_m02", "y2005_m02_d18", "y2005_m02_d18_t09:00", "y2005_m02_d18_t10:08",
          "y2005_m02_d18_t14:30", "y2005_m02_d30"}},
        {"empty root", {{"", {}}}, {"rt"}},
        {"empty month part", {{"", {"02__2005"}}}, {"rt", "y2005", "y2005_m02"}},
        {"months 00 and 13, year 2100", {{"", {"00_01_2005", "13_01_2005", "01_01_2100"}}}, {"rt", "y2005"}},
        {"odd time names",
         {{"", {"01_02_2099"}}, {"01_02_2099", {"24_00", "23_60", "9_00", "23_59", "00_00", "ab_cd"}}},
         {"rt", "y2099", "y2099_m01", "y2099_m01_d02", "y2099_m01_d02_t00:00", "y2099_m01_d02_t23:59"}},
    };
    for (auto& c : cases) {
        // Replaces the directory search: "*" asks for the root's names, and any other pattern is
        // cut at its first backslash to get the date folder. A folder without an entry lists
        // nothing.
        NameLister list = [&](const std::string& pattern) {
            std::string folder = pattern == "*" ? "" : pattern.substr(0, pattern.find('\\'));
            auto it = c.listing.find(folder);
            return it == c.listing.end() ? std::vector<std::string>{} : it->second;
        };
        auto nodes = MakeDateTree(list, "Root", [](int m) { return vb::monthAbbrev(m); });
        std::vector<std::string> keys;
        for (auto& n : nodes)
            keys.push_back(n.key);
        EXPECT_EQ(keys, c.keys) << c.name;
        // The name is wrapped in a string because comparing two char pointers would compare
        // addresses. Node 2 is the month and node 4 the first time; a time key has 20 characters,
        // a day key 13.
        if (std::string(c.name) == "the documented set") {
            EXPECT_EQ(nodes[2].text, "Feb");
            EXPECT_EQ(nodes[4].text, "09:00");
            EXPECT_EQ(nodes[4].parent, "y2005_m02_d18");
            EXPECT_EQ(nodes[4].key.size(), 20u);
        }
    }
    std::string date, time;
    // Turns a time key back into the two folder names: month, day, year for the date, and an
    // underscore for the colon in the time. A day key names no single set and is refused.
    ASSERT_TRUE(setOfKey("y2005_m02_d18_t14:30", date, time));
    EXPECT_EQ(date, "02_18_2005");
    EXPECT_EQ(time, "14_30");
    EXPECT_FALSE(setOfKey("y2005_m02_d18", date, time));
}

// Both charts cw x ch -> case, printed size and left x on 11520 x 15120.
TEST(SalesPrintedCharts, Placement)
{
    // The page takes two charts one above the other. Case 2 fits, 3 is too high (2 * 9000 >
    // 15120), 4 is too wide, 5 is both. Scaling keeps the proportions: in case 3 the height
    // becomes 15120 / 2 = 7560 and the width 6000 * 7560 / 9000 = 5040, in case 4 the height is
    // 3000 * 11520 / 12000 = 2880. Left is (11520 - 6000) / 2 = 2760 from the unscaled width in
    // cases 2 and 3, and 0 in the wide ones.
    struct {
        double cw, ch;
        int n;
        double w, h, left;
    } cases[] = {
        {6000, 3000, 2, 6000, 3000, 2760},
        {6000, 9000, 3, 5040, 7560, 2760},
        {12000, 3000, 4, 11520, 2880, 0},
        {12000, 9000, 5, 10080, 7560, 0},
    };
    for (auto& c : cases) {
        int n = chartCase(c.cw, c.ch, 11520, 15120);
        EXPECT_EQ(n, c.n);
        auto p = placeChart(n, c.cw, c.ch, 11520, 15120);
        EXPECT_DOUBLE_EQ(p.width, c.w);
        EXPECT_DOUBLE_EQ(p.height, c.h);
        EXPECT_DOUBLE_EQ(p.left, c.left);
    }
    // Case 3 scales both charts to half the page, even the one that would fit.
    EXPECT_DOUBLE_EQ(placeChart(3, 6000, 8000, 11520, 15120).height, 7560);
}
