// The grid printout of a sales report: title box, report header lines and
// the table with thick outer and thin inner lines, drawn on any printer
// surface that follows the printer object's print rules (twips, a current
// position that text output advances, print zones of 14 character widths).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sales {

struct PrintSurface {
    virtual ~PrintSurface() = default;
    virtual double currentX() const = 0;
    virtual double currentY() const = 0;
    virtual void setCurrentX(double x) = 0;
    virtual void setCurrentY(double y) = 0;
    // Text at the current position; x moves right by its width, y stays.
    virtual void print(std::string_view text) = 0;
    // x to 0, y down one text line.
    virtual void newLine() = 0;
    // x to the start of the next print zone.
    virtual void skipZone() = 0;
    virtual double textWidth(std::string_view text) = 0;
    virtual double textHeight(std::string_view text) = 0;
    // Both leave the current position at (x2, y2).
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    virtual void rectangle(double x1, double y1, double x2, double y2) = 0;
    virtual void setPenWidth(int pixels) = 0;
    virtual double printableHeight() = 0;
    virtual void newPage() = 0;
};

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
// box, the header lines and the header row.
void DrawSalesGridPage(PrintSurface& p, const GridPrintout& g);

// The report header lines (date and time of the set) from the current position.
void PrintReportHeader(PrintSurface& p, const GridPrintout& g);

}  // namespace sales
