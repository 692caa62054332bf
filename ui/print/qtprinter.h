// The printers of the system (CUPS) and the PDF printer, through QPrinter
// and QPainter in units of one twip. The PDF printer ("PDF") writes each
// document to a new file print-NNNN.pdf, readable by the user alone, in
// [Printer] PdfFolder of the platform settings ($HOME/kavora-prints by
// default), on Letter (or [Printer] Paper=A4) with 0.25 inch margins, and
// says in an information box which file it wrote when it ends a document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "print/printer.h"

class QPrinter;
class QPainter;
class QFont;
class QSizeF;

namespace ui::print {

constexpr const char* kPdfPrinter = "PDF";

class QtPrinterDevice : public PrinterState {
public:
    explicit QtPrinterDevice(const std::string& name);
    ~QtPrinterDevice() override;

    // The folder the PDF printer writes to, made (mode 0700) when missing;
    // empty when it cannot be made.
    static std::string pdfFolder(bool create);
    // The file of the last document the PDF printer wrote.
    const std::string& lastFile() const { return lastFile_; }

    void printText(std::string_view text) override;
    void line(double x1, double y1, double x2, double y2) override;
    void printInline(std::string_view text) override;
    void newLine() override;
    void nextZone() override;
    void rectangle(double x1, double y1, double x2, double y2) override;
    void setPenWidth(int pixels) override { pen_ = pixels < 1 ? 1 : pixels; }
    void paintPicture(const QImage& picture, double x, double y, double width, double height) override;
    double textWidth(std::string_view text) override;
    double textHeight(std::string_view text) override;
    double pageWidth() override;
    double pageHeight() override;
    void newPage() override;
    void endDoc() override;
    std::string deviceName() const override { return name_; }
    std::string driverName() const override;
    std::string port() const override;
    Orientation orientation() const override;
    void setOrientation(Orientation o) override;
    int duplex() const override;
    void setDuplex(int d) override;
    int copies() const override;
    void setCopies(int n) override;

private:
    QFont qfont() const;
    // Opens the document when none is, and sets the twip unit and the zoom.
    QPainter& paint();
    void begin();
    // Ends the open document; the PDF printer names its file when told to.
    void finish(bool tell);
    // Draws the text at the current position; its advance and height in twips.
    QSizeF drawAtCurrent(std::string_view text);

    std::string name_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    std::string lastFile_;
};

// The system's printers and the PDF printer; the current one at start is
// [Printer] Device when set, else the system's default, else "PDF".
class QtPrinterService : public PrinterService {
public:
    QtPrinterService();
    ~QtPrinterService() override;
    std::vector<std::string> installedPrinters() override;
    Printer& current() override;
    bool select(const std::string& name) override;
    // Tests: the system printers the service offers (nullptr: CUPS).
    void setSystemPrinters(std::unique_ptr<std::vector<std::string>> names) { fake_ = std::move(names); }

private:
    std::unique_ptr<QtPrinterDevice> current_;
    std::unique_ptr<std::vector<std::string>> fake_;
};

// Makes the Qt printers the process-wide service (one service for the
// process, whatever was selected on it stays); a program does it at start
// through ui::installQtServices().
void installQtPrinters();

}  // namespace ui::print
