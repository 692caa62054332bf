/*
 * Turns a card's display items into a plan of controls with positions and sizes, worked out
 * without creating a real window control. BuildCardLayoutPlan walks the items once. Each item adds
 * controls to the plan and enters its size in a row and column table that keeps the largest sizes
 * seen. PlaceCardControls then sums those maxima into coordinates, finding the control for a cell
 * by comparing the control's tag with the cell's name. MeasureButtonArea and PlaceCardButtons come
 * after that, because they read the finished coordinates to limit the grids and to set the buttons
 * and the window size.
 */
#include "cards/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kavora/runtime.h"

namespace cards {

namespace {
// Thickness of a placed line, in pixels.
constexpr std::int32_t kLineBorderWidth = 5;
}  // namespace

std::int32_t wholeTwips(double v) { return kavora::roundToInt(v); }

// A name missing from the table gives Unknown, for which item() creates nothing. The spelling is
// part of the match: "Bottun" is found, while "Button" gives Unknown.
Kind kindOf(std::string_view kind)
{
    // Exact comparison in table order: "text" is no kind at all.
    static constexpr std::pair<std::string_view, Kind> kinds[] = {
        {"Title", Kind::Title},
        {"Line", Kind::Line},
        {"Combo", Kind::Combo},
        {"DropDownCombo", Kind::DropDownCombo},
        {"SimpleCombo", Kind::SimpleCombo},
        {"DropDownList", Kind::DropDownList},
        {"Label", Kind::Label},
        {"Text", Kind::Text},
        {"TextNum", Kind::TextNum},
        {"SpinBox", Kind::SpinBox},
        {"DataCombo", Kind::DataCombo},
        {"Bottun", Kind::Bottun},
        {"Grid", Kind::Grid},
    };
    for (const auto& [name, k] : kinds)
        if (name == kind)
            return k;
    return Kind::Unknown;
}

// DataCombo is not counted here, although item() puts it into the same "DLCombo" array as a
// DropDownList.
bool isListKind(Kind k) { return k == Kind::DropDownCombo || k == Kind::SimpleCombo || k == Kind::DropDownList; }

// These are the kinds that item() creates in the arrays "Text1", "Text2" and "Text3".
bool isTextKind(Kind k) { return k == Kind::Text || k == Kind::TextNum || k == Kind::SpinBox; }

// ------------------------------------------------------------------ table

void LayoutTable::recreate(std::int32_t columns, std::int32_t rows)
{
    // Columns come first here, while the cell methods take the row first. A negative count becomes
    // 0, which gives a table where inside() is false for any position.
    cols_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    cells_.assign(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), LayoutCell{});
    // The extra entry lets rows and columns be used as indexes from 1 without subtracting; entry 0
    // stays unused.
    rowMax_.assign(static_cast<std::size_t>(rows_) + 1, 0);
    rowMax2_.assign(static_cast<std::size_t>(rows_) + 1, 0);
    colMax_.assign(static_cast<std::size_t>(cols_) + 1, 0);
    colMax2_.assign(static_cast<std::size_t>(cols_) + 1, 0);
}

// This is the bounds check that cell() itself does not make. Row 0 and column 0 do come up: a
// caption above a field in row 1, or left of a field in column 1, lands there and must be turned
// away.
bool LayoutTable::inside(std::int32_t row, std::int32_t column) const
{
    return row >= 1 && row <= rows_ && column >= 1 && column <= cols_;
}

// Cells are stored row by row and counted from 1. With 4 columns, row 2 and column 3 give index 1
// * 4 + 2 = 6. The caller must have checked inside() first, since row 0 would wrap round to a huge
// unsigned index.
LayoutCell& LayoutTable::cell(std::int32_t row, std::int32_t column)
{
    return cells_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cols_) +
                  static_cast<std::size_t>(column - 1)];
}

const LayoutCell& LayoutTable::cell(std::int32_t row, std::int32_t column) const
{
    return cells_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cols_) +
                  static_cast<std::size_t>(column - 1)];
}

