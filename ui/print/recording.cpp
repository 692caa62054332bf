/*
 * Keeps a log of drawing calls instead of printing, each entry with the font, pen, zoom, document
 * and page then in force. Logged positions are twips, while the current position stays in scale
 * units: methods multiply by unitX and unitY for the log and divide to advance.
 */
#include "print/recording.h"

#include <cmath>

namespace ui::print {

RecordingPrinter::RecordingPrinter()
{
    widthOf = [](const RecordingPrinter& p, std::string_view t) { return double(t.size()) * p.fontSize() * 10; };
    heightOf = [](const RecordingPrinter& p, std::string_view) { return p.fontSize() * 23; };
    // Calls widthOf at each use, so one assigned later changes the print zones too.
    averageCharWidth = [](const RecordingPrinter& p) { return p.widthOf(p, "x"); };
}

std::vector<RecordingPrinter::Entry> RecordingPrinter::texts() const
{
    std::vector<Entry> out;
    for (const Entry& e : log_)
        if (e.op == "text")
            out.push_back(e);
    return out;
}

void RecordingPrinter::open()
{
    // Checked first, so a failing printer opens no document and leaves the counts alone.
    if (failing)
        throw PrinterError("the printer " + name + " cannot be used");
    if (!open_) {
        open_ = true;
        ++document_;
        page_ = 1;
    }
}

RecordingPrinter::Entry RecordingPrinter::entry(const std::string& op)
{
    Entry e;
    e.op = op;
    e.font = font_;
    e.size = size_;
    e.bold = bold_;
    e.italic = italic_;
    e.underline = underline_;
    e.pen = pen_;
    e.document = document_;
    e.page = page_;
    e.zoom = zoom_;
    return e;
}

void RecordingPrinter::logText(std::string_view text)
{
    // Must come before entry(), which copies the document and page numbers that open() may change.
    open();
    Entry e = entry("text");
    e.text = std::string(text);
    e.x = x_ * unitX();
    e.y = y_ * unitY();
    log_.push_back(e);
}

void RecordingPrinter::logShape(const std::string& op, double x1, double y1, double x2, double y2)
{
    open();
    Entry e = entry(op);
    e.x = x1 * unitX();
    e.y = y1 * unitY();
    e.x2 = x2 * unitX();
    e.y2 = y2 * unitY();
    log_.push_back(e);
}

void RecordingPrinter::printText(std::string_view text)
{
    logText(text);
    const double h = textHeight(text);
    x_ = 0;
    // In character scale a height of 230 twips advances y by 230 / 240, about 0.96.
    y_ += h / unitY();
}

void RecordingPrinter::line(double x1, double y1, double x2, double y2) { logShape("line", x1, y1, x2, y2); }

void RecordingPrinter::printInline(std::string_view text)
{
    logText(text);
    x_ += textWidth(text) / unitX();
}

void RecordingPrinter::newLine()
{
    x_ = 0;
    y_ += textHeight("X") / unitY();
}

void RecordingPrinter::nextZone()
{
    const double zone = 14 * averageCharWidth(*this);
    // Guards the division. With a zone of 1400 twips, x at 0 moves to 1400, and x already at 1400
    // moves on to 2800.
    if (zone > 0)
        x_ = (std::floor(x_ * unitX() / zone) + 1) * zone / unitX();
}

void RecordingPrinter::rectangle(double x1, double y1, double x2, double y2)
{
    logShape("rect", x1, y1, x2, y2);
    x_ = x2;
    y_ = y2;
}

void RecordingPrinter::paintPicture(const QImage&, double x, double y, double width, double height)
{
    logShape("picture", x, y, x + width, y + height);
}

void RecordingPrinter::newPage()
{
    open();
    ++page_;
    // Logged after the count rises, so the entry bears the new page's number.
    log_.push_back(entry("newPage"));
    x_ = y_ = 0;
}

void RecordingPrinter::endDoc()
{
    if (!open_)
        return;
    if (failing)
        throw PrinterError("the printer " + name + " cannot be used");
    // Logged before the resets, so the entry still shows the document's zoom; font and pen carry
    // over to the next document.
    log_.push_back(entry("endDoc"));
    open_ = false;
    ++ended_;
    x_ = y_ = 0;
    zoom_ = 1;
}

}  // namespace ui::print
