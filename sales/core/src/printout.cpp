/*
 * Draws the report grid page by page on a printer whose current position is the shared state of
 * all steps. DrawSalesGridPage has drawPageHead print the title box, header lines and header row,
 * and places every later cell by the column edges it returns. Each row draws its own top rule and
 * verticals, and bottomRule closes a page. Pen width 3 is for the outer frame and 1 for inner
 * lines, so each step must leave the width the next one expects.
 */
#include "sales/printout.h"

namespace sales {

using ui::print::Printer;

void PrintReportHeader(Printer& p, const GridPrintout& g)
{
    p.nextZone();
    p.printInline(g.dateOfReport);
    p.printInline(" : " + g.ecrDate);
    p.printInline("    " + g.time);
    p.printInline(" :  " + g.ecrTime);
    p.newLine();
    p.newLine();
}

namespace {

// A line that leaves the current position at its end (the printer's own
// line() leaves the position where it was).
void lineTo(Printer& p, double x1, double y1, double x2, double y2)
{
    p.line(x1, y1, x2, y2);
    p.setCurrentX(x2);
    p.setCurrentY(y2);
}

// Title box, header lines and header row with its verticals; returns the
// column edges.
std::vector<double> drawPageHead(Printer& p, const GridPrintout& g)
{
    const int cols = static_cast<int>(g.widths.size());
    const std::string title = "  " + g.title + "  ";
    p.setCurrentX(0);
    p.setCurrentY(0);
    p.printInline("    ");
    p.printInline(title);
    p.setPenWidth(3);
    const double x = p.currentX(), y = p.currentY();
    // Printing has moved x to the right end of the title, so the box is drawn back to the left by
    // the text's width.
    p.rectangle(x, y, x - p.textWidth(title), y + p.textHeight(title));
    p.newLine();

    PrintReportHeader(p, g);

    // edge[i] is the left edge of column i, and edge[cols] the right edge of the table.
    std::vector<double> edge(static_cast<std::size_t>(cols) + 2, 0);
    const double y0 = p.currentY();
    p.printInline("        ");
    for (int i = 0; i < cols; ++i) {
        const std::string s = g.cell(0, i);
        const double w = g.widths[static_cast<std::size_t>(i)];
        edge[static_cast<std::size_t>(i)] = p.currentX();
        // Centres the caption: a text 400 wide in a column of 1000 starts 300 in.
        p.setCurrentX(p.currentX() + (w - p.textWidth(s)) / 2);
        p.printInline(s);
        p.setCurrentX(edge[static_cast<std::size_t>(i)] + w);
    }
    edge[static_cast<std::size_t>(cols)] = p.currentX();
    const double top = p.currentY();
    lineTo(p, edge[0], top, edge[static_cast<std::size_t>(cols)], top);
    p.newLine();
    for (int i = 0; i < cols; ++i) {
        // lineTo ends at the row's bottom, so currentY is still right for the next vertical. Only
        // the first one is thick.
        lineTo(p, edge[static_cast<std::size_t>(i)], y0, edge[static_cast<std::size_t>(i)], p.currentY());
        p.setPenWidth(1);
    }
    p.setPenWidth(3);
    lineTo(p, edge[static_cast<std::size_t>(cols)], y0, edge[static_cast<std::size_t>(cols)], p.currentY());
    p.setPenWidth(1);
    return edge;
}

void bottomRule(Printer& p, const std::vector<double>& edge, int cols)
{
    p.setPenWidth(3);
    const double y = p.currentY();
    lineTo(p, edge[0], y, edge[static_cast<std::size_t>(cols)], y);
}

}  // namespace

void DrawSalesGridPage(Printer& p, const GridPrintout& g)
{
    const int cols = static_cast<int>(g.widths.size());
    std::vector<double> edge = drawPageHead(p, g);
    for (int r = 1; r < g.rows; ++r) {
        // A row that would pass the page's end starts a new page.
        if (p.currentY() + p.textHeight("X") > p.pageHeight() && r > 1) {
            bottomRule(p, edge, cols);
            p.newPage();
            edge = drawPageHead(p, g);
        }
        const double y = p.currentY();
        lineTo(p, edge[0], y, edge[static_cast<std::size_t>(cols)], y);
        // The rule has moved the position to the right edge, so it is set back before the text.
        p.setCurrentX(edge[0]);
        p.setCurrentY(y);
        p.printInline(" " + g.cell(r, 0));
        for (int c = 1; c < cols; ++c) {
            const std::string s = g.cell(r, c) + " ";
            const double w = g.widths[static_cast<std::size_t>(c)];
            // Right-aligns the text, with its trailing blank as the gap to the line.
            p.setCurrentX(edge[static_cast<std::size_t>(c)] + (w - p.textWidth(s)));
            p.printInline(s);
        }
        const double rowTop = p.currentY();
        p.newLine();
        p.setPenWidth(3);
        for (int c = 0; c < cols; ++c) {
            lineTo(p, edge[static_cast<std::size_t>(c)], rowTop, edge[static_cast<std::size_t>(c)], p.currentY());
            p.setPenWidth(1);
        }
        p.setPenWidth(3);
        lineTo(p, edge[static_cast<std::size_t>(cols)], rowTop, edge[static_cast<std::size_t>(cols)], p.currentY());
        p.setPenWidth(1);
    }
    bottomRule(p, edge, cols);
}

}  // namespace sales