// Name, height and width belong to the last item written to the cell, while the row and column
// maxima only grow. When two items share a cell, the first one's name is replaced but its size
// still counts in the maxima.
void LayoutTable::SetLayoutCell(std::int32_t row, std::int32_t column, std::string_view name, std::int32_t captionSide,
                                std::int32_t /*widthChars*/, std::int32_t spaceAbove, std::int32_t spaceBefore,
                                std::int32_t height, std::int32_t width, bool columnSwitch, bool rowSwitch)
{
    // Also an item whose cell lies beyond the loaded maxima is passed over.
    if (!inside(row, column))
        return;
    auto& c = cell(row, column);
    c.Name = std::string(name);
    c.Height = height;
    c.Width = width;
    // Titles and lines pass true here, so a long title or rule does not push the following columns
    // to the right.
    if (!columnSwitch)
        colMax_[column] = std::max(colMax_[column], width);
    // The gap before a field counts here only when the item has no caption. Otherwise
    // captionLabel() enters the same gap with side 0 for the caption's own cell, so it opens
    // before the caption and not between caption and field.
    if (captionSide == 0)
        colMax2_[column] = std::max(colMax2_[column], spaceBefore);
    // Set for items that must not stretch their row; their space above is then not reserved
    // either.
    if (rowSwitch)
        return;
    rowMax_[row] = std::max(rowMax_[row], height);
    rowMax2_[row] = std::max(rowMax2_[row], spaceAbove);
}

// addFirstGridColumn() names its cell "Grid" plus the field name, and this prefix is how later
// grid items find out that the cell already holds a grid. Searching backwards from position 0
// compares the start of the name and nothing else.
std::int32_t LayoutTable::IsGridCell(std::int32_t row, std::int32_t column) const
{
    if (!inside(row, column))
        return 0;
    return cell(row, column).Name.rfind("Grid", 0) == 0 ? 1 : 0;
}

// Adds gap and width of the columns before this one, then this column's own gap. With gaps 60 and
// 30 and a first column 1000 wide, column 2 starts at 120 + 60 + 1000 + 30 = 1210.
// PlaceCardControls keeps the same sum as it goes, so a change to one must be made in both. A
// column past the last gives the right edge of the table.
std::int32_t LayoutTable::cellLeft(std::int32_t column) const
{
    std::int32_t x = 120;
    for (std::int32_t j = 1; j < column && j <= cols_; ++j)
        x += colMax2_[j] + colMax_[j];
    if (column >= 1 && column <= cols_)
        x += colMax2_[column];
    return x;
}

// Works down the rows as cellLeft() works across the columns, and must likewise agree with the
// running y in PlaceCardControls.
std::int32_t LayoutTable::cellTop(std::int32_t row) const
{
    std::int32_t y = 120;
    for (std::int32_t j = 1; j < row && j <= rows_; ++j)
        y += rowMax2_[j] + rowMax_[j];
    if (row >= 1 && row <= rows_)
        y += rowMax2_[row];
    return y;
}

// Returns the position within plan.controls, or -1 when there is no match. This is neither the
// element number nor an item's ControlIndex, which also counts the designed controls.
std::int32_t CardLayoutPlan::indexOf(std::string_view array, std::int32_t element) const
{
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].array == array && controls[i].element == element)
            return static_cast<std::int32_t>(i);
    return -1;
}

// ------------------------------------------------------------------ builder

namespace {

// Holds the state of one pass over the items. Card, items, input and metrics are references, so
// they must outlive the builder; the items are written to as well, since each control's index goes
// back into its item.
struct Builder {
    kavora::CardData& card;
    std::vector<kavora::DisplayItem>& items;
    const CardLayoutInput& in;
    LayoutMetrics& m;
    CardLayoutPlan plan;
    std::int32_t charHeight = 0, charWidth = 0;

    // Planned controls are numbered after the designed ones. With 12 designed and 3 planned
    // controls the count is 15, so the newest has index 14; PlaceCardButtons subtracts the 12
    // again to reach plan.controls[2].
    std::int32_t collectionCount() const
    {
        return in.designedControls + static_cast<std::int32_t>(plan.controls.size());
    }

    // The reference points into a vector and is lost as soon as another control is added. Callers
    // therefore finish with it before they call captionLabel(), which creates a control of its
    // own.
    PlannedControl& create(std::string array, std::int32_t n, Kind kind, bool tabbed)
    {
        PlannedControl c;
        c.array = std::move(array);
        c.element = n;
        c.kind = kind;
        // The counter is shared with PlaceCardButtons, which goes on from here, so the buttons
        // follow the fields in tab order. Labels, lines and "Command0" controls take no number.
        if (tabbed)
            c.tabIndex = plan.buttonRowTop++;
        plan.controls.push_back(std::move(c));
        return plan.controls.back();
    }

    void cardFont(PlannedControl& c)
    {
        c.fontSize = in.cardFontSize;
        c.bold = in.cardBold;
        c.italic = in.cardItalic;
    }

