// The printouts' side that knows windows: a window read as the printers read
// it, the printer set-up dialog, the temporary data file's clean-up, and the
// print steps the card windows run while a print run goes through the cards.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kavora/print.h"

namespace ui {
class FormHost;
}

namespace kavora {

// A window and its controls in their order (the card editor's collection,
// the tax card's fixed list). Kinds come from the widget classes; Tag is the
// widget's "Tag" property; rectangles are ui::twips::twipsRect.
class WidgetPrintableWindow : public PrintableWindow {
public:
    WidgetPrintableWindow(QWidget* window, std::vector<QWidget*> controls);
    ~WidgetPrintableWindow() override;
    std::string caption() const override;
    double height() const override;
    std::vector<PrintControl> controls() const override;
    std::optional<PrintControl> control(std::string_view name) const override;
    std::optional<PrintControl> dlCombo(int index) const override;
    double command1Left() const override;
    double textWidthA() const override;
    PrintGrid* grid(std::string_view name) override;
    // The control of the card's "Title" display item.
    std::optional<PrintControl> titleControl() const;
    // The first control whose Tag begins with "Grid".
    PrintGrid* firstGrid();

    static PrintControl describe(QWidget* w);

private:
    QWidget* window_;
    std::vector<QPointer<QWidget>> controls_;
    std::vector<std::unique_ptr<PrintGrid>> grids_;
};

// --- what a window tells the print step ---
// A window that keeps its controls in an ordered collection of its own (the
// card editor, the tax card) registers it here, and a list card that pages
// through its records registers the paging; any other window is read in the
// order its controls were made, as one page.
struct PrintSource {
    std::function<std::vector<QWidget*>()> controls;
    // Shows the first page of records; false: the card has no pages.
    std::function<bool()> firstRecordPage;
    // Shows the next page of records; false: the last page is shown.
    std::function<bool()> nextRecordPage;
};
// Registered for the window's lifetime (an empty source forgets it).
void setPrintSource(ui::FormHost* window, PrintSource source);
// The window's controls in its order: the registered ones, else in the order
// they were made (those with a Tag).
std::vector<QWidget*> printOrder(ui::FormHost& window);

// --- the printer set-up dialog ---
// The dialog is services().printerSetupUi, a Qt dialog of our own while
// that is empty.
// Shows the set-up dialog seeded with the current printer and applies the
// choice: 0 applied, 12 cancelled, 4104 no usable printer (none offered, or
// no system printer and no PDF folder). Flags 64 make it the "Print Setup" dialog.
std::int32_t PrinterSetupDialog(QWidget* owner, std::optional<std::int32_t> flags = std::nullopt);
// The printer of that name among the installed ones: an exact match (case
// ignored) first, else the last whose first 31 characters match.
std::optional<std::string> matchPrinterName(const std::vector<std::string>& installed, const std::string& wanted);

// ProcMode 30, then the transfer driver loaded and unloaded: it deletes the
// temporary all-RAM data file.
void RunDeleteTempDat();

// The home card's print-all run: flags set, the open document ended, the
// print-cancel box loaded, the first service card opened, and the
// box shown without blocking. No control of the program starts it.
void PrintAll();

// Installs the print steps of the card windows and the tax card.
void installPrintSteps();
// Ends a run after a failure: the document ended, the flags cleared, the
// cancel box gone, and the printer message shown.
void AbortPrintRun();

}  // namespace kavora
