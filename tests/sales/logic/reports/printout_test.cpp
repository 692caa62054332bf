// The grid printout's shapes on the recording printer, with every character
// 120 twips wide and a line of 240.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "print/recording.h"
#include "sales/printout.h"

using namespace sales;

namespace {

// The recording printer with those metrics; ops renders what it records,
// kept in step with each drawing call.
struct Recording : ui::print::RecordingPrinter {
    std::vector<std::string> ops;
    int pages = 1;

    Recording()
    {
        widthOf = [](const RecordingPrinter&, std::string_view t) { return 120.0 * static_cast<double>(t.size()); };
        heightOf = [](const RecordingPrinter&, std::string_view) { return 240.0; };
        pageHeightTwips = 15120;
    }

    static std::string n(double v) { return std::to_string(static_cast<long>(std::lround(v))); }

    void printText(std::string_view t) override
    {
        RecordingPrinter::printText(t);
        sync();
    }
    void printInline(std::string_view t) override
    {
        RecordingPrinter::printInline(t);
        sync();
    }
    void line(double x1, double y1, double x2, double y2) override
    {
        RecordingPrinter::line(x1, y1, x2, y2);
        sync();
    }
    void rectangle(double x1, double y1, double x2, double y2) override
    {
        RecordingPrinter::rectangle(x1, y1, x2, y2);
        sync();
    }
    void newPage() override
    {
        RecordingPrinter::newPage();
        sync();
    }

    // Renders the entries recorded since the last call.
    void sync()
    {
        for (; synced_ < log().size(); ++synced_) {
            const Entry& e = log()[synced_];
            if (e.op == "text")
                ops.push_back("text '" + e.text + "' " + n(e.x) + "," + n(e.y));
            else if (e.op == "line" || e.op == "rect")
                ops.push_back(e.op + " " + n(e.x) + "," + n(e.y) + "-" + n(e.x2) + "," + n(e.y2) + " w" +
                              std::to_string(e.pen));
            else if (e.op == "newPage") {
                ++pages;
                ops.push_back("page");
            }
        }
    }

    bool has(const std::string& op) const
    {
        for (auto& o : ops)
            if (o == op)
                return true;
        return false;
    }
    int count(const std::string& prefix) const
    {
        int c = 0;
        for (auto& o : ops)
            c += o.rfind(prefix, 0) == 0;
        return c;
    }

private:
    std::size_t synced_ = 0;
};

GridPrintout dept(int rows)
{
    GridPrintout g;
    g.title = "Department";
    g.dateOfReport = "Date of report";
    g.ecrDate = "Jul. 15 2003";
    g.time = "Time";
    g.ecrTime = "09:05";
    g.widths = {570, 2265, 1140, 1425};
    g.rows = rows + 1;
    const std::vector<std::vector<std::string>> cells = {{"Code", "Text", "Qty", "Amount"},
                                                         {"5", "MEAT", "20", "543.21"},
                                                         {"12", "FISH", "3000", "19.80"},
                                                         {"25", "BREAD", "3", "7.50"}};
    g.cell = [cells](int r, int c) { return r < static_cast<int>(cells.size()) ? cells[r][c] : std::to_string(r); };
    return g;
}

}  // namespace

TEST(SalesGridPrintout, GoldenDepartmentPage)
{
    Recording p;
    DrawSalesGridPage(p, dept(3));
    const std::string title = "  Department  ";
    EXPECT_TRUE(p.has("text '    ' 0,0"));
    EXPECT_TRUE(p.has("text '" + title + "' 480,0"));
    EXPECT_TRUE(p.has("rect " + std::to_string(480 + 120 * title.size()) + ",0-480,240 w3"));
    EXPECT_TRUE(p.has("text 'Date of report' 1680,480"));
    EXPECT_TRUE(p.has("text ' : Jul. 15 2003' 3360,480"));
    // Header texts centred between the edges 960, 1530, 3795, 4935, 6360.
    EXPECT_TRUE(p.has("text 'Code' 1005,960"));
    EXPECT_TRUE(p.has("text 'Amount' 5287,960") || p.has("text 'Amount' 5288,960"));
    EXPECT_TRUE(p.has("line 960,960-6360,960 w3"));
    for (int e : {960, 1530, 3795, 4935})
        EXPECT_TRUE(
            p.has("line " + std::to_string(e) + ",960-" + std::to_string(e) + ",1200 w" + (e == 960 ? "3" : "1")))
            << e;
    EXPECT_TRUE(p.has("line 6360,960-6360,1200 w3"));
    EXPECT_TRUE(p.has("line 960,1200-6360,1200 w1"));
    EXPECT_TRUE(p.has("line 960,1440-6360,1440 w1"));
    EXPECT_TRUE(p.has("line 960,1680-6360,1680 w1"));
    EXPECT_TRUE(p.has("line 960,1920-6360,1920 w3"));
    EXPECT_TRUE(p.has("text ' 5' 960,1200"));
    EXPECT_TRUE(p.has("text 'MEAT ' 3195,1200"));
    EXPECT_TRUE(p.has("text '20 ' 4575,1200"));
    EXPECT_TRUE(p.has("text '543.21 ' 5520,1200"));
    EXPECT_TRUE(p.has("line 960,1200-960,1440 w3"));
    EXPECT_TRUE(p.has("line 1530,1200-1530,1440 w1"));
    EXPECT_TRUE(p.has("line 6360,1200-6360,1440 w3"));
    EXPECT_EQ(p.pages, 1);
}