    // Adds the caption of a field as a second control with the same element number, in a
    // neighbouring cell. It must run after the item's ControlIndex is set, because that index is
    // taken from the newest control.
    void captionLabel(std::int32_t n, std::int32_t side, std::int32_t row, std::int32_t column, const std::string& name,
                      std::int32_t w, std::int32_t spaceAbove, std::int32_t spaceBefore, std::int32_t rowHeight,
                      bool columnSwitch, bool rowSwitch)
    {
        // A side outside 0-2 counts as none.
        if (side != 1 && side != 2)
            return;
        auto& l = create("Label1", n, Kind::Label, false);
        l.captionLabel = true;
        // Only the size follows the card font; the template's face and weight stay.
        l.fontSize = in.cardFontSize;
        l.bold = false;
        l.italic = false;
        l.text = name;
        // The suffix keeps the caption's tag apart from the field's, as PlaceCardControls finds
        // controls by tag.
        l.tag = name + "Label";
        // For a field in row 3, column 2, side 1 puts the caption in row 3, column 1, and side 2
        // puts it in row 2, column 2.
        const std::int32_t cellRow = side == 1 ? row : row - 1;
        const std::int32_t cellColumn = side == 1 ? column - 1 : column;
        const std::int32_t width = wholeTwips(m.labelWidth(l.text, l.fontSize, l.bold, l.italic));
        l.width = width;
        l.height = wholeTwips(m.labelHeight(l.fontSize, l.bold, l.italic));
        // Side 0 is passed so that the space before the field is counted in the caption's column.
        // The cell takes rowHeight and not the measured label height, and placement later copies
        // the cell's height to the label.
        plan.table.SetLayoutCell(cellRow, cellColumn, l.tag, 0, w, spaceAbove, spaceBefore, rowHeight, width,
                                 columnSwitch, rowSwitch);
        // A caption left of its field reserves the gap in its column; the
        // label itself keeps the width of its text.
        if (side == 1 && !columnSwitch && plan.table.inside(cellRow, cellColumn)) {
            // With a text width of 800 and a gap of 60 the column grows to at least 860, while the
            // cell, and so the label, stays at 800. The inside() test above is needed because
            // colMax() is about to be indexed with a column that may be 0.
            const std::int32_t room = width + wholeTwips(m.captionGap(l.fontSize, l.bold, l.italic));
            auto& colMax = plan.table.colMax(cellColumn);
            colMax = std::max(colMax, room);
        }
    }

    // Counts over the whole item list, so the first grid item of a cell already knows how many
    // columns will follow it.
    std::int32_t itemsInCell(std::int32_t row, std::int32_t column) const
    {
        std::int32_t n = 0;
        for (const auto& it : items)
            if (it.Kind == "Grid" && it.CellRow == row && it.CellColumn == column)
                ++n;
        return n;
    }

    // One extra pixel is added to the text width. A 40 pixel header at 15 twips per pixel gives
    // 600 + 15 = 615.
    std::int32_t headerWidth(const std::string& name)
    {
        const std::int32_t tpp = m.twipsPerPixel();
        return wholeTwips(static_cast<double>(m.headerPixels(name)) * tpp) + tpp;
    }

    // The definition reads "columns,rows": "4,8" shows 4 columns and 8 rows. The callback takes
    // the column before the row. Without a callback the text "NULL" stands in, and having no comma
    // it leads to the defaults.
    void sizeGridFromDefinition(PlannedControl& g, std::int32_t row, std::int32_t column, std::int32_t h)
    {
        auto& cell = plan.table.cell(row, column);
        const std::string def = in.gridDefinition ? in.gridDefinition(column, row) : std::string("NULL");
        const auto comma = def.find(',');
        if (kavora::isMissing(def) || comma == std::string::npos) {
            // Without a usable definition every column is visible, ten rows.
            cell.GridColsShown = itemsInCell(row, column);
            cell.GridRowsShown = 10;
        } else {
            cell.GridColsShown = kavora::intValue(def.substr(0, comma));
            cell.GridRowsShown = kavora::intValue(def.substr(comma + 1));
        }
        // gridRows includes the header row, so 25 records give 26 rows. With no records the grid
        // gets 10 rows, and the file code "PLU" gets 2 whatever its record count.
        if (in.recordCount == 0)
            g.gridRows = 10;
        else if (in.fileCode == "PLU")
            g.gridRows = 2;
        else
            g.gridRows = in.recordCount + 1;
        g.gridCols = cell.GridColsShown;
        // At least one column is kept even when the definition gives zero or less, because the
        // caller fills column 0 straight away.
        g.colWidths.assign(static_cast<std::size_t>(std::max(g.gridCols, 1)), 0);
        g.headers.assign(g.colWidths.size(), std::string());
        // The added row is the header: 10 shown rows at a row height of 300 give 3300.
        g.height = static_cast<double>(cell.GridRowsShown + 1) * h;
    }

