/*
 * Prints card windows, grids and the tax table on the current printer, scaling window positions by
 * the ratio of print font to card font. Single cards and the tax table share PrintState:
 * PrintLineTop carries the lowest printed edge from one card to the next, so cards of a print run
 * stack on a page until the next one no longer fits. The page functions must run first because
 * they set PrintScale, which the layout functions only read. The tax table prints in two calls,
 * labels and then values, joined by the label positions kept in PrintState. Positions pass through
 * a checked 16-bit conversion that throws when a value is out of range.
 */
#include "kavora/print.h"

#include <cmath>
#include <string>

#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "print/printer.h"

namespace kavora {

namespace {

ui::print::Printer& printer() { return ui::print::printers().current(); }

// The printer's font around a printout: size (as a 16-bit number), name,
// bold, italic and emphasis, restored in that order.
class SavedFont {
public:
    SavedFont()
        : p_(printer()), size_(int16(p_.fontSize())), name_(p_.fontName()), bold_(p_.fontBold()),
          italic_(p_.fontItalic()), underline_(p_.fontUnderline())
    {
    }
    // Runs on early returns and exceptions too, so a printout that stops halfway still gives the
    // font back. Objects may nest: each restores what it found, the innermost first.
    ~SavedFont()
    {
        p_.setFontSize(size_);
        p_.setFontName(name_);
        p_.setFontBold(bold_);
        p_.setFontItalic(italic_);
        p_.setFontUnderline(underline_);
    }
    SavedFont(const SavedFont&) = delete;
    SavedFont& operator=(const SavedFont&) = delete;

private:
    // Must stay the first member: members are initialised in declaration order, and the others
    // read their values through it.
    ui::print::Printer& p_;
    std::int16_t size_;
    std::string name_;
    bool bold_, italic_, underline_;
};

void usePrintFont(ui::print::Printer& p)
{
    const Globals& g = globals();
    p.setFontName(g.PrintFontName);
    p.setFontSize(g.PrintFontSize);
    p.setFontBold(g.PrintFontBold);
    p.setFontItalic(g.PrintFontItalic);
}

// With the default sizes, print 9 and card 8, this gives 9 / 8 * 1.2 = 1.35. A changed font size
// therefore moves every scaled position as well.
float printScale()
{
    const Globals& g = globals();
    return float(float(g.PrintFontSize) / float(g.CardFontSize) * 1.2f);
}

void focusCancel()
{
    if (appState().PrintRunActive == 1 && services().printHooks.focusCancel)
        services().printHooks.focusCancel();
}

// Needs both run flags, unlike focusCancel, which needs PrintRunActive alone. The hook may end the
// run by clearing the flags, so callers should not assume they are unchanged afterwards.
void letCancelAct()
{
    if (appState().PrintRunActive == 1 && appState().PrintRunCardActive == 1 && services().printHooks.processEvents)
        services().printHooks.processEvents();
}

std::string trimRight(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

bool endsWith(const std::string& s, std::string_view tail)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

PrintState& printState()
{
    static PrintState s;
    return s;
}

namespace {
// The initialiser exists for its side effect, registering the reset before main. The reset assigns
// into the existing object, so references from printState() stay valid.
[[maybe_unused]] const bool kReset = addProcessReset(ResetStage::State, [] { printState() = PrintState{}; });
}  // namespace

void ClearPrintFlags()
{
    AppState& a = appState();
    a.PrintRunActive = 0;
    a.PrintRunCardActive = 0;
    printState().PrintLineTop = 0;
}

// Leaves the run flags alone, unlike ClearPrintFlags, so it can be used while a run is active.
void ResetPrintState() { printState().PrintLineTop = 0; }

void EndPrintDocument() { printer().endDoc(); }

std::int16_t int16(double v)
{
    const double r = std::nearbyint(v);  // the default rounding: halves to even
    // Written as a negated range test so that NaN, which fails both comparisons, throws as well.
    // 2.5 becomes 2, 3.5 becomes 4, and 32767.5 rounds to 32768 and throws.
    if (!(r >= -32768.0 && r <= 32767.0))
        throw PrintOverflow("overflow");
    return std::int16_t(r);
}

// --- cards ---

void PrintControlText(const PrintControl& c, std::int16_t x, std::int16_t y)
{
    ui::print::Printer& p = printer();
    {
        // The inner font object hands the caller's font back after the title, so the values that
        // follow are not printed in the title's size, 13.5 for a print size of 9.
        SavedFont saved;
        p.setFontName(globals().PrintFontName);
        p.setFontSize(double(globals().PrintFontSize) * 1.5);
        p.setCurrentX(x);
        p.setCurrentY(y);
        p.setFontUnderline(true);
        p.setFontBold(c.bold);
        p.setFontItalic(c.italic);
        // Trailing blanks are dropped so that the underline ends with the last character.
        p.printText(trimRight(c.text));
        p.setFontBold(false);
        p.setFontItalic(false);
        p.setFontUnderline(false);
    }
}

std::int16_t PrintCardLayout(PrintableWindow& w, const PrintControl& title)
{
    ui::print::Printer& p = printer();
    SavedFont saved;
    usePrintFont(p);
    focusCancel();
    PrintState& st = printState();
    const float s = st.PrintScale;
    PrintControlText(title, int16(title.left * s), int16(title.top * s + st.PrintLineTop));

    const auto list = w.dlCombo(appState().FirstListComboIndex);
    if (!list) {
        // A card without a drop-down list has no line to start its values
        // at: its title stands alone and the run goes on.
        logLine("Print: card \"" + w.caption() + "\" has no drop-down list (" +
                std::to_string(appState().FirstListComboIndex) + "); its title alone is printed");
        return 0;
    }
    // Taken before the loop, because the loop raises PrintLineTop and later controls would
    // otherwise slide down. With PrintLineTop 3000, list height 300 and scale 1.2, y0 is 3000 -
    // 540 = 2460; at the top of a page it is negative and pulls the values up.
    const std::int16_t y0 = int16(st.PrintLineTop - list->height * s * 1.5);
    const float listTop = float(list->top * s), buttonsLeft = float(w.command1Left() * s);
    for (const PrintControl& c : w.controls()) {
        if (c.tag.empty() || c.tag == "Line1" || c.kind == PrintControl::Kind::Button)
            continue;
        // Only controls strictly below the list's top and left of the command buttons are printed.
        // Both sides are rounded to float in the same way, so a control level with the list, or
        // the list itself, compares equal and is skipped.
        if (!(float(c.top * s) > listTop && buttonsLeft > float(c.left * s)))
            continue;
        const std::int16_t x = int16(c.left * s), y = int16(c.top * s + y0);
        p.setCurrentX(x);
        p.setCurrentY(y);
        letCancelAct();
        if (c.kind == PrintControl::Kind::Label) {
            p.setFontBold(true);
        } else {
            p.setFontBold(globals().PrintFontBold);
        }
        p.printText(c.text);
        const std::int16_t bottom = int16(c.height * s + y);
        // Keeps the lowest edge, whatever order the controls come in; the next card of the run
        // starts from it.
        if (st.PrintLineTop < bottom)
            st.PrintLineTop = bottom;
    }
    return 0;
}

void PrintCardPage(PrintableWindow& w, const PrintControl& title)
{
    PrintState& st = printState();
    st.PrintScale = printScale();
    if (appState().PrintRunActive == 1) {
        if (endsWith(w.caption(), "Item"))
            return;
        // With PrintLineTop 9000, a window height of 6000 and scale 1.35, the card would end at
        // 17100; on a page 15840 high it starts a new document at the top instead.
        if (double(st.PrintLineTop) + int16(st.PrintScale * w.height()) > printer().pageHeight()) {
            printer().endDoc();
            st.PrintLineTop = 0;
        }
    }
    PrintCardLayout(w, title);
    // In a run the document stays open so that the next card can follow on the same page; whoever
    // drives the run has to end it.
    if (appState().PrintRunActive == 0)
        printer().endDoc();
}

// --- grids ---

std::int16_t GridRowsPerPage(float pageHeight, std::int16_t y0, std::int16_t lineHeight)
{
    // Space set aside for title and header. For y0 = 5 it is (5 + 3) * 2 * 240 = 3840, so a page
    // height of 15840 and a line height of 240 leave 12000 / 240 = 50 rows. From y0 = 66 the
    // product exceeds 16 bits and throws.
    const std::int16_t header = int16(double(int16(double(y0) + 3) * 2) * 240);
    if (lineHeight == 0)
        throw PrintOverflow("division by zero");
    return int16((double(pageHeight) - header) / lineHeight);
}

void PrintGridText(const PrintControl& title, double x, double y)
{
    ui::print::Printer& p = printer();
    SavedFont saved;
    p.setFontName(globals().PrintFontName);
    p.setFontSize(double(globals().PrintFontSize) * 1.5);
    p.setCurrentX(x);
    // In the character scale set by PrintGridCells this is three lines above the header row.
    p.setCurrentY(y - 3);
    p.setFontUnderline(true);
    p.setFontBold(title.bold);
    p.setFontItalic(title.italic);
    p.printText(trimRight(title.text));
    p.setFontBold(globals().PrintFontBold);
    p.setFontItalic(globals().PrintFontItalic);
    p.setFontUnderline(false);
    p.setFontSize(globals().PrintFontSize);
}

// Prints one vertical section of the grid over as many pages as its rows need. Returns 1 when
// columns remain and leaves startCol at the first of them; startRow is used to carry on across
// pages, so the caller must set it to 0 before the next section.
std::int16_t PrintGridCells(PrintableWindow& w, const PrintControl& title, PrintGrid& g, std::int16_t& startCol,
                            std::int16_t& startRow)
{
    ui::print::Printer& p = printer();
    focusCancel();
    const int cols = g.cols(), rows = g.rows();
    const float s = printState().PrintScale;
    const std::int16_t wP = int16(p.textWidth("A") * s);
    const std::int16_t hP = int16(p.textHeight("A") * s);
    // At least 1, because column widths are divided by it.
    const std::int16_t wF = std::max<std::int16_t>(1, int16(w.textWidthA() * s));
    if (wP == 0)
        throw PrintOverflow("division by zero");
    const std::int16_t maxX = int16(s * p.pageWidth() / (double(wP) / s) - 1);
    const std::int16_t x0 = int16(s * 4), y0 = int16(s * 5);
    const ui::print::ScaleMode savedScale = p.scaleMode();
    p.setScaleMode(ui::print::ScaleMode::Characters);
    // A page too short for a data row still takes one, so the printout ends.
    const std::int16_t perPage = std::max<std::int16_t>(1, GridRowsPerPage(float(p.pageHeight()), y0, hP));

    std::int16_t y = y0, more = 0, lastCol = 0;
    for (int r = 0; r <= rows - 1; ++r) {
        if (r == 0)
            PrintGridText(title, x0, y0);
        g.setRow(r);
        std::int16_t x = x0;
        for (int c = 0; c <= cols - 1; ++c) {
            g.setCol(c);
            p.setCurrentX(x);
            p.setCurrentY(y);
            p.printText(g.text());
            // The column's width in whole card-font characters, plus one as a gap: width 960 with
            // wF 120 gives 8, and with wP 120 x moves on by 9 * 120 / 120 = 9.
            const int n = g.colWidth(c) / wF;
            x = int16(x + ((n + 1) * wP) / 120);
            // Column 0 and the section's start column are printed whatever
            // their width, so that every section advances.
            if (c < cols - 1 && x >= maxX && c != 0) {
                // The column that crosses the limit is already printed, so the next section starts
                // after it. If the last column crosses it, no further section is needed.
                more = 1;
                lastCol = std::int16_t(c);
                break;
            }
            // Column 0 is repeated in every section; the loop's increment then lands on startCol.
            if (c == 0)
                c = startCol - 1;
        }
        y = std::int16_t(y + 1);
        // The header row is repeated on each page; after it, the loop's increment moves on to
        // startRow + 1, the first row not yet printed.
        if (r == 0) {
            p.line(x0, y, x, y);
            r = startRow;
        }
        // With perPage 2 and 6 rows, the pages hold rows 1-2, 3-4 and 5, each under the header.
        // The test on r prevents a last page with a header and no rows.
        if (y >= y0 + perPage + 1 && r < rows - 1) {
            p.newPage();
            y = y0;
            startRow = std::int16_t(r);
            r = -1;
        }
        letCancelAct();
    }
    startCol = std::int16_t(lastCol + 1);
    p.setScaleMode(savedScale);
    return more;
}

void PrintGridPage(PrintableWindow& w, const PrintControl& title, PrintGrid& g)
{
    ui::print::Printer& p = printer();
    SavedFont saved;
    const int savedCol = g.col(), savedRow = g.row();
    // Ends what the run has printed so far, so the grid starts in a document of its own.
    if (appState().PrintRunActive == 1)
        p.endDoc();
    // Must come before PrintGridCells, which measures the letter "A" in the current printer font.
    usePrintFont(p);
    printState().PrintScale = printScale();
    std::int16_t startCol = 1, startRow = 0;
    g.setHighLight(0);
    // Sections go on until the columns are used up; startRow still holds the last page's position
    // and must return to 0, or the next section would miss its first rows.
    while (PrintGridCells(w, title, g, startCol, startRow) == 1) {
        p.newPage();
        startRow = 0;
    }
    g.setHighLight(1);
    p.endDoc();
    g.setCol(savedCol);
    g.setRow(savedRow);
}

// --- the tax table ---

namespace {
// Entry 0 is a placeholder, so the index matches the one in TaxLabelTops.
const char* const kTaxLabels[8] = {
    "", "TableLabel", "RateLabel", "CalcTypeLabel2", "CycleLabel2", "InitialTaxLabel", "LowerTaxLabel", "Amount"};
}  // namespace

void PrintTaxTable(PrintableWindow& f, const PrintControl& title)
{
    ui::print::Printer& p = printer();
    SavedFont saved;
    PrintState& st = printState();
    // Cleared before the early return, so that a skipped "Item" window also makes
    // PrintTaxTableValues print nothing.
    st.TaxLabelsPrinted = false;
    if (appState().PrintRunActive == 1) {
        if (endsWith(f.caption(), "Item"))
            return;
        if (f.height() + st.PrintLineTop > p.pageHeight()) {
            p.endDoc();
            st.PrintLineTop = 0;
        }
    }
    usePrintFont(p);
    st.PrintScale = printScale();
    PrintTaxTableLabels(f, title);
}

std::int16_t PrintTaxTableLabels(PrintableWindow& f, const PrintControl& title)
{
    ui::print::Printer& p = printer();
    SavedFont saved;
    p.setFontBold(true);
    focusCancel();
    PrintState& st = printState();
    const float s = st.PrintScale;
    st.TaxLabelRight = 0;
    PrintControlText(title, int16(title.left * s), int16(title.top * s + st.PrintLineTop));
    st.TaxLabelTops.fill(0);
    // The tax card's own list: FirstListComboIndex belongs to the card editor
    // and keeps whatever the last card built there left in it.
    const auto list = f.dlCombo(0);
    const std::int16_t y0 = int16(st.PrintLineTop - (list ? list->height : 0));
    PrintControl labels[8];
    for (int k = 1; k <= 7; ++k)
        labels[k] = f.control(kTaxLabels[k]).value_or(PrintControl{});
    float y = 0;
    for (int k = 1; k <= 7; ++k) {
        const PrintControl& l = labels[k];
        const float x = float(l.left * s);
        if (k == 1)
            y = float(l.top * s + y0);
        else if (k == 2)
            y = float((l.top - 240) * s + y0);
        else
            y = float(y + labels[k - 1].height * s);  // stacked under RateLabel
        p.setCurrentX(x);
        p.setCurrentY(y);
        st.TaxLabelTops[std::size_t(k)] = y;
        p.printText(l.text);
        // The rightmost label edge sets the column for all values, which start 240 twips beyond
        // it.
        if (float(l.width * s + x) > st.TaxLabelRight)
            st.TaxLabelRight = float(l.width * s + x);
        if (l.height + y > st.PrintLineTop)
            st.PrintLineTop = int16(l.height + y);
    }
    st.TaxLabelsPrinted = true;
    return 0;
}

void PrintTaxTableValues(PrintableWindow& f)
{
    PrintState& st = printState();
    // Values beside labels that were not printed would stand at stale places.
    if (!st.TaxLabelsPrinted)
        return;
    ui::print::Printer& p = printer();
    SavedFont saved;
    usePrintFont(p);
    focusCancel();
    const std::int16_t x = int16(st.TaxLabelRight + 240);
    PrintGrid* g = f.grid("TaxGrid1");
    const char* const boxes[5] = {"", "TableNo", "TaxRate", "CalcType", "TaxCycle"};
    for (int k = 1; k <= 6; ++k) {
        p.setCurrentX(x);
        p.setCurrentY(int16(st.TaxLabelTops[std::size_t(k)]));
        std::string value;
        if (k <= 4) {
            value = f.control(boxes[k]).value_or(PrintControl{}).text;
        } else if (g) {
            g->setCol(k == 5 ? 0 : 1);
            g->setRow(1);
            value = g->text();
        }
        p.printText(value);
    }
    if (!g)
        return;
    // The distance between the first two labels serves as the line spacing. From the seventh label
    // down, column 1 is listed from row 2 to at most row 73, ending at the first "0" or empty
    // cell.
    const float step = st.TaxLabelTops[2] - st.TaxLabelTops[1];
    std::int16_t y = int16(st.TaxLabelTops[7]);
    g->setCol(1);
    for (int row = 2; row <= 73 && row < g->rows(); ++row) {
        p.setCurrentX(x);
        p.setCurrentY(y);
        g->setRow(row);
        const std::string t = g->text();
        if (t == "0" || t.empty())
            break;
        p.printText(t);
        y = int16(y + step);
    }
}

}  // namespace kavora
