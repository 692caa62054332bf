// The printer object the printouts draw on: a font, a current position, text
// and lines in twips (or in character units of 120 x 240 twips), pages and
// documents, and the printer's settings. Texts are cp1252 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace ui::print {

// A failure of the printer (it cannot be opened, a file cannot be written).
class PrinterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ScaleMode { Twips = 1, Characters = 4 };
enum class Orientation { Portrait = 1, Landscape = 2 };

class Printer {
public:
    virtual ~Printer() = default;

    virtual std::string fontName() const = 0;
    virtual void setFontName(const std::string& name) = 0;
    virtual double fontSize() const = 0;
    virtual void setFontSize(double points) = 0;
    virtual bool fontBold() const = 0;
    virtual void setFontBold(bool on) = 0;
    virtual bool fontItalic() const = 0;
    virtual void setFontItalic(bool on) = 0;
    // The title emphasis: underlined text.
    virtual bool fontUnderline() const = 0;
    virtual void setFontUnderline(bool on) = 0;

    // Position of the next text's top left corner, in the scale's units.
    virtual double currentX() const = 0;
    virtual void setCurrentX(double x) = 0;
    virtual double currentY() const = 0;
    virtual void setCurrentY(double y) = 0;
    virtual ScaleMode scaleMode() const = 0;
    virtual void setScaleMode(ScaleMode mode) = 0;

    // Prints the text at the current position, then moves to the start of
    // the next line (CurrentX 0, CurrentY one line lower).
    virtual void printText(std::string_view text) = 0;
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    // Prints the text at the current position without ending the line: x
    // moves right by the text's width, y stays.
    virtual void printInline(std::string_view text) = 0;
    // CurrentX 0, CurrentY one line lower.
    virtual void newLine() = 0;
    // CurrentX to the start of the next print zone (14 average character
    // widths of the current font each).
    virtual void nextZone() = 0;
    // A rectangle outline; the position is left at (x2, y2).
    virtual void rectangle(double x1, double y1, double x2, double y2) = 0;
    // Width of lines and outlines in device pixels (1 at start).
    virtual int penWidth() const = 0;
    virtual void setPenWidth(int pixels) = 0;
    // Magnification of everything drawn from here on (texts, lines,
    // pictures and their positions alike) until the document ends; 1 at
    // start. Positions, text widths and the page size stay unmagnified, so
    // a page drawn at zoom z fills z times the room its coordinates name.
    virtual double zoom() const = 0;
    virtual void setZoom(double factor) = 0;
    // Paints the picture scaled into the rectangle (scale units).
    virtual void paintPicture(const QImage& picture, double x, double y, double width, double height) = 0;
    // Twips, whatever the scale.
    virtual double textWidth(std::string_view text) = 0;
    virtual double textHeight(std::string_view text) = 0;
    // The drawing area in twips.
    virtual double pageWidth() = 0;
    virtual double pageHeight() = 0;

    virtual void newPage() = 0;
    // Ends the current document (nothing happens when none is open); the
    // next output starts a new one.
    virtual void endDoc() = 0;

    virtual std::string deviceName() const = 0;
    virtual std::string driverName() const = 0;
    virtual std::string port() const = 0;
    virtual Orientation orientation() const = 0;
    virtual void setOrientation(Orientation o) = 0;
    virtual int duplex() const = 0;  // 1 simplex, 2 long edge, 3 short edge
    virtual void setDuplex(int d) = 0;
    virtual int copies() const = 0;
    virtual void setCopies(int n) = 0;
};

// The settings every printer keeps as plain values: the font, the current
// position in the scale's units, the scale and the pen. What is drawn, and
// how, is the device's.
class PrinterState : public Printer {
public:
    std::string fontName() const override { return font_; }
    void setFontName(const std::string& n) override { font_ = n; }
    double fontSize() const override { return size_; }
    void setFontSize(double p) override { size_ = p; }
    bool fontBold() const override { return bold_; }
    void setFontBold(bool on) override { bold_ = on; }
    bool fontItalic() const override { return italic_; }
    void setFontItalic(bool on) override { italic_ = on; }
    bool fontUnderline() const override { return underline_; }
    void setFontUnderline(bool on) override { underline_ = on; }
    double currentX() const override { return x_; }
    void setCurrentX(double x) override { x_ = x; }
    double currentY() const override { return y_; }
    void setCurrentY(double y) override { y_ = y; }
    ScaleMode scaleMode() const override { return scale_; }
    void setScaleMode(ScaleMode m) override { scale_ = m; }
    int penWidth() const override { return pen_; }
    double zoom() const override { return zoom_; }
    void setZoom(double f) override { zoom_ = f > 0 ? f : 1; }

protected:
    // Twips per scale unit across and down.
    double unitX() const { return scale_ == ScaleMode::Characters ? 120 : 1; }
    double unitY() const { return scale_ == ScaleMode::Characters ? 240 : 1; }

    std::string font_ = "Arial";
    double size_ = 10;
    bool bold_ = false, italic_ = false, underline_ = false;
    double x_ = 0, y_ = 0;
    int pen_ = 1;
    double zoom_ = 1;
    ScaleMode scale_ = ScaleMode::Twips;
};

// The printers the set-up dialog offers, and the one printouts go to.
class PrinterService {
public:
    virtual ~PrinterService() = default;
    virtual std::vector<std::string> installedPrinters() = 0;
    virtual Printer& current() = 0;
    // Makes the printer of that name current; false when there is none.
    virtual bool select(const std::string& name) = 0;
};

// The process-wide service: the one set last. A program installs the Qt
// printers at start (ui::installQtServices); with none set, printers() stops
// a debug build and otherwise offers no printer, whose output raises
// PrinterError.
PrinterService& printers();
// Sets the service (not owned); nullptr: none.
void setPrinterService(PrinterService* service);

}  // namespace ui::print