    // The column is counted from 0. Both lists grow together, so they keep the same length when a
    // cell has more grid items than the definition shows.
    void setColumn(PlannedControl& g, std::int32_t col, std::int32_t width, const std::string& header)
    {
        if (static_cast<std::int32_t>(g.colWidths.size()) <= col) {
            g.colWidths.resize(static_cast<std::size_t>(col) + 1, 0);
            g.headers.resize(static_cast<std::size_t>(col) + 1);
        }
        g.colWidths[static_cast<std::size_t>(col)] = width;
        g.headers[static_cast<std::size_t>(col)] = header;
    }

    // Turns the cell into a grid cell and enters its first column. If the cell lies outside the
    // table, the grid keeps its template size and gets no columns.
    void addFirstGridColumn(PlannedControl& g, std::int32_t n, std::int32_t row, std::int32_t column,
                            const std::string& name, std::int32_t spaceAbove, std::int32_t spaceBefore, std::int32_t h,
                            std::int32_t cw, bool columnSwitch)
    {
        if (!plan.table.inside(row, column))
            return;
        // This must come first: the width below depends on gridRows and GridRowsShown to decide on
        // the scroll bar. With 26 rows and 10 shown, 25 > 10 adds the bar's width.
        sizeGridFromDefinition(g, row, column, h);
        auto& cell = plan.table.cell(row, column);
        // This has to equal the tag that gridItem() gave the control, or placement will not find
        // the grid.
        cell.Name = "Grid" + name;
        cell.Height = wholeTwips(g.height);
        const std::int32_t hw = headerWidth(name);
        // The grid is as wide as its shown columns are (a caption wider than
        // the values widens its column), and leaves room for the vertical
        // scroll bar when the records do not all fit: no horizontal scroll
        // bar for the columns the definition shows.
        cell.Width = (hw > cw ? hw : cw) + (g.gridRows - 1 > cell.GridRowsShown ? plan.vScrollWidth : 0);
        if (!columnSwitch)
            plan.table.colMax(column) = std::max(plan.table.colMax(column), cell.Width);
        // The cell is filled directly and not through SetLayoutCell(), so the maxima are raised by
        // hand. Unlike there, the space before the grid counts whether or not it has a caption.
        plan.table.rowMax(row) = std::max(plan.table.rowMax(row), cell.Height);
        plan.table.colMax2(column) = std::max(plan.table.colMax2(column), spaceBefore);
        plan.table.rowMax2(row) = std::max(plan.table.rowMax2(row), spaceAbove);
        // Later columns use this element number to find the grid control again, and register their
        // names under it.
        cell.GridIndex = n;
        cell.GridMark = 1;
        cell.GridColumnCount = 1;
        setColumn(g, 0, hw > cw ? hw : cw, name);
        kavora::AddGridCellName(card, n, name);
    }

    // Extends the grid that an earlier item opened in this cell. It relies on the GridIndex and
    // GridColumnCount left there by addFirstGridColumn().
    void addGridColumn(std::int32_t row, std::int32_t column, const std::string& name, std::int32_t cw,
                       bool columnSwitch)
    {
        if (!plan.table.inside(row, column))
            return;
        auto& cell = plan.table.cell(row, column);
        const std::int32_t idx = plan.indexOf("Grid1", cell.GridIndex);
        if (idx < 0)
            return;
        auto& g = plan.controls[static_cast<std::size_t>(idx)];
        const std::int32_t k = cell.GridColumnCount + 1;
        cell.GridColumnCount = k;
        // gridCols began as the shown count; from the second column on it is the number of columns
        // entered so far.
        g.gridCols = k;
        const std::int32_t hw = headerWidth(name);
        setColumn(g, k - 1, hw > cw ? hw : cw, name);
        // Columns past the shown count get a width and a header but do not widen the cell. With 2
        // shown and widths 500, 700 and 900, the cell goes from 500 to 500 + 700 + 200 = 1400 and
        // stays there for the third, leaving aside any scroll bar.
        if (k <= cell.GridColsShown) {
            cell.Width = cell.Width + (hw > cw ? hw : cw) + 200;
            g.width = cell.Width;
        }
        if (!columnSwitch)
            plan.table.colMax(column) = std::max(plan.table.colMax(column), cell.Width);
        plan.table.rowMax(row) = std::max(plan.table.rowMax(row), cell.Height);
        kavora::AddGridCellName(card, cell.GridIndex, name);
    }

