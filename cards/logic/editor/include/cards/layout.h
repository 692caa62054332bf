// The card layout: the cells a generated card is laid out on, the builder
// that turns the display items into a plan of controls, their placement, the
// grid sizes, the button column and the window size. No Qt: the window
// materialises the plan; the metrics of fonts and controls are injected.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kavora/carddata.h"

namespace cards {

// "Whole twips": the nearest integer, a half to the even neighbour; 32-bit so
// that a large card cannot wrap (the definition check reports > 32767).
std::int32_t wholeTwips(double v);

// The display kinds, compared exactly and in this order.
enum class Kind {
    Title,
    Line,
    Combo,
    DropDownCombo,
    SimpleCombo,
    DropDownList,
    Label,
    Text,
    TextNum,
    SpinBox,
    DataCombo,
    Bottun,
    Grid,
    Unknown
};
Kind kindOf(std::string_view kind);
// The kinds that hold a value shown from and collected into the record.
bool isListKind(Kind k);  // DropDownCombo, SimpleCombo, DropDownList
bool isTextKind(Kind k);  // Text, TextNum, SpinBox

struct LayoutCell {
    std::string Name = "NULL";
    std::int32_t Height = 0, Width = 0;
    std::int32_t GridIndex = 0, GridMark = 0, GridColumnCount = 0, GridRowsShown = 0, GridColsShown = 0;
};

// Rows 1..rows by columns 1..columns, with the per-row and per-column maxima.
class LayoutTable {
public:
    void recreate(std::int32_t columns, std::int32_t rows);
    std::int32_t columns() const { return cols_; }
    std::int32_t rows() const { return rows_; }
    bool inside(std::int32_t row, std::int32_t column) const;
    LayoutCell& cell(std::int32_t row, std::int32_t column);  // inside() required
    const LayoutCell& cell(std::int32_t row, std::int32_t column) const;
    std::int32_t& rowMax(std::int32_t r) { return rowMax_[r]; }
    std::int32_t& rowMax2(std::int32_t r) { return rowMax2_[r]; }
    std::int32_t& colMax(std::int32_t c) { return colMax_[c]; }
    std::int32_t& colMax2(std::int32_t c) { return colMax2_[c]; }

