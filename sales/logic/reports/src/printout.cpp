#include "sales/printout.h"

#include <algorithm>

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

// A header text as lines that leave a blank free at each side of the
// column, as the cells do, broken at blanks; a word wider than that keeps a
// line of its own, whole.
std::vector<std::string> headerLines(Printer& p, const std::string& s, double w)
{
    w -= 2 * p.textWidth(" ");
    if (p.textWidth(s) <= w)
        return {s};
    std::vector<std::string> lines;
    std::string lineText;
    std::size_t at = 0;
    while (at < s.size()) {
        const std::size_t blank = s.find(' ', at);
        const std::string word = s.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
        at = blank == std::string::npos ? s.size() : blank + 1;
        if (word.empty())
            continue;
        const std::string longer = lineText.empty() ? word : lineText + " " + word;
        if (lineText.empty() || p.textWidth(longer) <= w) {
            lineText = longer;
        } else {
            lines.push_back(lineText);
            lineText = word;
        }
    }
    if (!lineText.empty())
        lines.push_back(lineText);
    if (lines.empty())
        lines.push_back(s);
    return lines;
}

// Title box, header lines and header row with its verticals; returns the
// column edges. A header too wide for its column takes more lines and the
// header row grows to the tallest, the shorter headers centred in it.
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
    p.rectangle(x, y, x - p.textWidth(title), y + p.textHeight(title));
    p.newLine();

    PrintReportHeader(p, g);

    std::vector<std::vector<std::string>> heads(static_cast<std::size_t>(cols));
    std::size_t tallest = 1;
    for (int i = 0; i < cols; ++i) {
        heads[static_cast<std::size_t>(i)] = headerLines(p, g.cell(0, i), g.widths[static_cast<std::size_t>(i)]);
        tallest = std::max(tallest, heads[static_cast<std::size_t>(i)].size());
    }
    const double lineHeight = tallest > 1 ? p.textHeight("X") : 0;

    std::vector<double> edge(static_cast<std::size_t>(cols) + 2, 0);
    const double y0 = p.currentY();
    p.printInline("        ");
    for (int i = 0; i < cols; ++i) {
        const std::vector<std::string>& lines = heads[static_cast<std::size_t>(i)];
        const double w = g.widths[static_cast<std::size_t>(i)];
        edge[static_cast<std::size_t>(i)] = p.currentX();
        if (tallest == 1) {
            p.setCurrentX(p.currentX() + (w - p.textWidth(lines[0])) / 2);
            p.printInline(lines[0]);
        } else {
            const double top = y0 + static_cast<double>(tallest - lines.size()) * lineHeight / 2;
            for (std::size_t j = 0; j < lines.size(); ++j) {
                p.setCurrentX(edge[static_cast<std::size_t>(i)] + (w - p.textWidth(lines[j])) / 2);
                p.setCurrentY(top + static_cast<double>(j) * lineHeight);
                p.printInline(lines[j]);
            }
            p.setCurrentY(y0);
        }
        p.setCurrentX(edge[static_cast<std::size_t>(i)] + w);
    }
    edge[static_cast<std::size_t>(cols)] = p.currentX();
    const double top = p.currentY();
    lineTo(p, edge[0], top, edge[static_cast<std::size_t>(cols)], top);
    for (std::size_t j = 0; j < tallest; ++j)
        p.newLine();
    for (int i = 0; i < cols; ++i) {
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
    // A table wider than the page would lose its right-hand columns: the
    // whole page is then drawn smaller, at the one scale that brings the
    // table's right edge to the printable width.
    double right = p.textWidth("        ");
    for (int w : g.widths)
        right += w;
    const double room = p.pageWidth();
    if (right * p.zoom() > room && room > 0)
        p.setZoom(room / right);
    const double pageHeight = p.pageHeight() / p.zoom();
    std::vector<double> edge = drawPageHead(p, g);
    for (int r = 1; r < g.rows; ++r) {
        // A row that would pass the page's end starts a new page.
        if (p.currentY() + p.textHeight("X") > pageHeight && r > 1) {
            bottomRule(p, edge, cols);
            p.newPage();
            edge = drawPageHead(p, g);
        }
        const double y = p.currentY();
        lineTo(p, edge[0], y, edge[static_cast<std::size_t>(cols)], y);
        p.setCurrentX(edge[0]);
        p.setCurrentY(y);
        p.printInline(" " + g.cell(r, 0));
        for (int c = 1; c < cols; ++c) {
            const std::string s = g.cell(r, c) + " ";
            const double w = g.widths[static_cast<std::size_t>(c)];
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