    // The first grid item of a cell creates the control, and later items for the same cell only
    // add columns to it, so their order in the list is the column order.
    void gridItem(kavora::DisplayItem& it, std::int32_t n, std::int32_t spaceAbove, std::int32_t spaceBefore)
    {
        const std::int32_t cw = it.WidthChars * charWidth;
        if (plan.table.IsGridCell(it.CellRow, it.CellColumn) == 1) {
            // A further column of the grid in this cell: no control, no caption.
            addGridColumn(it.CellRow, it.CellColumn, it.FieldName, cw, false);
            return;
        }
        auto& g = create("Grid1", n, Kind::Grid, true);
        // With several grids on a card, the element number of the last one created remains.
        plan.codePageRow = n;
        it.ControlIndex = collectionCount() - 1;
        g.tag = "Grid" + it.FieldName;
        cardFont(g);
        // The template size holds until placement copies the cell's size over it.
        g.width = in.gridTemplateWidth;
        g.height = in.gridTemplateHeight;
        const std::int32_t gi = static_cast<std::int32_t>(plan.controls.size()) - 1;
        addFirstGridColumn(plan.controls[static_cast<std::size_t>(gi)], n, it.CellRow, it.CellColumn, it.FieldName,
                           spaceAbove, spaceBefore, charHeight, cw, false);
        // The grid's own spacing is already in the table, so the caption passes 0 above and a
        // fixed gap of two character heights before it.
        captionLabel(n, it.CaptionSide, it.CellRow, it.CellColumn, it.FieldName, it.WidthChars, 0, 2 * charHeight,
                     charHeight, false, false);
    }