    // Rules of a cell entry: out of the table nothing; the cell's name and
    // size; column maximum unless switched off; the space before only without
    // a caption side; the row maxima unless switched off.
    void SetLayoutCell(std::int32_t row, std::int32_t column, std::string_view name, std::int32_t captionSide,
                       std::int32_t widthChars, std::int32_t spaceAbove, std::int32_t spaceBefore, std::int32_t height,
                       std::int32_t width, bool columnSwitch, bool rowSwitch);
    // 1 when the cell names a grid already.
    std::int32_t IsGridCell(std::int32_t row, std::int32_t column) const;
    // Top-left corner of a cell (closed form of the column-by-column walk).
    std::int32_t cellLeft(std::int32_t column) const;
    std::int32_t cellTop(std::int32_t row) const;

private:
    std::int32_t cols_ = 0, rows_ = 0;
    std::vector<LayoutCell> cells_;
    std::vector<std::int32_t> rowMax_, rowMax2_, colMax_, colMax2_;
};

// What the builder needs to know of fonts and controls. Sizes in twips.
class LayoutMetrics {
public:
    virtual ~LayoutMetrics() = default;
    // A self-sizing label's size for its text in the given font.
    virtual double labelWidth(std::string_view text, double points, bool bold, bool italic) = 0;
    virtual double labelHeight(double points, bool bold, bool italic) = 0;
    // The room kept between a caption and the field right of it: a blank of
    // the caption's font, so the caption's last letter does not touch the field.
    virtual double captionGap(double points, bool bold, bool italic) { return labelWidth(" ", points, bold, italic); }
    // A combo box's height for the card font.
    virtual double comboHeight(double points, bool bold, bool italic) = 0;
    // Width of Spin1(0).
    virtual double spinWidth() = 0;
    // The vertical scroll bar's width in pixels and the screen's twips per pixel.
    virtual std::int32_t scrollBarPixels() = 0;
    virtual std::int32_t twipsPerPixel() = 0;
    // Width of a header text in the card window's font, pixels.
    virtual std::int32_t headerPixels(std::string_view text) = 0;
    // The widest entry a drop-down list needs, in character units (at least `start`).
    virtual std::int32_t listWidthChars(std::string_view fieldName, std::string_view kind, std::int32_t start) = 0;
};

// One control the build creates (or, for a spin control, attaches).
struct PlannedControl {
    std::string array;  // "Label1", "Line1", "DDCombo", ... "Grid1", "Spin1"
    std::int32_t element = 0;
    Kind kind = Kind::Unknown;  // the item's kind (a caption label: Label)
    bool captionLabel = false;
    std::string tag, text;
    double fontSize = 0;
    bool bold = false, italic = false;
    // geometry, twips; a line uses x1..y2
    double left = 0, top = 0, width = 0, height = 0;
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, borderWidth = 0;
    bool placed = false;
    std::int32_t tabIndex = -1;
    bool visible = false, enabled = true;
    std::int32_t buddy = -1;  // a spin control: the plan index of its text box
    // grids
    std::int32_t gridCols = 0, gridRows = 0;
    std::vector<std::int32_t> colWidths;
    std::vector<std::string> headers;
};

struct CardLayoutInput {
    std::int32_t designedControls = 0;  // controls of the window before any generated one
    double cardFontSize = 8;
    bool cardBold = true, cardItalic = false;
    // DispPgm<n>.ini "Grid<c>-<r>" of the card; "NULL" when missing everywhere.
    std::function<std::string(std::int32_t column, std::int32_t row)> gridDefinition;
    // Whether a control of this tag is shown (ParseControlName).
    std::function<bool(std::string_view tag)> controlFieldAvailable;
    std::int32_t recordCount = 0;  // GetRecordCount
    std::string fileCode;          // CurrentFileCode
    double gridTemplateWidth = 1215, gridTemplateHeight = 1215;
};

struct CardLayoutPlan {
    std::vector<PlannedControl> controls;  // generated controls in collection order
    LayoutTable table;
    std::int32_t buttonRowTop = 1;
    std::int32_t codePageRow = -1;
    std::int32_t firstCombo = -1;      // CardPrintLeft
    std::int32_t firstListCombo = -1;  // FirstListComboIndex
    std::string itemComboTag;
    std::int32_t vScrollWidth = 0;
    std::int32_t designedOffset = 0;                                           // collection index of controls[0]
    std::int32_t indexOf(std::string_view array, std::int32_t element) const;  // -1 when none
};

// Steps 4-9 of the build (the layout tables, the items in definition order,
// the placement): fills `items[i].ControlIndex` and answers the plan.
// CharHeight and CharWidth are read from the card.
CardLayoutPlan BuildCardLayoutPlan(kavora::CardData& card, std::vector<kavora::DisplayItem>& items,
                                   std::int32_t layoutMax1, std::int32_t layoutMax2, const CardLayoutInput& in,
                                   LayoutMetrics& m);

// Places every control at the top-left corner of its cell (the first control
// whose tag equals the cell's name), and attaches the spin controls.
void PlaceCardControls(CardLayoutPlan& plan, const CardLayoutInput& in);

// The room a grid may take: against a 640 x 480 pixel screen, less the first
// line's position and the button column. Line missing: X1 = Y1 = 120, width 0.
struct SizeLimits {
    std::int32_t GridWidthLimit = 0, GridHeightLimit = 0;
};
SizeLimits MeasureButtonArea(const CardLayoutPlan& plan, const std::vector<kavora::DisplayItem>& items,
                             std::int32_t twipsPerPixel, std::int32_t command1Width);

// The button column and the window size. Grids larger than the limits are cut.
struct ButtonLayout {
    double left = 0;
    double tops[4] = {0, 0, 0, 0};  // Command1, Command4, Command3, Command2
    std::int32_t tabs[4] = {0, 0, 0, 0};
    double windowWidth = 0, windowHeight = 0;
};
ButtonLayout PlaceCardButtons(CardLayoutPlan& plan, const std::vector<kavora::DisplayItem>& items,
                              const SizeLimits& limits, double buttonWidth = 975, double buttonHeight = 375);

}  // namespace cards
