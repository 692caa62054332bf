// The print state of kavora and the printouts of its cards: one card window
// with its title and values, a list card's grid in columns, and the tax
// table. The windows are read through PrintableWindow; output goes to the
// current printer of ui::print::printers(). Positions are twips.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kavora/services.h"

namespace ui::print {
class Printer;
}

namespace kavora {

struct PrintState {
    std::int32_t PrintLineTop = 0;  // twips from the top of the page
    float PrintScale = 0;
    std::int32_t PrintCancelShown = 0;
    std::array<float, 8> TaxLabelTops{};
    float TaxLabelRight = 0;
    bool TaxLabelsPrinted = false;  // the values need the labels of the same printout
};

PrintState& printState();

// What the printouts ask of the windows while they print is
// services().printHooks, set by the windows.

// Ends any print run: both run flags and PrintLineTop back to 0.
void ClearPrintFlags();
// PrintLineTop = 0 (a run begins).
void ResetPrintState();
// Ends the printer's current document.
void EndPrintDocument();

// A number made a 16-bit integer: nearest, halves to even; outside the
// range it raises PrintOverflow.
class PrintOverflow : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};
std::int16_t int16(double v);

// --- the window as the printers read it ---
struct PrintControl {
    enum class Kind { Label, Text, List, Button, Grid, Other };
    Kind kind = Kind::Other;
    std::string name;
    std::string tag;
    double left = 0, top = 0, width = 0, height = 0;  // twips
    std::string text;                                 // Caption of a label, Text of the others (cp1252)
    bool bold = false, italic = false;
};

class PrintGrid {
public:
    virtual ~PrintGrid() = default;
    virtual int cols() const = 0;
    virtual int rows() const = 0;
    virtual int row() const = 0;
    virtual int col() const = 0;
    virtual void setRow(int r) = 0;
    virtual void setCol(int c) = 0;
    virtual std::string text() const = 0;   // of the current cell
    virtual int colWidth(int c) const = 0;  // twips
    virtual int highLight() const = 0;
    virtual void setHighLight(int mode) = 0;
};

class PrintableWindow {
public:
    virtual ~PrintableWindow() = default;
    virtual std::string caption() const = 0;
    virtual double height() const = 0;
    // The window's controls in its own order.
    virtual std::vector<PrintControl> controls() const = 0;
    virtual std::optional<PrintControl> control(std::string_view name) const = 0;
    // Element `index` of the drop-down lists DLCombo.
    virtual std::optional<PrintControl> dlCombo(int index) const = 0;
    virtual double command1Left() const = 0;
    // Width in twips of "A" in the card font.
    virtual double textWidthA() const = 0;
    // The grid control of that name (nullptr: none).
    virtual PrintGrid* grid(std::string_view name) = 0;
};

// --- card printing ---
void PrintControlText(const PrintControl& c, std::int16_t x, std::int16_t y);
std::int16_t PrintCardLayout(PrintableWindow& w, const PrintControl& title);
void PrintCardPage(PrintableWindow& w, const PrintControl& title);

// --- grid printing ---
void PrintGridPage(PrintableWindow& w, const PrintControl& title, PrintGrid& g);
std::int16_t PrintGridCells(PrintableWindow& w, const PrintControl& title, PrintGrid& g, std::int16_t& startCol,
                            std::int16_t& startRow);
void PrintGridText(const PrintControl& title, double x, double y);
std::int16_t GridRowsPerPage(float pageHeight, std::int16_t y0, std::int16_t lineHeight);

// --- tax table printing ---
void PrintTaxTable(PrintableWindow& f, const PrintControl& title);
std::int16_t PrintTaxTableLabels(PrintableWindow& f, const PrintControl& title);
void PrintTaxTableValues(PrintableWindow& f);

}  // namespace kavora