    // Creates the controls for one item and enters them in the table. n is the item's position
    // counted from 1 and serves as element number for the field and its caption alike.
    void item(kavora::DisplayItem& it, std::int32_t n)
    {
        // Spacing is given in quarters of a character: a SpaceAbove of 2 with a character height
        // of 300 gives 150.
        const std::int32_t spaceAbove = wholeTwips(it.SpaceAbove * (charHeight / 4.0));
        const std::int32_t spaceBefore = wholeTwips(it.SpaceLeft * (charWidth / 4.0));
        const Kind kind = kindOf(it.Kind);
        auto& t = plan.table;
        // Must be called right after create() and before captionLabel(), since it takes the index
        // of the newest control.
        auto setIndex = [&] { it.ControlIndex = collectionCount() - 1; };
        switch (kind) {
        case Kind::Title: {
            auto& c = create("Label1", n, kind, false);
            setIndex();
            c.text = it.FieldName;
            c.tag = it.FieldName;
            c.bold = true;
            c.italic = false;
            c.fontSize = 13.5;
            c.width = wholeTwips(m.labelWidth(c.text, c.fontSize, true, false));
            c.height = wholeTwips(m.labelHeight(c.fontSize, true, false));
            // The title adds its height to the row but leaves the column width alone, and no space
            // before it is entered.
            t.SetLayoutCell(it.CellRow, it.CellColumn, it.FieldName, it.CaptionSide, it.WidthChars, spaceAbove, 0,
                            static_cast<std::int32_t>(c.height), static_cast<std::int32_t>(c.width), true, false);
            break;
        }
        case Kind::Line: {
            auto& c = create("Line1", n, kind, false);
            setIndex();
            c.tag = it.FieldName;
            // A line does not widen its column, so the rule under the title
            // can span the field columns.
            // Its thickness is drawn centred on Y1, so below another row it
            // keeps half the thickness and a pixel free above it: otherwise
            // a rule entered with no space above runs through the bottom of
            // the title over it.
            std::int32_t above = spaceAbove;
            // With a thickness of 5 the whole-number division gives 2 + 1 = 3 pixels, or 45 twips
            // at 15 twips per pixel.
            if (it.CellRow > 1)
                above = std::max(above, (kLineBorderWidth / 2 + 1) * m.twipsPerPixel());
            t.SetLayoutCell(it.CellRow, it.CellColumn, it.FieldName, it.CaptionSide, it.WidthChars, above, 0,
                            wholeTwips(charHeight / 5.0), charWidth * it.WidthChars, true, false);
            break;
        }
        // No control is created, so ControlIndex takes the newest one there is. firstCombo keeps
        // the first such item and itemComboTag the last.
        case Kind::Combo:
            setIndex();
            if (plan.firstCombo == -1)
                plan.firstCombo = n;
            plan.itemComboTag = it.FieldName;
            break;
        case Kind::DropDownCombo:
        case Kind::SimpleCombo:
        case Kind::DropDownList: {
            std::int32_t w = it.WidthChars;
            if (kind == Kind::DropDownList)
                w = m.listWidthChars(it.FieldName, "DropDownList", w);
            // PlaceCardControls tests these array names to decide how a control is sized, so a new
            // name must be added there too.
            const char* array = kind == Kind::DropDownCombo ? "DDCombo"
                                : kind == Kind::SimpleCombo ? "SCombo"
                                                            : "DLCombo";
            auto& c = create(array, n, kind, true);
            setIndex();
            if (kind == Kind::DropDownList && plan.firstListCombo == -1)
                plan.firstListCombo = n;
            c.tag = it.FieldName;
            cardFont(c);
            c.height = wholeTwips(m.comboHeight(c.fontSize, c.bold, c.italic));
            // The scroll bar width is added to the text width: 10 characters of 120 with a bar of
            // 255 give 1455.
            const std::int32_t width = charWidth * w + plan.vScrollWidth;
            c.width = width;
            t.SetLayoutCell(it.CellRow, it.CellColumn, it.FieldName, it.CaptionSide, w, spaceAbove, spaceBefore,
                            static_cast<std::int32_t>(c.height), width, false, false);
            captionLabel(n, it.CaptionSide, it.CellRow, it.CellColumn, it.FieldName, w, spaceAbove, spaceBefore,
                         charHeight, false, false);
            break;
        }
        // Side 0 is passed whatever the item says, because a label gets no caption and its space
        // before must still count. Its width comes from the text, not from WidthChars.
        case Kind::Label: {
            auto& c = create("Label1", n, kind, false);
            setIndex();
            c.tag = it.FieldName;
            cardFont(c);
            c.text = it.FieldName;
            c.width = wholeTwips(m.labelWidth(c.text, c.fontSize, c.bold, c.italic));
            c.height = wholeTwips(m.labelHeight(c.fontSize, c.bold, c.italic));
            t.SetLayoutCell(it.CellRow, it.CellColumn, it.FieldName, 0, it.WidthChars, spaceAbove, spaceBefore,
                            charHeight, static_cast<std::int32_t>(c.width), false, false);
            break;
        }
        case Kind::Text:
        case Kind::TextNum:
        case Kind::SpinBox:
        case Kind::DataCombo: {
            const char* array = kind == Kind::Text      ? "Text1"
                                : kind == Kind::TextNum ? "Text2"
                                : kind == Kind::SpinBox ? "Text3"
                                                        : "DLCombo";
            auto& c = create(array, n, kind, true);
            setIndex();
            c.tag = it.FieldName;
            cardFont(c);
            std::int32_t width = charWidth * it.WidthChars;
            // The cell has to hold both the text box and its spin control. The disabled state set
            // here also tells PlaceCardControls that the spin control has yet to be added.
            if (kind == Kind::SpinBox) {
                width += wholeTwips(m.spinWidth());
                c.enabled = false;  // the template is disabled until its spin control is attached
            }
            if (kind == Kind::DataCombo)
                width += plan.vScrollWidth;
            c.width = width;
            c.height = charHeight;
            t.SetLayoutCell(it.CellRow, it.CellColumn, it.FieldName, it.CaptionSide, it.WidthChars, spaceAbove,
                            spaceBefore, charHeight, width, false, false);
            captionLabel(n, it.CaptionSide, it.CellRow, it.CellColumn, it.FieldName, it.WidthChars, spaceAbove,
                         spaceBefore, charHeight, false, false);
            break;
        }
        // The button is one and a half characters high, but the last argument keeps it from
        // stretching its row. It takes no tab number and no caption.
        case Kind::Bottun: {
            auto& c = create("Command0", n, kind, false);
            setIndex();
            cardFont(c);
            c.text = it.FieldName;
            c.tag = it.FieldName;
            c.width = charWidth * it.WidthChars;
            c.height = wholeTwips(charHeight * 3.0 / 2.0);
            t.SetLayoutCell(it.CellRow, it.CellColumn, it.FieldName, it.CaptionSide, it.WidthChars, spaceAbove,
                            spaceBefore, static_cast<std::int32_t>(c.height), static_cast<std::int32_t>(c.width), false,
                            true);
            break;
        }
        case Kind::Grid: gridItem(it, n, spaceAbove, spaceBefore); break;
        case Kind::Unknown: break;  // nothing created; the element number is used up all the same
        }
    }
};

}  // namespace

