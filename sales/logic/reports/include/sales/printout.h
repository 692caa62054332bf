// The grid printout of a sales report: title box, report header lines and
// the table with thick outer and thin inner lines, drawn on the printer
// object in twips. Each line the grid draws leaves the current position at
// its end, as the rows and rules are laid out from there.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "print/printer.h"

namespace sales {

// What the grid printout reads: the report title, the four captions of the
// result list's date and time labels, the column widths (twips) and the cells.
struct GridPrintout {
    std::string title;
    std::string dateOfReport, ecrDate, time, ecrTime;
    std::vector<int> widths;
    int rows = 1;  // the header row included
    std::function<std::string(int row, int col)> cell;
};

// Draws the grid. Where the next row would pass the printable height the
// page ends with the thick bottom rule and the next one repeats the title
// box, the header lines and the header row. A table wider than the
// printable width is drawn at the printer's zoom that fits it (the zoom is
// left set for the rest of the document); a header wider than its column
// wraps at blanks.
void DrawSalesGridPage(ui::print::Printer& p, const GridPrintout& g);

// The report header lines (date and time of the set) from the current position.
void PrintReportHeader(ui::print::Printer& p, const GridPrintout& g);

}  // namespace sales
