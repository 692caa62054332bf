// Layout arithmetic of generated cards with fixed metrics: 15 twips per pixel,
// every font 16 px high and 7 px per character, combos 21 px, scroll bar 16 px.
#include <gtest/gtest.h>

#include <map>

#include "cards/layout.h"
#include "core_fixture.h"
#include "fixed_metrics.h"
#include "kavora/carddata.h"

namespace {

kavora::DisplayItem item(std::string name, int key, int side, std::string kind, int col, int row, int above, int left,
                         int width)
{
    kavora::DisplayItem d;
    d.FieldName = std::move(name);
    d.KeyFlag = key;
    d.CaptionSide = side;
    d.Kind = std::move(kind);
    d.CellColumn = col;
    d.CellRow = row;
    d.SpaceAbove = above;
    d.SpaceLeft = left;
    d.WidthChars = width;
    return d;
}

class LayoutTest : public CoreFixture {
protected:
    LayoutTest()
    {
        kavora::cardData().CharHeight = 345;
        kavora::cardData().CharWidth = 140;
        in.designedControls = 10;
        in.controlFieldAvailable = [](std::string_view) { return true; };
        in.gridDefinition = [this](std::int32_t c, std::int32_t r) {
            auto it = gridDefs.find({c, r});
            return it == gridDefs.end() ? std::string("NULL") : it->second;
        };
    }
    cards::CardLayoutPlan build()
    {
        std::int32_t maxCol = 0, maxRow = 0;
        for (const auto& d : items) {
            maxCol = std::max(maxCol, d.CellColumn);
            maxRow = std::max(maxRow, d.CellRow);
        }
        return cards::BuildCardLayoutPlan(kavora::cardData(), items, maxCol, maxRow, in, metrics);
    }
    const cards::PlannedControl& ctl(const cards::CardLayoutPlan& p, std::string_view array, int element)
    {
        const auto i = p.indexOf(array, element);
        EXPECT_GE(i, 0) << array << "(" << element << ")";
        return p.controls[static_cast<std::size_t>(std::max(i, 0))];
    }