// Rows and columns -> the rules and page count.
TEST(SalesGridPrintout, Shapes)
{
    {
        // Header only: the header row, then the thick bottom rule right under it.
        Recording p;
        DrawSalesGridPage(p, dept(0));
        EXPECT_EQ(p.ops.back(), "line 960,1200-6360,1200 w3");
        EXPECT_EQ(p.count("line 960,1200-6360,1200"), 1);
    }
    {
        // One column: only the two thick outer verticals in each row.
        Recording p;
        GridPrintout g = dept(2);
        g.widths = {570};
        DrawSalesGridPage(p, g);
        EXPECT_TRUE(p.has("line 960,1200-960,1440 w3"));
        EXPECT_TRUE(p.has("line 1530,1200-1530,1440 w3"));
        EXPECT_EQ(p.count("line 960,1200-960,1440"), 1);
    }
    {
        // 80 rows on a page of 15120: a break where the next row would pass
        // the end; each page starts with the title box and ends with the bottom rule.
        Recording p;
        DrawSalesGridPage(p, dept(80));
        EXPECT_EQ(p.pages, 2);
        EXPECT_EQ(p.count("rect "), 2);
        EXPECT_EQ(p.count("text 'Amount'"), 2);
        std::size_t page = 0;
        while (p.ops[page] != "page")
            ++page;
        EXPECT_EQ(p.ops[page - 1].substr(p.ops[page - 1].size() - 2), "w3");
        EXPECT_EQ(p.ops[page - 1].rfind("line 960,", 0), 0u);
        // No row below the printable height.
        for (const auto& o : p.ops)
            if (o.rfind("text ' ", 0) == 0) {
                const auto comma = o.rfind(',');
                EXPECT_LE(std::stol(o.substr(comma + 1)) + 240, 15120) << o;
            }
        int rowsPrinted = 0;
        for (int r = 1; r <= 80; ++r)
            rowsPrinted += p.count("text ' " + (r <= 3 ? dept(3).cell(r, 0) : std::to_string(r)) + "' ") > 0;
        EXPECT_EQ(rowsPrinted, 80);
    }
}

// A table wider than the page: the page is drawn at the zoom that brings
// its right edge to the printable width, rows break against the zoomed
// height, and a header wider than its column less two blanks wraps at blanks
// in a header row grown to the tallest (a single long word stays whole).
TEST(SalesGridPrintout, WideTableZoomsToThePageAndHeadersWrap)
{
    Recording p;
    GridPrintout g = dept(80);
    g.widths = {570};
    for (int i = 0; i < 10; ++i)
        g.widths.push_back(1260);
    const std::vector<std::string> heads = {"No",         "Cash in drawer",  "Net sales",
                                            "Commission", "Cash and cheque", "Pay in"};
    g.cell = [heads](int r, int c) {
        if (r == 0)
            return c < static_cast<int>(heads.size()) ? heads[c] : "C" + std::to_string(c);
        return std::to_string(r * 100 + c);
    };
    DrawSalesGridPage(p, g);
    const double right = 960 + 570 + 10 * 1260;  // 14130
    const double zoom = 11520 / right;
    for (const auto& e : p.log())
        EXPECT_DOUBLE_EQ(e.zoom, zoom) << e.op << " " << e.text;
    // The right border reaches the printable width and nothing passes it.
    EXPECT_TRUE(p.has("line 14130,960-14130,1440 w3"));
    for (const auto& e : p.texts()) {
        EXPECT_LE((e.x + 120.0 * static_cast<double>(e.text.size())) * zoom, 11520 + 1e-6) << e.text;
        EXPECT_LE((e.y + 240) * zoom, 15120 + 1e-6) << e.text;
    }
    // Wrapped headers two lines high, a blank free at each side (1020 of
    // 1260: 1080 wraps, 960 does not); the one-line ones centred in the row;
    // the rules under the grown header row.
    struct Head {
        const char* text;
        int x, y;
    } expected[] = {{"Cash in", 1530 + (1260 - 840) / 2, 960},
                    {"drawer", 1530 + (1260 - 720) / 2, 1200},
                    {"Net", 2790 + (1260 - 360) / 2, 960},
                    {"sales", 2790 + (1260 - 600) / 2, 1200},
                    {"Commission", 4050 + (1260 - 1200) / 2, 1080},
                    {"Cash and", 5310 + (1260 - 960) / 2, 960},
                    {"cheque", 5310 + (1260 - 720) / 2, 1200},
                    {"Pay in", 6570 + (1260 - 720) / 2, 1080},
                    {"No", 960 + (570 - 240) / 2, 1080}};
    for (const Head& h : expected)
        EXPECT_TRUE(p.has("text '" + std::string(h.text) + "' " + std::to_string(h.x) + "," + std::to_string(h.y)))
            << h.text;
    EXPECT_TRUE(p.has("line 960,960-14130,960 w3"));
    EXPECT_TRUE(p.has("line 960,1440-14130,1440 w1"));
    EXPECT_TRUE(p.has("text ' 100' 960,1440"));
    // Each page repeats the grown header; all 80 rows are printed.
    EXPECT_EQ(p.count("text 'drawer'"), p.pages);
    EXPECT_GE(p.pages, 2);
    for (int r : {1, 40, 80})
        EXPECT_EQ(p.count("text ' " + std::to_string(r * 100) + "' "), 1) << r;
}
