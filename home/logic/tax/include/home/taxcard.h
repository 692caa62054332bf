// The tax card's logic, without a screen: the tax record shown in and stored
// from the card's controls, the break-point grid and its pitch slots, the
// cell editor's moves and geometry, and the table adjustment. The window is a
// thin view that implements the two interfaces below; tests fake them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavora/inputchk.h"

namespace home {

// The break-point grid TaxGrid1: 74 rows (row 0 the headers) x 2 columns.
// Geometry is in twips of the card's client area.
class TaxGridModel {
public:
    virtual ~TaxGridModel() = default;
    virtual std::int32_t rows() const = 0;
    virtual std::int32_t cols() const = 0;
    virtual std::string text(std::int32_t row, std::int32_t col) const = 0;
    virtual void setText(std::int32_t row, std::int32_t col, std::string_view text) = 0;
    virtual std::int32_t alignment(std::int32_t row, std::int32_t col) const = 0;
    virtual void setAlignment(std::int32_t row, std::int32_t col, std::int32_t code) = 0;
    virtual std::int32_t row() const = 0;
    virtual void setRow(std::int32_t row) = 0;
    virtual std::int32_t col() const = 0;
    virtual void setCol(std::int32_t col) = 0;
    virtual std::int32_t topRow() const = 0;
    virtual void setTopRow(std::int32_t row) = 0;
    virtual std::int32_t leftCol() const = 0;
    virtual void setLeftCol(std::int32_t col) = 0;
    // geometry
    virtual std::int32_t fixedRows() const { return 1; }
    virtual std::int32_t fixedCols() const { return 0; }
    virtual std::int32_t colWidth(std::int32_t col) const = 0;
    virtual std::int32_t rowHeight(std::int32_t row) const = 0;
    virtual std::int32_t left() const = 0;
    virtual std::int32_t top() const = 0;
    virtual std::int32_t height() const = 0;
    virtual std::int32_t borderStyle() const { return 1; }
    virtual std::int32_t twipsPerPixelX() const { return 15; }
    virtual std::int32_t twipsPerPixelY() const { return 15; }
    virtual void setFocus() {}
};

// The floating cell editor TaximNumber1.
class TaxCellEditor {
public:
    virtual ~TaxCellEditor() = default;
    virtual std::string text() const = 0;
    virtual void setText(std::string_view text) = 0;
    virtual bool visible() const = 0;
    virtual void setVisible(bool on) = 0;
    virtual void place(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) = 0;
    virtual void setMaxLength(std::int32_t n) = 0;
    virtual void focus() = 0;
    // The text a typed key keeps: the editor's text without its selection.
    virtual std::string unselectedText() const { return text(); }
};

enum class TaxBox { Rate, Cycle, BreakPoint, Rate2 };

// The card's other controls.
class TaxCardControls {
public:
    virtual ~TaxCardControls() = default;
    virtual kavora::EditBox& box(TaxBox which) = 0;
    virtual void setMaxLength(TaxBox which, std::int32_t n) = 0;
    // CalcType (drop-down list); setting the position raises its Click.
    virtual std::int32_t calcTypeCount() const = 0;
    virtual std::string calcTypeItem(std::int32_t i) const = 0;
    virtual void calcTypeAdd(std::string_view caption) = 0;
    virtual void calcTypeRemove(std::int32_t i) = 0;
    virtual std::int32_t calcTypeIndex() const = 0;
    virtual void setCalcTypeIndex(std::int32_t i) = 0;
    virtual std::string calcTypeTag() const = 0;
    // TableNo (drop-down list); setting the position raises its Click.
    virtual void tableNoAdd(std::string_view text) = 0;
    virtual std::int32_t tableNoCount() const = 0;
    virtual std::int32_t tableNoIndex() const = 0;
    virtual void setTableNoIndex(std::int32_t i) = 0;
    // The focus moves on to the next control in tab order.
    virtual void sendTab() {}
};

// A prepared fixed-tax table line, checked whole before it touches a card.
struct FixedTaxTable {
    std::int32_t calcTypePosition = 0;
    std::string rateText;  // rate x 10000 / 10000 as plain decimal text
    std::int64_t cycle = 0;
    std::int64_t firstAmount = 0;
    std::int64_t firstCount = 0;
    std::vector<std::int32_t> increments;
};
// nullopt when the line is not a readable table for a grid of `gridRows` rows.
std::optional<FixedTaxTable> ParseFixedTaxLine(std::string_view line, std::int32_t gridRows = 74);

class TaxCard {
public:
    TaxCard(TaxGridModel& grid, TaxCardControls& controls, TaxCellEditor& editor);

