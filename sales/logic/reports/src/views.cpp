/*
 * Holds the logic behind the result list, charts and tree of stored sets, apart from the windows
 * themselves. Callers pass plain values and callbacks for control states, folder listings and
 * texts, and get back cells, pages, slices or nodes to draw. The tree has a two-way contract:
 * MakeDateTree builds node keys with a fixed layout, and setOfKey cuts folder names out of them by
 * position. BarPaging is the stateful part, as its builds must run in page order.
 */
#include "sales/views.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "kavora/kavoraini.h"
#include "kv/vb.h"
#include "msgbox/msgbox.h"
#include "plat/folderset.h"
#include "plat/wildcard.h"

namespace sales {

namespace {

// Texts of four or more characters pass through uncut.
std::string padLeft4(std::string_view s)
{
    std::string out(s);
    if (out.size() < 4)
        out.insert(0, 4 - out.size(), ' ');
    return out;
}

std::string two(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

// Both ends are right-aligned to four places, so "1" and "250" give "   1 ----  250".
std::string rangeCaption(std::string_view from, std::string_view to)
{
    return padLeft4(from) + " ---- " + padLeft4(to);
}

// Cells come out in placement order. The first row is placed unconditionally, and the others
// follow the sales file list, where i is both the list position and the base of the control index.
std::vector<ResultCell> resultListCells(const ResultListInput& in)
{
    std::vector<ResultCell> cells;
    int tab = 1;
    auto ticked = [&](std::string_view box) { return in.box && in.box(box) == 1; };
    // Tab numbers go to the buttons alone, in the order they are placed, so reordering the calls
    // below changes the keyboard order.
    auto place = [&](ResultCell c) {
        if (c.set == "cmdX1" || c.set == "cmdX2")
            c.tab = tab++;
        cells.push_back(std::move(c));
    };
    auto report = [&](int i, const std::string& row, bool x2, bool button) {
        const std::string p = x2 ? "X2" : "X1";
        if (button)
            place({"cmd" + p, i, row, x2 ? "lblTerm" : "lblDaily", {}, CellColour::Design, 0});
        else
            place({"lbl" + p + "Hyphen", i, row, x2 ? "lblTerm" : "lblDaily", {}, CellColour::Design, 0});
    };
    auto placeholderRange = [&](int i, const std::string& row, bool x2) {
        // Both sides share one control set here, so the index interleaves them: row 3 takes 6 for
        // X1 and 7 for X2. The other sets are separate for each side and use i as it is.
        place(
            {"lblRangeHyphen", 2 * i + (x2 ? 1 : 0), row, x2 ? "lblRangeX2" : "lblRangeX1", {}, CellColour::Design, 0});
    };
    // kind "Dept" or "PLU"
    auto range = [&](int i, const std::string& row, bool x2, const std::string& kind) {
        const std::string p = x2 ? "X2" : "X1";
        // A real range needs a finished upload and a ticked report; otherwise the plain
        // placeholder stands in.
        if (!in.afterUpload || !ticked("chk" + p + kind)) {
            placeholderRange(i, row, x2);
        } else if (in.allSelected && in.allSelected("opt" + p + kind + "All")) {
            place({"lblRangeHyphen", 2 * i + (x2 ? 1 : 0), row, x2 ? "lblRangeX2" : "lblRangeX1", in.rangeAllText,
                   x2 ? CellColour::AllX2 : CellColour::AllX1, 0});
        } else {
            auto text = [&](const std::string& name) { return in.text ? in.text(name) : std::string(); };
            place({"lblFromTo" + p, i, row, x2 ? "lblRangeX2" : "lblRangeX1",
                   rangeCaption(text("txt" + p + kind + "From"), text("txt" + p + kind + "To")), CellColour::Design,
                   0});
        }
    };

    placeholderRange(0, "lblTrans", false);
    placeholderRange(0, "lblTrans", true);
    report(0, "lblTrans", false, ticked("chkX1Transaction"));
    report(0, "lblTrans", true, ticked("chkX2Transaction"));

    const bool k516 = in.machineName == "RQ-K516U";
    const int n = kavora::GetSalesFileNum();
    // Starts at 1 because row 0 was placed above, whatever the list holds.
    for (int i = 1; i < n; ++i) {
        const std::string name = kavora::GetSalesFileName(i);
        if (name == "XClerk") {
            placeholderRange(i, "lblClerk", false);
            placeholderRange(i, "lblClerk", true);
            report(i, "lblClerk", false, ticked("chkX1Clerk"));
            // This model gets no X2 button for clerks, even if the box is still ticked; the PLU
            // row below does the same.
            report(i, "lblClerk", true, !k516 && ticked("chkX2Clerk"));
        } else if (name == "XHourly") {
            placeholderRange(i, "lblHourly", false);
            placeholderRange(i, "lblHourly", true);
            report(i, "lblHourly", false, ticked("chkX1Hourly"));
            report(i, "lblHourly", true, false);
        } else if (name == "XDept") {
            range(i, "lblDept", false, "Dept");
            range(i, "lblDept", true, "Dept");
            report(i, "lblDept", false, ticked("chkX1Dept"));
            report(i, "lblDept", true, ticked("chkX2Dept"));
        } else if (name == "XPlu") {
            range(i, "lblPlu", false, "PLU");
            if (k516)
                placeholderRange(i, "lblPlu", true);
            else
                range(i, "lblPlu", true, "PLU");
            report(i, "lblPlu", false, ticked("chkX1PLU"));
            report(i, "lblPlu", true, !k516 && ticked("chkX2PLU"));
        } else if (name == "XDailyN") {
            placeholderRange(i, "lblDailyN", false);
            placeholderRange(i, "lblDailyN", true);
            report(i, "lblDailyN", false, false);
            report(i, "lblDailyN", true, ticked("chkX2DailyNet"));
        } else {
            ui::msgBox("SetControl of ResultULSales is NG", ui::vbOKOnly, "Environ Check");
        }
    }
    return cells;
}

// ---- charts ----

double chartValue(std::string_view text) { return vb::valExp(text); }

namespace {
std::int16_t column16(std::string_view text)
{
    auto v = vb::cint(chartValue(text));
    // A value that vb::cint refuses becomes column 0 and is not reported as an error.
    return v ? *v : std::int16_t{0};
}
}  // namespace

// Reads the graphParam text of a GridLayout. "Row:1 Col:2,3 DoTop10" gives label column 1,
// quantity column 2, amount column 3 and topTen true. The results 1 to 4 tell which part was not
// found, in reading order.
int SetParamFromSales(std::string_view s, GraphParams& p)
{
    // Parsing fills a copy, so p keeps its old values when a part is missing.
    GraphParams out = p;
    auto row = s.find("Row:");
    if (row == std::string_view::npos)
        return 1;
    s = s.substr(row + 4);
    auto blank = s.find(' ');
    if (blank == std::string_view::npos)
        return 2;
    out.labelColumn = column16(s.substr(0, blank));
    auto col = s.find("Col:");
    if (col == std::string_view::npos)
        return 3;
    s = s.substr(col + 4);
    auto comma = s.find(',');
    if (comma == std::string_view::npos)
        return 4;
    out.qtyColumn = column16(s.substr(0, comma));
    auto blank2 = s.find(' ', comma + 1);
    // No blank after the comma means the amount column runs to the end of the text and nothing
    // follows it, as in "Row:0 Col:1,2".
    if (blank2 == std::string_view::npos) {
        out.amountColumn = column16(s.substr(comma + 1));
        out.topTen = false;
    } else {
        out.amountColumn = column16(s.substr(comma + 1, blank2 - comma - 1));
        out.topTen = s.find("DoTop10") != std::string_view::npos;
    }
    p = out;
    return 0;
}

int chartTypeAtStep(int step)
{
    static constexpr int kCycle[6] = {3, 5, 0, 2, 4, 1};
    // The second modulo brings negative steps into range, since % keeps the sign in C++: -1
    // becomes 5 and picks 1, while 7 becomes 1 and picks 5.
    return kCycle[((step % 6) + 6) % 6];
}

// Each call continues from rowsShown, so pages must be built once and in order. If a page held 10
// rows and n were 25, three calls would give first rows 1, 11 and 21 with 10, 10 and 5 rows.
// nextEnabled is cleared on the last page but not set to true here, so the caller has to give it a
// starting value.
BarPaging::Page BarPaging::build(int p, int n, bool& nextEnabled)
{
    // Kept aside because rowsShown moves on below, while both blocks must judge by the count
    // before this page.
    const int o = rowsShown;
    Page page;
    page.firstRow = o + 1;
    if (n <= kBarPageRows)
        page.rows = n;
    else if (o == 0)
        page.rows = kBarPageRows;
    else if (o + kBarPageRows >= n)
        page.rows = n - o;
    else
        page.rows = kBarPageRows;

    if (n <= kBarPageRows) {
        nextEnabled = false;
    } else if (o == 0) {
        rowsShown = kBarPageRows;
    } else if (o + kBarPageRows >= n) {
        rowsShown = n;
        nextEnabled = false;
        // Recorded when a multi-page run ends; a chart that fits one page leaves lastPage alone.
        lastPage = p;
    } else {
        rowsShown = o + kBarPageRows;
    }
    return page;
}

std::vector<Slice> DoTop10(std::vector<Slice> slices, const std::string& othersName)
{
    // Summed before the list is cut, as the slices dropped below still count towards the others.
    double total = 0;
    for (const Slice& s : slices)
        total += s.value;
    // The stable sort keeps equal values in their incoming order, so ties fall the same way each
    // time.
    std::stable_sort(slices.begin(), slices.end(), [](const Slice& a, const Slice& b) { return a.value > b.value; });
    if (slices.size() > 11)
        slices.resize(11);
    // The eleventh slot becomes the rest. With the values 12 down to 1 the total is 78, the first
    // ten make 75, and the others get 3. Ten or fewer slices are just sorted.
    if (slices.size() == 11) {
        double topTen = 0;
        for (std::size_t i = 0; i < 10; ++i)
            topTen += slices[i].value;
        slices[10].label = othersName;
        slices[10].value = total - topTen;
    }
    return slices;
}

// ---- stored sets ----

void recoverStoredDay(const std::string& day) { plat::FolderSetWriter::recoverAll(day); }

// Builds year, month, day and time nodes from folder names, parents ahead of their children.
// Folders are named "MM_DD_YYYY" with "hh_mm" inside, and a key grows level by level, as in
// "y2024_m03_d15_t09:30". The callbacks monthText, yield and recoverDay may be empty.
std::vector<DateNode> MakeDateTree(const NameLister& list, const std::string& rootText,
                                   const std::function<std::string(int)>& monthText, const std::function<void()>& yield,
                                   const std::function<void(const std::string&)>& recoverDay)
{
    std::vector<DateNode> nodes;
    nodes.push_back({"rt", rootText, "", 0});
    const std::vector<std::string> root = list("*");
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        return s;
    };
    std::set<std::string> rootNames;
    for (const std::string& name : root)
        rootNames.insert(upper(name));
    auto any = [&](const std::string& pattern) {
        return std::any_of(root.begin(), root.end(),
                           [&](const std::string& name) { return plat::wildcardMatch(pattern, name); });
    };
    // The name a probe "hh_mm" finds: two digits each, hour 00-23, minute 00-59.
    auto timeOf = [](const std::string& name, int& h, int& n) {
        auto dig = [](char c) { return c >= '0' && c <= '9'; };
        if (name.size() != 5 || !dig(name[0]) || !dig(name[1]) || name[2] != '_' || !dig(name[3]) || !dig(name[4]))
            return false;
        h = (name[0] - '0') * 10 + (name[1] - '0');
        n = (name[3] - '0') * 10 + (name[4] - '0');
        return h <= 23 && n <= 59;
    };
    for (int y = 0; y <= 99; ++y) {
        const std::string yyyy = "20" + two(y);
        // The listing is taken once and matched in memory, so years and months without folders
        // cost no further listing.
        if (!any("*_" + yyyy))
            continue;
        const std::string yKey = "y" + yyyy;
        nodes.push_back({yKey, yyyy, "rt", 1});
        for (int m = 1; m <= 12; ++m) {
            const std::string mm = two(m);
            if (!any(mm + "_*_" + yyyy))
                continue;
            const std::string mKey = yKey + "_m" + mm;
            nodes.push_back({mKey, monthText ? monthText(m) : mm, yKey, 2});
            for (int d = 1; d <= 31; ++d) {
                const std::string dd = two(d);
                const std::string day = mm + "_" + dd + "_" + yyyy;
                // Days need an exact name, so the loop can run to 31 in each month: a date that
                // has no folder adds no node.
                if (!rootNames.count(day))
                    continue;
                const std::string dKey = mKey + "_d" + dd;
                nodes.push_back({dKey, dd, mKey, 3});
                if (yield)
                    yield();
                // One listing per day in place of the 1,440 probes: the
                // names a probe would find, in probe order.
                std::vector<std::string> names = list(day + "\\*");
                auto leftOver = [](const std::string& name) {
                    auto ends = [&name](std::string_view s) {
                        return name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
                    };
                    return ends(".~old") || ends(".~new");
                };
                // Names ending in ".~old" or ".~new" are taken as traces of an unfinished write.
                // Recovery can change what the folder holds, so it is listed again before times
                // are read.
                if (recoverDay && std::any_of(names.begin(), names.end(), leftOver)) {
                    recoverDay(day);
                    names = list(day + "\\*");
                }
                std::vector<std::pair<int, int>> times;
                for (const std::string& name : names) {
                    int h = 0, n = 0;
                    if (timeOf(name, h, n))
                        times.emplace_back(h, n);
                }
                std::sort(times.begin(), times.end());
                // Equal times would produce two nodes with the same key. unique removes neighbours
                // only, hence the sort before it.
                times.erase(std::unique(times.begin(), times.end()), times.end());
                for (auto [h, n] : times) {
                    const std::string t = two(h) + ":" + two(n);
                    nodes.push_back({dKey + "_t" + t, t, dKey, 4});
                }
            }
        }
    }
    return nodes;
}

// Reverses the key layout of MakeDateTree: "y2024_m03_d15_t09:30" gives the date "03_15_2024" and
// the time "09_30". Keys of years, months and days have no "_t" and are refused, leaving date and
// time untouched.
bool setOfKey(std::string_view key, std::string& date, std::string& time)
{
    // A full time key is 20 characters long, and the last cut below takes characters 19 and 20.
    if (key.find("_t") == std::string_view::npos || key.size() < 20)
        return false;
    date = vb::mid(key, 8, 2) + "_" + vb::mid(key, 12, 2) + "_" + vb::mid(key, 2, 4);
    time = vb::mid(key, 16, 2) + "_" + vb::mid(key, 19, 2);
    return true;
}

// ---- printed charts ----

int chartCase(double W, double H, double SW, double SH) { return (H <= SH / 2 ? 0 : 1) + (W <= SW ? 2 : 4); }

// Takes n from chartCase and scales both sides by one factor, so the chart keeps its proportions.
ChartPlace placeChart(int n, double cw, double ch, double SW, double SH)
{
    double r = 1;
    double left = 0;
    switch (n) {
    case 2: left = (SW - cw) / 2; break;
    case 3:
        r = (SH / 2) / ch;
        left = (SW - cw) / 2;
        break;
    case 4: r = SW / cw; break;
    // The smaller factor satisfies both limits. A 2000 by 600 chart on a 1000 by 1000 page has
    // 0.83 and 0.5 to choose from, and prints at 1000 by 300.
    default: r = std::min((SH / 2) / ch, SW / cw); break;
    }
    return {cw * r, ch * r, left};
}

}  // namespace sales