// layoutMax1 is the number of columns and layoutMax2 the number of rows. Besides returning the
// plan, this writes ControlIndex into the items, and PlaceCardButtons needs the same list later.
CardLayoutPlan BuildCardLayoutPlan(kavora::CardData& card, std::vector<kavora::DisplayItem>& items,
                                   std::int32_t layoutMax1, std::int32_t layoutMax2, const CardLayoutInput& in,
                                   LayoutMetrics& m)
{
    Builder b{card, items, in, m, {}, card.CharHeight, card.CharWidth};
    // Scroll bar width and table must be ready before the first item, as item() reads the one and
    // writes to the other.
    b.plan.vScrollWidth = wholeTwips(static_cast<double>(m.scrollBarPixels()) * m.twipsPerPixel());
    b.plan.table.recreate(layoutMax1, layoutMax2);
    kavora::InitGridCellInfo(card, static_cast<std::int32_t>(items.size()));
    kavora::LoadCtrlDataPages(card);
    b.plan.buttonRowTop = 1;
    b.plan.designedOffset = in.designedControls;
    for (std::size_t i = 0; i < items.size(); ++i)
        b.item(items[i], static_cast<std::int32_t>(i) + 1);
    // Placement waits until all items are entered, because a late item can still widen a column or
    // raise a row that others depend on.
    PlaceCardControls(b.plan, in);
    // The plan is a member of a local object, so without the move it would be copied on return.
    return std::move(b.plan);
}

// Walks the table column by column, adding each gap before a cell and each maximum after it. A
// second call puts controls back to their cell sizes but adds no second spin control, since the
// text box is enabled by then.
void PlaceCardControls(CardLayoutPlan& plan, const CardLayoutInput& in)
{
    auto& t = plan.table;
    std::int32_t x = 120;
    // Indexes are kept and not pointers, because adding a spin control can move the whole vector.
    std::vector<std::size_t> placed;
    for (std::int32_t c = 1; c <= t.columns(); ++c) {
        std::int32_t y = 120;
        x += t.colMax2(c);
        for (std::int32_t r = 1; r <= t.rows(); ++r) {
            y += t.rowMax2(r);
            const auto& cell = t.cell(r, c);
            if (cell.Name != "NULL") {
                // The first control with a matching tag is taken, so two controls sharing a tag
                // would both lead to the first one.
                auto it = std::find_if(plan.controls.begin(), plan.controls.end(),
                                       [&](const PlannedControl& p) { return p.tag == cell.Name; });
                if (it != plan.controls.end()) {
                    auto& p = *it;
                    p.placed = true;
                    placed.push_back(static_cast<std::size_t>(it - plan.controls.begin()));
                    if (p.array == "Line1") {
                        p.x1 = x;
                        p.x2 = x + cell.Width;
                        p.y1 = y;
                        p.y2 = y;
                        p.borderWidth = kLineBorderWidth;
                        p.visible = true;
                    } else {
                        p.top = y;
                        p.left = x;
                        // The cell's width replaces the one set at creation. For a grid this is
                        // how the width of its shown columns reaches the control.
                        p.width = cell.Width;
                        p.visible = true;
                        if (p.array == "DDCombo" || p.array == "SCombo" || p.array == "DLCombo") {
                            // a combo box's height follows its font
                        } else if (p.array == "Text2") {
                            p.height = cell.Height + 25;
                        } else if (p.array == "Text3" && !p.enabled) {
                            // A "Text3" box that is still disabled has no spin control yet.
                            // Enabling it and working out the buddy index must come before
                            // push_back(), after which p and it may no longer be valid.
                            p.height = cell.Height;
                            p.enabled = true;
                            PlannedControl s;
                            s.array = "Spin1";
                            s.element = p.element;
                            s.kind = Kind::SpinBox;
                            s.visible = true;
                            s.buddy = static_cast<std::int32_t>(it - plan.controls.begin());
                            plan.controls.push_back(std::move(s));
                        } else {
                            p.height = cell.Height;
                        }
                    }
                }
            }
            y += t.rowMax(r);
        }
        x += t.colMax(c);
    }
    // Grids stay visible once placed; other placed controls are shown only if the callback accepts
    // their trimmed tag. Captions are asked about too, under their own tag ending in "Label".
    // Without a callback they are all shown.
    for (std::size_t i : placed) {
        auto& p = plan.controls[i];
        if (p.array == "Grid1")
            continue;
        p.visible = in.controlFieldAvailable ? in.controlFieldAvailable(kavora::trimBlanks(p.tag)) : true;
    }
    // A spin control follows its text box's visibility.
    for (auto& p : plan.controls)
        if (p.array == "Spin1" && p.buddy >= 0)
            p.visible = plan.controls[static_cast<std::size_t>(p.buddy)].visible;
}

