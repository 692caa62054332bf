#include "sales/printout.h"

namespace sales {

void PrintReportHeader(PrintSurface& p, const GridPrintout& g)
{
    p.skipZone();
    p.print(g.dateOfReport);
    p.print(" : " + g.ecrDate);
    p.print("    " + g.time);
    p.print(" :  " + g.ecrTime);
    p.newLine();
    p.newLine();
}

namespace {

// Title box, header lines and header row with its verticals; returns the
// column edges.
std::vector<double> drawPageHead(PrintSurface& p, const GridPrintout& g)
{
    const int cols = static_cast<int>(g.widths.size());
    const std::string title = "  " + g.title + "  ";
    p.setCurrentX(0);
    p.setCurrentY(0);
    p.print("    ");
    p.print(title);
    p.setPenWidth(3);
    const double x = p.currentX(), y = p.currentY();
    p.rectangle(x, y, x - p.textWidth(title), y + p.textHeight(title));
    p.newLine();

    PrintReportHeader(p, g);

    std::vector<double> edge(static_cast<std::size_t>(cols) + 2, 0);
    const double y0 = p.currentY();
    p.print("        ");
    for (int i = 0; i < cols; ++i) {
        const std::string s = g.cell(0, i);
        const double w = g.widths[static_cast<std::size_t>(i)];
        edge[static_cast<std::size_t>(i)] = p.currentX();
        p.setCurrentX(p.currentX() + (w - p.textWidth(s)) / 2);
        p.print(s);
        p.setCurrentX(edge[static_cast<std::size_t>(i)] + w);
    }
    edge[static_cast<std::size_t>(cols)] = p.currentX();
    const double top = p.currentY();
    p.line(edge[0], top, edge[static_cast<std::size_t>(cols)], top);
    p.newLine();
    for (int i = 0; i < cols; ++i) {
        p.line(edge[static_cast<std::size_t>(i)], y0, edge[static_cast<std::size_t>(i)], p.currentY());
        p.setPenWidth(1);
    }
    p.setPenWidth(3);
    p.line(edge[static_cast<std::size_t>(cols)], y0, edge[static_cast<std::size_t>(cols)], p.currentY());
    p.setPenWidth(1);
    return edge;
}

void bottomRule(PrintSurface& p, const std::vector<double>& edge, int cols)
{
    p.setPenWidth(3);
    const double y = p.currentY();
    p.line(edge[0], y, edge[static_cast<std::size_t>(cols)], y);
}

}  // namespace

void DrawSalesGridPage(PrintSurface& p, const GridPrintout& g)
{
    const int cols = static_cast<int>(g.widths.size());
    std::vector<double> edge = drawPageHead(p, g);
    for (int r = 1; r < g.rows; ++r) {
        // A row that would pass the page's end starts a new page.
        if (p.currentY() + p.textHeight("X") > p.printableHeight() && r > 1) {
            bottomRule(p, edge, cols);
            p.newPage();
            edge = drawPageHead(p, g);
        }
        const double y = p.currentY();
        p.line(edge[0], y, edge[static_cast<std::size_t>(cols)], y);
        p.setCurrentX(edge[0]);
        p.setCurrentY(y);
        p.print(" " + g.cell(r, 0));
        for (int c = 1; c < cols; ++c) {
            const std::string s = g.cell(r, c) + " ";
            const double w = g.widths[static_cast<std::size_t>(c)];
            p.setCurrentX(edge[static_cast<std::size_t>(c)] + (w - p.textWidth(s)));
            p.print(s);
        }
        const double rowTop = p.currentY();
        p.newLine();
        p.setPenWidth(3);
        for (int c = 0; c < cols; ++c) {
            p.line(edge[static_cast<std::size_t>(c)], rowTop, edge[static_cast<std::size_t>(c)], p.currentY());
            p.setPenWidth(1);
        }
        p.setPenWidth(3);
        p.line(edge[static_cast<std::size_t>(cols)], rowTop, edge[static_cast<std::size_t>(cols)], p.currentY());
        p.setPenWidth(1);
    }
    bottomRule(p, edge, cols);
}

}  // namespace sales