    // 3.107 records
    void ShowTaxRecord();
    bool StoreTaxRecord();
    std::int32_t IsTaxRecordChanged();
    std::int32_t IsOptionFieldChanged(std::string_view text, std::int32_t field);
    void FillFieldCombo(std::int32_t field);
    void StoreOptionField(std::string_view text, std::int32_t field);
    void FillTableNoList();
    void CalcTypeClick();
    std::string calcTypeCaption() const;
    void ClearTaxGrid();
    void ClearTaxGridKeepFirst();

    // 3.115 grid and slots
    bool StoreGridToSlots(std::int32_t firstColumn);
    std::int32_t CompareGridWithSlots(std::int32_t firstColumn);
    void ShowPitchByCode(std::int32_t field, std::int64_t initialTax, double lowerTax, std::string_view code);
    void ClearGridForCode(std::string_view code);
    void CommitCellEdit(std::int32_t row, std::int32_t col);
    void MoveToNextCell();
    void MoveToPrevCell();
    std::string ReadInitialTaxCell();
    std::string ReadLowerTaxCell();

    // 3.109 cell editor geometry
    void InitGridEditState(std::int32_t scrollBarWidth, std::int32_t scrollBarHeight);
    void GetCellRect(std::int32_t row, std::int32_t col, std::int32_t& left, std::int32_t& top, std::int32_t& height,
                     std::int32_t& width) const;
    bool ScrollCellIntoView(std::int32_t row, std::int32_t col, std::int32_t top, std::int32_t height);
    void BeginCellEdit(bool onlyIfVisible);
    std::int32_t IsGridScrolled();
    void RealignCellEditor(std::int32_t row, std::int32_t col);

    // 3.108
    void AdjustTaxTable();

    // 3.201 entry handlers without a screen. TableNo's Click (byEnter: its
    // Enter key, which sends no Tab); FirstActivation is the program's one-shot guard.
    void TableNoClick(std::int32_t& firstActivation, bool byEnter = false);
    void GridClick();
    void GridKeyPress(std::int32_t keyAscii);
    void GridScroll();
    // The editor's keys; a refused or handled key comes back as 0.
    void EditorKeyPress(std::int32_t& keyAscii);
    // The editor lost the focus. Done: the leave went through (the Edit menu
    // and a pending function key follow); Kept: it stopped with the entry left
    // in the editor; Refused: the entry is not a number or not an amount the
    // cell takes (the box, naming what it takes, was shown).
    enum class EditorLeave { Done, Kept, Refused };
    EditorLeave EditorLostFocus();
    void TimerTick();

    // Fixed tax: the table read from a prepared file, into the card.
    void ApplyFixedTaxTable(const FixedTaxTable& table);

    // Form members
    bool CalcTypeLoading = false;
    std::string PrevCalcType;
    bool CheckOnly = false;
    std::int64_t LowerTaxAmount = 0;  // wider than the register's 16 bits: amounts reach 999999
    std::int32_t EditRow = -1, EditCol = -1;
    std::int32_t EditorClosedByKey = 0;
    std::int32_t SavedTopRow = 1, SavedLeftCol = 0;
    std::int32_t ScrollBarWidth = 0, ScrollBarHeight = 0;
    std::int32_t CharHeight = 0;  // the card's row unit for the editor's height
    std::int32_t TableNoGuard = 1;

private:
    struct GridAmounts {
        std::vector<double> a;  // a[0] = the lower amount, a[1..n]
        std::vector<double> d;  // d[1..n] pitches, d[n + 1] = -1
        std::int32_t kind = 1;
    };
    GridAmounts readGrid();
    bool StoreBreakPoint(double lastBreakPoint);
    void StoreCalcTypeCode(std::int32_t kind);
    bool StorePitch(std::int32_t field);
    bool ResetTableSlots(std::int32_t firstColumn, std::string_view caption);
    void WritePitchSlots(const std::vector<double>& d, std::int32_t firstColumn);
    void WritePitchPairs(const std::vector<double>& d, std::int32_t firstColumn);
    void ShowPitchSlots(std::int64_t initialTax, double lowerTax, std::int32_t firstColumn, bool pairs);
    void clearRows(std::int32_t firstRow);
    bool writeField(std::string_view name, std::string_view value);
    void setCell(std::int32_t row, std::int32_t col, std::string_view text);
    // The editor's entry checked for its cell: true (after the box saying
    // what the cell takes, the focus back in the editor) when it is refused.
    bool refuseEntry();

    TaxGridModel& grid_;
    TaxCardControls& ui_;
    TaxCellEditor& editor_;
};

// The most tables a TAX data file holds (the register's block of four).
constexpr std::int32_t kTaxTableCount = 4;

// The tax card's definitions and data, as its load reads them: field
// definitions of "TAX", the data file, the Calc Type options and the display
// items of "TAX Table". False on any failure; a file with more tables than the
// register holds is refused with a box and left untouched.
bool LoadTaxCardData();

}  // namespace home
