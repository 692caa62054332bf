// The decisions of the sales views that need no window: which cells the
// result list places, the chart parameters, bar pages and top-10 pies, the
// stored-set tree and where a printed chart goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sales {

// ---- result list cells ----

// What the result list reads of the sales window.
struct ResultListInput {
    std::string machineName;
    bool afterUpload = false;                           // the sales window's Tag is not empty
    std::function<int(std::string_view)> box;           // check box value by name
    std::function<bool(std::string_view)> allSelected;  // "all" option by name
    std::function<std::string(std::string_view)> text;  // range text box by name
    std::string rangeAllText = "all";
};

enum class CellColour { Design, AllX1, AllX2 };

// One cell placed in a row: an element of one of the seven indexed sets.
struct ResultCell {
    std::string set;  // "cmdX1", "lblFromToX2", "lblRangeHyphen", ...
    int element = 0;
    std::string rowLabel;  // the row label whose Top the cell takes
    std::string heading;   // the column heading whose Left the cell takes
    std::string caption;   // empty: the element's own caption
    CellColour colour = CellColour::Design;
    int tab = 0;  // tab position of a button, 0 for labels
};

// The cells in placement order. A model outside the sales models lays out
// the Transaction row only (after GetSalesFileNum's message); a kind name
// the table lacks shows "SetControl of ResultULSales is NG" and is skipped.
std::vector<ResultCell> resultListCells(const ResultListInput& in);
// From & " ---- " & To, each right-aligned in four characters.
std::string rangeCaption(std::string_view from, std::string_view to);

// ---- charts ----

struct GraphParams {
    std::int16_t labelColumn = 0, qtyColumn = 0, amountColumn = 0;
    bool topTen = false;
};
// Parses the graph parameter string into p; 0 when it parsed, else 1..4
// (SetParamFromSales:NG1..NG4) with p unchanged.
int SetParamFromSales(std::string_view s, GraphParams& p);
// A chart value: the leading number of the text (exponent allowed), 0 when none.
double chartValue(std::string_view text);

// The type the clicked bar chart takes at a cycle step (0..5).
int chartTypeAtStep(int step);

constexpr int kBarPageRows = 50;
// Bar paging state of one opening of the chart window.
struct BarPaging {
    int rowsShown = 0;
    int lastPage = 1023;
    // Builds page p over n data rows: returns the first grid row (1-based)
    // and the row count of the page; nextEnabled is the next-page button's
    // state after the build (it is only ever switched off here).
    struct Page {
        int firstRow = 1;
        int rows = 0;
    };
    Page build(int p, int n, bool& nextEnabled);
};

struct Slice {
    std::string label;
    double value = 0;
};
// The ten largest slices, largest first (equal values keep their order),
// and an eleventh named `othersName` carrying the rest: with exactly 11
// rows its own value, with more the sum of all rows after the tenth.
std::vector<Slice> DoTop10(std::vector<Slice> slices, const std::string& othersName);

// ---- stored sets ----

struct DateNode {
    std::string key, text, parent;
    int level = 0;  // 0 root, 1 year, 2 month, 3 day, 4 time
};
// Lists names (files and folders) matching a Windows pattern relative to
// the report root.
using NameLister = std::function<std::vector<std::string>(const std::string& pattern)>;
// The tree of stored sets under the report root: root "rt", years "y2005",
// months "y2005_m02", days "y2005_m02_d18", times "y2005_m02_d18_t09:00", in
// ascending order, as probing every candidate name would find them. One
// listing of the root and one per day are taken. A day whose listing shows
// what an interrupted save left ("hh_mm.~old", "hh_mm.~new") is handed to
// recoverDay (its name relative to the root) and listed again, so that a
// set moved aside and never replaced is listed under its own name.
std::vector<DateNode> MakeDateTree(const NameLister& list, const std::string& rootText,
                                   const std::function<std::string(int month)>& monthText,
                                   const std::function<void()>& yield = {},
                                   const std::function<void(const std::string& day)>& recoverDay = {});
// What the stored-sets window hands MakeDateTree as recoverDay: every set of
// the day recovered under its own lock (the folder relative to the current one).
void recoverStoredDay(const std::string& day);
// A time node's key -> "MM_DD_YYYY" and "hh_mm"; false for other keys.
bool setOfKey(std::string_view key, std::string& date, std::string& time);

// ---- printed charts ----

// Layout case 2..5 of the chart pair: W, H the larger on-screen size, SW, SH the printable size.
int chartCase(double W, double H, double SW, double SH);
struct ChartPlace {
    double width = 0, height = 0, left = 0;
};
ChartPlace placeChart(int n, double cw, double ch, double SW, double SH);

}  // namespace sales