    std::vector<kavora::DisplayItem> items;
    cards::CardLayoutInput in;
    kvtest::FixedLayoutMetrics metrics;
    std::map<std::pair<int, int>, std::string> gridDefs;
};

TEST_F(LayoutTest, TitleLineAndCaptionedFieldsAndButtonColumn)
{
    items = {item("Geo Card", 0, 0, "Title", 1, 1, 0, 0, 20), item("Line1", 0, 0, "Line", 1, 2, 1, 0, 30),
             item("Start", 0, 1, "Text", 2, 3, 2, 4, 12), item("End", 0, 1, "TextNum", 2, 4, 1, 4, 8)};
    auto p = build();
    const auto& title = ctl(p, "Label1", 1);
    EXPECT_EQ((std::vector<double>{title.left, title.top, title.width, title.height}),
              (std::vector<double>{260, 120, 840, 240}));
    const auto& line = ctl(p, "Line1", 2);
    EXPECT_EQ((std::vector<int>{line.x1, line.y1, line.x2, line.y2, line.borderWidth}),
              (std::vector<int>{260, 446, 4460, 446, 5}));
    const auto& startLabel = ctl(p, "Label1", 3);
    EXPECT_EQ(startLabel.tag, "StartLabel");
    EXPECT_EQ((std::vector<double>{startLabel.left, startLabel.top, startLabel.width, startLabel.height}),
              (std::vector<double>{260, 687, 525, 345}));
    const auto& start = ctl(p, "Text1", 3);
    EXPECT_EQ((std::vector<double>{start.left, start.top, start.width, start.height}),
              (std::vector<double>{890, 687, 1680, 345}));
    EXPECT_EQ(start.tabIndex, 1);
    const auto& endLabel = ctl(p, "Label1", 4);
    EXPECT_EQ(endLabel.tag, "EndLabel");
    EXPECT_EQ((std::vector<double>{endLabel.left, endLabel.top, endLabel.width}),
              (std::vector<double>{260, 1118, 315}));
    const auto& end = ctl(p, "Text2", 4);
    EXPECT_EQ((std::vector<double>{end.left, end.top, end.width, end.height}),
              (std::vector<double>{890, 1118, 1120, 370}));
    EXPECT_EQ(end.tabIndex, 2);
    // Control indices: the designed controls first, each generated one appended.
    EXPECT_EQ(items[0].ControlIndex, 10);
    EXPECT_EQ(items[2].ControlIndex, 12);  // Text1(3); its caption label is 13
    EXPECT_EQ(items[3].ControlIndex, 14);

    auto limits = cards::MeasureButtonArea(p, items, 15, 975);
    EXPECT_EQ(limits.GridWidthLimit, 7765);
    EXPECT_EQ(limits.GridHeightLimit, 5809);
    auto b = cards::PlaceCardButtons(p, items, limits);
    EXPECT_EQ(b.left, 5020);
    EXPECT_EQ((std::vector<double>{b.tops[0], b.tops[1], b.tops[2], b.tops[3]}),
              (std::vector<double>{240, 855, 1470, 2085}));
    EXPECT_EQ((std::vector<int>{b.tabs[0], b.tabs[1], b.tabs[2], b.tabs[3]}), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(b.windowWidth, 6295);
    EXPECT_EQ(b.windowHeight, 3460);
}

// The shipped cards put the rule directly under the title with no space above:
// the 5 px thick rule, drawn centred on Y1, must stay clear of the title and
// must not move a rule that already has its own space above.
TEST_F(LayoutTest, RuleUnderTheTitleClearsIt)
{
    items = {item("PLU List", 0, 0, "Title", 1, 1, 0, 0, 20), item("Line1", 0, 0, "Line", 1, 2, 0, 0, 40),
             item("Price", 0, 1, "Text", 2, 3, 0, 0, 10)};
    auto p = build();
    const auto& title = ctl(p, "Label1", 1);
    const auto& line = ctl(p, "Line1", 2);
    const int halfPixels = line.borderWidth / 2 + 1;  // pixel rows of the thickness above Y1, and one free
    EXPECT_GE(line.y1 - halfPixels * 15, title.top + title.height);
    EXPECT_EQ(line.y1, 120 + 240 + 45);
    // The row under the rule starts after the rule's own row.
    EXPECT_EQ(ctl(p, "Text1", 3).top, line.y1 + 69);

    // A rule in the first row has only the window's margin above it.
    items = {item("Line1", 0, 0, "Line", 1, 1, 0, 0, 40)};
    EXPECT_EQ(ctl(build(), "Line1", 1).y1, 120);
}

TEST_F(LayoutTest, EmptyCardHasOnlyItsButtons)
{
    auto p = build();
    auto limits = cards::MeasureButtonArea(p, items, 15, 975);
    EXPECT_EQ(limits.GridWidthLimit, 7905);
    EXPECT_EQ(limits.GridHeightLimit, 6140);
    auto b = cards::PlaceCardButtons(p, items, limits);
    EXPECT_EQ(b.left, 300);
    EXPECT_EQ(b.windowWidth, 1575);
    EXPECT_EQ(b.windowHeight, 3460);
}

TEST_F(LayoutTest, GridItemsOfOneCellMakeOneGrid)
{
    items = {item("Line1", 0, 0, "Line", 1, 1, 0, 0, 30), item("Preset No.", 1, 2, "Grid", 1, 4, 0, 0, 10),
             item("Start", 0, 2, "Grid", 1, 4, 0, 0, 6), item("End", 0, 0, "Grid", 1, 4, 0, 0, 8)};
    gridDefs[{1, 4}] = "2,8";
    for (int records : {25, 0}) {
        in.recordCount = records;
        for (auto& d : items)
            d.ControlIndex = -1;
        auto p = build();
        const auto& g = ctl(p, "Grid1", 2);
        EXPECT_EQ(g.tag, "GridPreset No.");
        EXPECT_EQ(g.gridCols, 3);
        EXPECT_EQ(g.gridRows, records ? 26 : 10);
        // the shown columns, and room for the vertical scroll bar: the rows
        // (25 records, or the 9 empty rows) do not fit the 8 shown
        EXPECT_EQ(g.width, 2440 + p.vScrollWidth);
        EXPECT_EQ(g.height, 3105);
        EXPECT_EQ(g.colWidths, (std::vector<std::int32_t>{1400, 840, 1120}));
        EXPECT_EQ(g.headers, (std::vector<std::string>{"Preset No.", "Start", "End"}));
        EXPECT_EQ(p.codePageRow, 2);
        EXPECT_EQ(items[2].ControlIndex, -1);
        EXPECT_EQ(items[3].ControlIndex, -1);
        // one caption label, above the grid
        int labels = 0;
        for (const auto& c : p.controls)
            labels += c.captionLabel;
        EXPECT_EQ(labels, 1);
        EXPECT_EQ(p.table.cell(3, 1).Name, "Preset No.Label");
    }
}

// A caption wider than its column's values widens the column and the grid
// with it: the shown columns fit without a horizontal scroll bar.
TEST_F(LayoutTest, GridColumnsAsWideAsTheirCaptions)
{
    items = {item("Line1", 0, 0, "Line", 1, 1, 0, 0, 30), item("Function Code", 1, 0, "Grid", 1, 3, 0, 0, 4),
             item("Function Text", 0, 0, "Grid", 1, 3, 0, 0, 14)};
    gridDefs[{1, 3}] = "2,12";
    in.recordCount = 32;
    auto p = build();
    const auto& g = ctl(p, "Grid1", 2);
    ASSERT_EQ(g.colWidths.size(), 2u);
    EXPECT_GT(g.colWidths[0], 4 * 140);
    EXPECT_EQ(g.width, g.colWidths[0] + g.colWidths[1] + 200 + p.vScrollWidth);
}

TEST_F(LayoutTest, CellRulesTable)
{
    // side 1 in column 1 and side 2 in row 1: the caption label is created, never placed
    items = {item("A", 0, 1, "Text", 1, 1, 0, 0, 4), item("B", 0, 2, "Text", 2, 1, 0, 0, 4),
             // two items, one name: the second is never placed
             item("A", 0, 0, "Text", 2, 2, 0, 0, 4),
             // kinds are exact: "text" creates nothing but uses its element number
             item("C", 0, 0, "text", 1, 2, 0, 0, 4), item("D", 0, 0, "Text", 1, 3, 0, 0, 4),
             // a button does not make its row taller
             item("Go", 0, 0, "Bottun", 2, 3, 0, 0, 6),
             // half-to-even spaces: 1 x 86.25 -> 86, 2 x 86.25 = 172.5 -> 172, 6 x 86.25 = 517.5 -> 518
             item("E", 0, 0, "Text", 1, 4, 6, 0, 4)};
    auto p = build();
    EXPECT_FALSE(ctl(p, "Label1", 1).placed);
    EXPECT_FALSE(ctl(p, "Label1", 2).placed);
    EXPECT_FALSE(ctl(p, "Text1", 3).placed);
    EXPECT_EQ(p.indexOf("Text1", 4), -1);
    EXPECT_EQ(items[3].ControlIndex, -1);
    EXPECT_EQ(ctl(p, "Text1", 5).element, 5);
    EXPECT_EQ(p.table.rowMax(3), 345);
    EXPECT_EQ(ctl(p, "Command0", 6).height, 518);
    EXPECT_EQ(p.table.rowMax2(4), 518);
    // the first "A" is placed at cell (1,1) and again at (2,2): the later cell wins
    EXPECT_TRUE(ctl(p, "Text1", 1).placed);
}

TEST_F(LayoutTest, SpinBoxGetsItsSpinControlAndTitleDoesNotWiden)
{
    items = {item("A very long title text", 0, 0, "Title", 1, 1, 0, 0, 20), item("N", 0, 0, "SpinBox", 1, 2, 0, 0, 4),
             item("M", 0, 0, "Text", 2, 2, 0, 0, 4)};
    auto p = build();
    const auto& t3 = ctl(p, "Text3", 2);
    EXPECT_TRUE(t3.enabled);
    EXPECT_EQ(t3.width, 4 * 140 + 255);
    const auto& spin = ctl(p, "Spin1", 2);
    EXPECT_EQ(p.controls[static_cast<std::size_t>(spin.buddy)].array, "Text3");
    // column 1 is as wide as the spin box, not the title
    EXPECT_EQ(ctl(p, "Text1", 3).left, 120 + 4 * 140 + 255);
}

TEST_F(LayoutTest, GridWithoutDefinitionShowsEveryColumnAndIsCutToLimits)
{
    items = {item("Line1", 0, 0, "Line", 1, 1, 0, 0, 30), item("Code", 1, 0, "Grid", 1, 2, 0, 0, 40),
             item("Name", 0, 0, "Grid", 1, 2, 0, 0, 30)};
    in.recordCount = 3;
    auto p = build();
    const auto& g = ctl(p, "Grid1", 2);
    EXPECT_EQ(g.gridCols, 2);
    EXPECT_EQ(g.width, 40 * 140 + 30 * 140 + 200);
    EXPECT_EQ(g.height, 11 * 345);
    auto limits = cards::MeasureButtonArea(p, items, 15, 975);
    cards::PlaceCardButtons(p, items, limits);
    EXPECT_EQ(ctl(p, "Grid1", 2).width, limits.GridWidthLimit);
    EXPECT_EQ(ctl(p, "Grid1", 2).height, std::min(11 * 345, limits.GridHeightLimit));
}

TEST(LayoutKinds, ExactComparison)
{
    EXPECT_EQ(cards::kindOf("Text"), cards::Kind::Text);
    EXPECT_EQ(cards::kindOf("text"), cards::Kind::Unknown);
    EXPECT_EQ(cards::kindOf("Bottun"), cards::Kind::Bottun);
    EXPECT_EQ(cards::kindOf("Button"), cards::Kind::Unknown);
}

}  // namespace
