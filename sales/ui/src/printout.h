// The sales printouts on the program's printer: the grid drawing's surface
// on the printer object, and the frame both printouts share (the set-up
// dialog, the wait box, the processing mode, the failure message).
#pragma once

#include <functional>

#include "print/printer.h"
#include "sales/printout.h"

class QWidget;

namespace kavora::salesui {

// The grid drawing's surface on a printer in twips.
class PrinterSurface : public sales::PrintSurface {
public:
    explicit PrinterSurface(ui::print::Printer& p) : p_(p) {}
    double currentX() const override { return p_.currentX(); }
    double currentY() const override { return p_.currentY(); }
    void setCurrentX(double x) override { p_.setCurrentX(x); }
    void setCurrentY(double y) override { p_.setCurrentY(y); }
    void print(std::string_view text) override { p_.printInline(text); }
    void newLine() override { p_.newLine(); }
    void skipZone() override { p_.nextZone(); }
    double textWidth(std::string_view text) override { return p_.textWidth(text); }
    double textHeight(std::string_view text) override { return p_.textHeight(text); }
    void line(double x1, double y1, double x2, double y2) override
    {
        p_.line(x1, y1, x2, y2);
        p_.setCurrentX(x2);
        p_.setCurrentY(y2);
    }
    void rectangle(double x1, double y1, double x2, double y2) override { p_.rectangle(x1, y1, x2, y2); }
    void setPenWidth(int pixels) override { p_.setPenWidth(pixels); }
    double printableHeight() override { return p_.pageHeight(); }
    void newPage() override { p_.newPage(); }

private:
    ui::print::Printer& p_;
};

// The set-up dialog (print set-up form) for owner; then the wait box goes
// and ProcMode is 50 whatever the outcome. Chosen: draw runs on the current
// printer in twips (a failure ends the drawing there) and the document is
// ended, so what was drawn is printed. Cancelled: nothing more. Failed: the
// default pointer and the [Print Dialog] ng_mes / ng_title box.
void runPrintout(QWidget* owner, const std::function<void(ui::print::Printer&)>& draw);

// The four date and time captions of the result list.
void reportHeaderCaptions(sales::GridPrintout& g);

}  // namespace kavora::salesui
