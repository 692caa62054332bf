// A printer that draws nothing and records every output with its position in
// twips, its font and its document and page number (tests).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "print/printer.h"

namespace ui::print {

class RecordingPrinter : public PrinterState {
public:
    struct Entry {
        std::string op;  // "text", "line", "rect", "picture", "newPage", "endDoc"
        std::string text;
        double x = 0, y = 0;    // twips (text: top left; line: start)
        double x2 = 0, y2 = 0;  // line end, rectangle corner, picture's lower right; twips
        int pen = 1;            // line and rectangle width, device pixels
        std::string font;
        double size = 0;
        bool bold = false, italic = false, underline = false;
        int document = 0, page = 0;  // from 1
        double zoom = 1;             // the magnification the output is drawn at
    };

    RecordingPrinter();

    const std::vector<Entry>& log() const { return log_; }
    std::vector<Entry> texts() const;  // the "text" entries only
    void clear() { log_.clear(); }
    int documentsEnded() const { return ended_; }

    // Metrics: width and height in twips of a text in the current font; the
    // average character width sets the print zones.
    std::function<double(const RecordingPrinter&)> averageCharWidth;
    std::function<double(const RecordingPrinter&, std::string_view)> widthOf;
    std::function<double(const RecordingPrinter&, std::string_view)> heightOf;
    double pageWidthTwips = 11520, pageHeightTwips = 15120;
    std::string name = "Recorder";
    // Makes the next output fail (a printer that went away).
    bool failing = false;

    void printText(std::string_view text) override;
    void line(double x1, double y1, double x2, double y2) override;
    void printInline(std::string_view text) override;
    void newLine() override;
    void nextZone() override;
    void rectangle(double x1, double y1, double x2, double y2) override;
    void setPenWidth(int pixels) override { pen_ = pixels; }
    void paintPicture(const QImage& picture, double x, double y, double width, double height) override;
    double textWidth(std::string_view text) override { return widthOf(*this, text); }
    double textHeight(std::string_view text) override { return heightOf(*this, text); }
    double pageWidth() override { return pageWidthTwips; }
    double pageHeight() override { return pageHeightTwips; }
    void newPage() override;
    void endDoc() override;
    std::string deviceName() const override { return name; }
    std::string driverName() const override { return "winspool"; }
    std::string port() const override { return "FILE:"; }
    Orientation orientation() const override { return orientation_; }
    void setOrientation(Orientation o) override { orientation_ = o; }
    int duplex() const override { return duplex_; }
    void setDuplex(int d) override { duplex_ = d; }
    int copies() const override { return copies_; }
    void setCopies(int n) override { copies_ = n; }

private:
    Entry entry(const std::string& op);
    void open();
    // Opens the document and logs a text at the current position, or a
    // shape from one corner to the other; scale units in, twips logged.
    void logText(std::string_view text);
    void logShape(const std::string& op, double x1, double y1, double x2, double y2);

    std::vector<Entry> log_;
    Orientation orientation_ = Orientation::Portrait;
    int duplex_ = 1, copies_ = 1;
    int document_ = 0, page_ = 0;
    bool open_ = false;
    int ended_ = 0;
};

}  // namespace ui::print
