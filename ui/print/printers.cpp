#include <cassert>
#include <cstdio>

#include "print/printer.h"

namespace ui::print {

namespace {

// The printer of a process that installed no printer service: it keeps its
// settings but cannot print, so every print path ends in its PrinterError,
// which each of them already reports to the user, instead of a crash.
class NoPrinter : public PrinterState {
public:
    [[noreturn]] static void fail() { throw PrinterError("no printer is installed"); }

    void printText(std::string_view) override { fail(); }
    void line(double, double, double, double) override { fail(); }
    void printInline(std::string_view) override { fail(); }
    void newLine() override { fail(); }
    void nextZone() override { fail(); }
    void rectangle(double, double, double, double) override { fail(); }
    void setPenWidth(int pixels) override { pen_ = pixels < 1 ? 1 : pixels; }
    void paintPicture(const QImage&, double, double, double, double) override { fail(); }
    double textWidth(std::string_view) override { fail(); }
    double textHeight(std::string_view) override { fail(); }
    double pageWidth() override { fail(); }
    double pageHeight() override { fail(); }
    void newPage() override { fail(); }
    void endDoc() override {}
    std::string deviceName() const override { return {}; }
    std::string driverName() const override { return {}; }
    std::string port() const override { return {}; }
    Orientation orientation() const override { return orientation_; }
    void setOrientation(Orientation o) override { orientation_ = o; }
    int duplex() const override { return duplex_; }
    void setDuplex(int d) override { duplex_ = d; }
    int copies() const override { return copies_; }
    void setCopies(int n) override { copies_ = n < 1 ? 1 : n; }

private:
    Orientation orientation_ = Orientation::Portrait;
    int duplex_ = 1;
    int copies_ = 1;
};

class NoPrinterService : public PrinterService {
public:
    std::vector<std::string> installedPrinters() override { return {}; }
    Printer& current() override { return printer_; }
    bool select(const std::string&) override { return false; }

private:
    NoPrinter printer_;
};

PrinterService* gService = nullptr;

PrinterService& noPrinters()
{
    // A program that prints must install its printers at start
    // (ui::installQtServices); say so where a developer sees it first.
    static bool told = false;
    if (!told) {
        told = true;
        std::fputs("kavora: no printer service is installed; printouts fail with \"no printer is installed\"\n",
                   stderr);
    }
    assert(!"no printer service is installed");
    static NoPrinterService none;
    return none;
}

}  // namespace

PrinterService& printers() { return gService ? *gService : noPrinters(); }

void setPrinterService(PrinterService* service) { gService = service; }

}  // namespace ui::print