// Works out how large a grid may be so that grid and buttons fit in 640 by 480 pixels. It needs
// the placed coordinates of the line tagged "Line1"; without such an item it starts from 120 and
// 120.
SizeLimits MeasureButtonArea(const CardLayoutPlan& plan, const std::vector<kavora::DisplayItem>& items,
                             std::int32_t twipsPerPixel, std::int32_t command1Width)
{
    std::int32_t x1 = 120, y1 = 120, border = 0;
    for (const auto& it : items) {
        if (it.FieldName != "Line1")
            continue;
        for (const auto& p : plan.controls)
            if (p.array == "Line1" && p.tag == "Line1") {
                x1 = p.x1;
                y1 = p.y1;
                border = p.borderWidth;
                break;
            }
        break;
    }
    SizeLimits s;
    // At 15 twips per pixel, with x1 at 120 and a button width of 1200, this leaves 9600 - 120 -
    // 1800 = 7680.
    s.GridWidthLimit = 640 * twipsPerPixel - x1 - (command1Width + 600);
    s.GridHeightLimit = 480 * twipsPerPixel - (y1 + border + 940);
    return s;
}

// Limits the grids, finds the right and bottom edges of the items' controls, and puts four buttons
// in a column to the right of them. Grid sizes in the plan are changed here, so the limits must
// come from the same plan after placement.
ButtonLayout PlaceCardButtons(CardLayoutPlan& plan, const std::vector<kavora::DisplayItem>& items,
                              const SizeLimits& limits, double buttonWidth, double buttonHeight)
{
    double maxRight = 0, maxBottom = 0;
    for (const auto& it : items) {
        if (it.ControlIndex < 0)
            continue;
        // Takes off the designed controls again. A result below 0 means the item points to none of
        // the planned controls, and it is passed over.
        const std::int32_t idx = it.ControlIndex - plan.designedOffset;
        if (idx < 0 || idx >= static_cast<std::int32_t>(plan.controls.size()))
            continue;
        auto& p = plan.controls[static_cast<std::size_t>(idx)];
        double bottom = 0, right = 0;
        if (p.array == "Line1") {
            bottom = p.y1;
            right = static_cast<double>(p.x1) + p.x2;  // both x coordinates, as the frame has always counted
        } else {
            if (p.array == "Grid1") {
                // The size is cut before the edges are measured, so an oversized grid does not
                // push the buttons away. Neighbouring controls keep their places.
                if (p.width > limits.GridWidthLimit)
                    p.width = limits.GridWidthLimit;
                if (p.height > limits.GridHeightLimit)
                    p.height = limits.GridHeightLimit;
            }
            bottom = p.top + p.height;
            right = p.left + p.width;
        }
        // Captions have no item of their own and so do not count towards these edges.
        maxBottom = std::max(maxBottom, bottom);
        maxRight = std::max(maxRight, right);
    }
    ButtonLayout b;
    b.left = maxRight + 300;
    double top = 240;
    // With a button height of 500 the tops are 240, 980, 1720 and 2460. The tab numbers go on from
    // the last field.
    for (int i = 0; i < 4; ++i) {
        b.tops[i] = top;
        b.tabs[i] = plan.buttonRowTop++;
        top += buttonHeight + 240;
    }
    // The lower of the last button and the lowest control sets the height. If the last button ends
    // at 2960, a lowest edge of 2000 gives 3960, and one of 5000 gives 5940.
    const double homeBottom = b.tops[3] + buttonHeight;
    b.windowHeight = homeBottom < maxBottom ? maxBottom + 240 + 700 : homeBottom + 300 + 700;
    b.windowWidth = b.left + buttonWidth + 300;
    return b;
}

}  // namespace cards
