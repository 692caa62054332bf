// The tax record on the card: show, change test and store, the pitch slots of
// the break-point grid, the cell editor's moves and geometry.
#include "home/taxcard.h"

#include <algorithm>
#include <cmath>

#include "kavora/carddata.h"
#include "kavora/inputchk.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "home/taxfields.h"
#include "msgbox/msgbox.h"
#include "kv/text.h"
#include "kv/vb.h"

namespace home {

using namespace kavora;

namespace {

// Two-character pitch columns in a tax record. A pitch takes one slot in the single form and two
// in the pair form, which leaves room for 36 pitches there.
constexpr std::int32_t kSlots = 72;
constexpr std::int32_t kRight = 7;  // right, vertically centred
constexpr std::string_view kProhibited = "Prohibited";
constexpr std::string_view kPercentTax = "% Tax";
constexpr std::string_view kTaxTable = "Tax table";

// Turns an index in FieldTable into a column of the open record table; -1 when the index is
// outside the table.
std::int32_t fieldColumn(std::int32_t field)
{
    const CardData& c = cardData();
    if (field < 0 || field >= std::int32_t(c.FieldTable.size()))
        return -1;
    const FieldDef& f = c.FieldTable[std::size_t(field)];
    return GetFieldColumn(cardData(), f.ColumnName, f.Column);
}

// The pointer leads into FieldTable itself, so it must not be kept across a reload of the
// definitions. An unknown name gives nullptr, which callers test.
const FieldDef* fieldNamed(std::string_view name)
{
    const std::int32_t i = FindFieldIndex(cardData(), name);
    return i >= 0 && i < std::int32_t(cardData().FieldTable.size()) ? &cardData().FieldTable[std::size_t(i)] : nullptr;
}

// Reads the current record as stored, without the conversions made for display.
std::string storedCell(std::string_view name)
{
    const std::int32_t col = fieldColumn(FindFieldIndex(cardData(), name));
    return cardData().RecordData.rtrimmed(col, cardData().CurrentRecordIndex);
}

// 7 becomes "07" and 25 stays "25". Values above 99 would not fit a slot; WritePitchSlots is used
// just for tables whose pitches stay at or below 99.
std::string twoDigits(double v)
{
    std::string s = vb::cstr(v);
    return v < 10 ? "0" + s : s;
}

void inputTableData() { ui::msgBox("Input Table Data", ui::vbOKOnly, "Table Tax"); }

// The most the grid's amount cells take: the five digits of smallest units
// their editor always held.
constexpr double kMaxCellAmount = 99999;

// What a cell of the editor's column takes: an amount in column 1, a whole
// number of three digits in column 0.
FieldDef cellField(std::int32_t col)
{
    // A field definition made up for the cell, because RefusalText describes the accepted input
    // from a field's type and maximum.
    FieldDef f;
    f.TypeCode = col == 1 ? "PC" : "P";
    f.Maximum = col == 1 ? kMaxCellAmount : 999;
    return f;
}

// Why the editor's text cannot go into a cell of the column, if it cannot.
std::optional<Refusal> cellRefusal(std::int32_t col, std::string_view text)
{
    // An empty entry is accepted, since committing it is how an amount is removed from the grid.
    if (text.empty())
        return std::nullopt;
    // Column 0 is tested for being a number and no more; its length is held to three characters by
    // BeginCellEdit.
    if (col != 1)
        return vb::isNumeric(text) ? std::nullopt : std::optional<Refusal>(Refusal::NotANumber);
    const AmountText a = readAmountText(text);
    if (a.status == AmountText::NotANumber)
        return Refusal::NotANumber;
    if (a.status == AmountText::TooManyDecimals || a.units > kMaxCellAmount)
        return Refusal::NotAccepted;
    return std::nullopt;
}

}  // namespace

TaxCard::TaxCard(TaxGridModel& grid, TaxCardControls& controls, TaxCellEditor& editor)
    : grid_(grid), ui_(controls), editor_(editor)
{
}

// With nothing selected the caption is empty and matches none of the type names, so callers then
// treat the card as having no known type.
std::string TaxCard::calcTypeCaption() const
{
    const std::int32_t i = ui_.calcTypeIndex();
    return i >= 0 && i < ui_.calcTypeCount() ? ui_.calcTypeItem(i) : std::string();
}

// Writes a cell and sets its alignment together. The clearing code uses setText directly and
// leaves the alignment alone.
void TaxCard::setCell(std::int32_t row, std::int32_t col, std::string_view text)
{
    grid_.setText(row, col, text);
    grid_.setAlignment(row, col, kRight);
}

// ------------------------------------------------------------------ grid clears

void TaxCard::clearRows(std::int32_t firstRow)
{
    // Callers pass 1 or 2, so the header row 0 is never emptied. The cursor and the scroll
    // position go back to the first data row afterwards.
    for (std::int32_t c = 0; c < grid_.cols(); ++c)
        for (std::int32_t r = firstRow; r < grid_.rows(); ++r)
            grid_.setText(r, c, "");
    grid_.setRow(1);
    grid_.setCol(0);
    grid_.setTopRow(1);
}

void TaxCard::ClearTaxGrid() { clearRows(1); }
// Row 1 holds the initial tax and the lower tax, which a percent tax keeps; the break points below
// it go.
void TaxCard::ClearTaxGridKeepFirst() { clearRows(2); }

// Code "00" empties row 1 as well; with another code the initial and lower tax in row 1 remain.
void TaxCard::ClearGridForCode(std::string_view code)
{
    const std::int32_t first = code == "00" ? 1 : 2;
    for (std::int32_t r = first; r <= 72 && r < grid_.rows(); ++r)
        for (std::int32_t c = 0; c < 2; ++c)
            grid_.setText(r, c, "");
    grid_.setRow(1);
    grid_.setCol(0);
    grid_.setTopRow(1);
}

// ------------------------------------------------------------------ show

void TaxCard::FillFieldCombo(std::int32_t field)
{
    CardData& c = cardData();
    // Without a field definition the list still gets one entry, so it has something to select.
    if (field < 0 || field >= std::int32_t(c.FieldTable.size())) {
        ui_.calcTypeAdd("No Data");
        ui_.setCalcTypeIndex(0);
        return;
    }
    const FieldDef f = c.FieldTable[std::size_t(field)];
    const std::int32_t keep = c.CurrentRecordIndex;
    // An option field lists its captions, starting at FirstOption. The bounds are tested against
    // OptionList too, so a definition that claims more options than were loaded does not read past
    // the end.
    if (f.TypeCode == "B") {
        std::int32_t added = 0;
        for (std::int32_t k = f.FirstOption;
             k >= 0 && k < f.FirstOption + f.OptionTotal && k < std::int32_t(c.OptionList.size()); ++k, ++added)
            ui_.calcTypeAdd(c.OptionList[std::size_t(k)].Caption);
        if (added > 0) {
            // Setting the position raises Click. The flag makes CalcTypeClick return at once, so
            // filling the list cannot bring up the question about clearing the table.
            CalcTypeLoading = true;
            const auto v = vb::cint(GetFieldByDefName(cardData(), field, c.CurrentRecordIndex));
            // A stored value that does not read as an integer is looked up as 0.
            ui_.setCalcTypeIndex(FindOptionIndex(cardData(), f.FirstOption, f.OptionTotal, v ? *v : 0));
            CalcTypeLoading = false;
        }
    } else {
        // Other field types list one entry per record. Column 1 holding "NULL" marks the row after
        // the last record, as LoadTaxCardData sets it.
        std::int32_t k = 0;
        for (; k < c.RecordData.lastRow() && c.RecordData.rtrimmed(1, k + 1) != "NULL"; ++k)
            ui_.calcTypeAdd(GetFieldByDefName(cardData(), field, k + 1));
        if (k > 0)
            ui_.setCalcTypeIndex(c.CurrentRecordIndex - 1);
    }
    c.CurrentRecordIndex = keep;
}

// Turns stored pitches back into break points: reads slots up to "FF" or the form's limit, adds
// them up from the lower tax, and fills the grid from row 2. The pair form joins two slots, so
// "01" and "25" read as 125.
void TaxCard::ShowPitchSlots(std::int64_t initialTax, double lowerTax, std::int32_t firstColumn, bool pairs)
{
    const CardData& c = cardData();
    const std::int32_t rec = c.CurrentRecordIndex;
    const std::int32_t most = pairs ? kSlots / 2 : kSlots;
    std::vector<double> pitch;
    for (std::int32_t i = 1; i <= most; ++i) {
        // In the pair form pitch i starts at slot 2i - 1: the third pitch is in slots 5 and 6.
        const std::int32_t slot = pairs ? 2 * i - 1 : i;
        const std::string first = c.RecordData.rtrimmed(firstColumn + slot - 1, rec);
        if (first == "FF")
            break;
        if (pairs)
            pitch.push_back(vb::val(first + c.RecordData.rtrimmed(firstColumn + slot, rec)));
        else
            pitch.push_back(vb::val(first));
    }
    // Pitches are differences, so each break point is a running sum. A lower tax of 10 with
    // pitches 12 and 15 gives 22 and 37.
    std::vector<double> bp;
    double sum = lowerTax;
    bool any = false;
    for (double p : pitch) {
        sum += p;
        bp.push_back(sum);
        any = any || sum != 0;
    }
    // When each sum is zero the slots hold no table, and the grid is left as it was.
    if (!any)
        return;
    // The first break point goes to row 2 with the count initialTax + 1. In a grid of 74 rows the
    // 72 possible pitches fill rows 2 to 73.
    for (std::size_t i = 0; i < bp.size() && std::int32_t(i) + 2 < grid_.rows(); ++i) {
        const std::int32_t row = std::int32_t(i) + 2;
        setCell(row, 0, vb::cstr(double(initialTax) + double(i + 1)));
        setCell(row, 1, FormatTaxAmount(bp[i]));
    }
}

// The Calc Type code decides how the slots are read: "00" and "01" have no break points, "02" has
// one slot per pitch and "03" two. An unknown code leaves the grid's contents alone.
void TaxCard::ShowPitchByCode(std::int32_t field, std::int64_t initialTax, double lowerTax, std::string_view code)
{
    const std::int32_t first = fieldColumn(field);
    if (code == "00" || code == "01") {
        ClearGridForCode(code);
    } else if (code == "02") {
        ShowPitchSlots(initialTax, lowerTax, first, false);
    } else if (code == "03") {
        ShowPitchSlots(initialTax, lowerTax, first, true);
        // Code "03" is the pair form of a tax table, so the list is put on its third entry here
        // rather than by an option lookup.
        ui_.setCalcTypeIndex(2);
    }
    grid_.setRow(1);
    grid_.setCol(0);
    grid_.setTopRow(1);
}

// Fills the card from the current record, item by item in the order of DisplayItems. The grid is
// emptied first because showing a table writes just the rows it has, and rows of a longer table
// shown before would remain.
void TaxCard::ShowTaxRecord()
{
    CardData& c = cardData();
    ClearTaxGrid();
    for (std::int32_t k = 0; k < c.DisplayItemCount && k < std::int32_t(c.DisplayItems.size()); ++k) {
        const std::string name = c.DisplayItems[std::size_t(k)].FieldName;
        const std::int32_t field = FindFieldIndex(cardData(), name);
        const std::int32_t rec = c.CurrentRecordIndex;
        if (name == "Rate") {
            if (const std::int32_t n = MaxLengthByType(field); n >= 0)
                ui_.setMaxLength(TaxBox::Rate, n);
            EditBox& rate = ui_.box(TaxBox::Rate);
            rate.setText(GetRateShowText(name, rec));
            // The box's tag, not its name in the list, tells which field's format applies.
            rate.setText(FormatTaxFieldText(rate.tag(), rate.text()));
        } else if (name == "Calc Type") {
            // The list is filled, and its selection made, just when it is empty. A caller that
            // changes the record must empty it first, as TableNoClick does, or the previous
            // record's type stays selected.
            if (ui_.calcTypeCount() == 0)
                FillFieldCombo(field);
            // A prohibited table shows a zero rate whatever the record holds. IsTaxRecordChanged
            // therefore leaves the rate out for this type.
            if (calcTypeCaption() == kProhibited) {
                EditBox& rate = ui_.box(TaxBox::Rate);
                rate.setText("0");
                rate.setText(FormatTaxFieldText(rate.tag(), "0"));
            }
            CalcTypeLoading = false;
            // CalcTypeClick compares against this to tell a change to Prohibited from a repeated
            // click on it.
            PrevCalcType = calcTypeCaption();
        } else if (name == "Cycle") {
            if (const std::int32_t n = MaxLengthByType(field); n >= 0)
                ui_.setMaxLength(TaxBox::Cycle, n);
            ui_.box(TaxBox::Cycle).setText(GetFieldShowText(name, rec));
        } else if (name == "Initial Tax") {
            grid_.setCol(0);
            grid_.setRow(1);
            const double v = numericValue(GetFieldByDefName(cardData(), field, rec));
            // Zero is shown as an empty cell; ReadInitialTaxCell turns the empty cell back into 0
            // when storing.
            if (v > 0)
                setCell(1, 0, vb::cstr(v));
            else
                grid_.setText(1, 0, "");
        } else if (name == "Lower Tax") {
            grid_.setCol(1);
            grid_.setRow(1);
            const std::string t = GetFieldShowText(name, rec);
            if (AmountTextToNumber(t) > 0)
                setCell(1, 1, t);
            else
                grid_.setText(1, 1, "");
        } else if (name == "Pitch") {
            // These values come from the stored record and not from the grid cells, so the result
            // does not depend on whether those items were already shown.
            const double lower = numericValue(storedCell("Lower Tax"));
            const std::string code = storedCell("Calc Type");
            // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
            const std::int64_t initial = std::llround(vb::roundHalfEven(numericValue(storedCell("Initial Tax"))));
            ShowPitchByCode(field, initial, lower, code);
        }
    }
    // The cycle belongs to a break-point table; for the other types the box shows zero.
    if (calcTypeCaption() != kTaxTable)
        ui_.box(TaxBox::Cycle).setText(FormatTaxAmount(0));
}

// Setting the first position raises Click. TableNoGuard starts at 1, so TableNoClick swallows that
// one and does not treat it as a change of record.
void TaxCard::FillTableNoList()
{
    const std::int32_t n = GetRecordCount(cardData());
    for (std::int32_t i = 1; i <= n; ++i)
        ui_.tableNoAdd(std::to_string(i));
    if (n >= 1)
        ui_.setTableNoIndex(0);
}

// Asks before a change to Prohibited empties the table. Other changes of type touch nothing but
// the remembered caption.
void TaxCard::CalcTypeClick()
{
    if (CalcTypeLoading)
        return;
    const std::string caption = calcTypeCaption();
    if (caption == kProhibited && PrevCalcType != kProhibited) {
        if (ui::msgBox("Table data is cleared ?", ui::vbOKCancel, "Tax table") == ui::vbOK) {
            // OK empties the grid and zeroes the rate and cycle boxes on the card. The record
            // itself is not written until StoreTaxRecord runs.
            ClearTaxGrid();
            ui_.box(TaxBox::Rate).setText(FormatTaxFieldText("Rate", "0"));
            EditBox& cycle = ui_.box(TaxBox::Cycle);
            cycle.setText(FormatTaxFieldText("Cycle", "0"));
            const FieldDef* f = fieldNamed(cycle.tag());
            std::int32_t key = 0;
            ValidateEditText(cardData(), cycle, f ? f->TypeCode : std::string(), false, key);
        } else {
            // Cancel goes back to the type stored in the record, which may differ from the one
            // selected just before the click.
            const std::int32_t field = FindFieldIndex(cardData(), ui_.calcTypeTag());
            const FieldDef* f = fieldNamed(ui_.calcTypeTag());
            const auto v = vb::cint(GetFieldByDefName(cardData(), field, cardData().CurrentRecordIndex));
            if (f)
                ui_.setCalcTypeIndex(FindOptionIndex(cardData(), f->FirstOption, f->OptionTotal, v ? *v : 0));
        }
    }
    // The caption is read again because Cancel may have moved the selection.
    PrevCalcType = calcTypeCaption();
}

// ------------------------------------------------------------------ grid <-> slots

TaxCard::GridAmounts TaxCard::readGrid()
{
    // Reads the amounts in column 1 down to the first empty or zero cell and forms their
    // differences. Amounts 10, 22 and 37 in rows 1 to 3 give a = {10, 22, 37} and d = {0, 12, 15,
    // -1}.
    GridAmounts g;
    g.a.push_back(AmountTextToNumber(grid_.text(1, 1)));
    for (std::int32_t i = 1; i <= kSlots && i + 1 < grid_.rows(); ++i) {
        const double v = AmountTextToNumber(grid_.text(i + 1, 1));
        if (v <= 0)
            break;
        g.a.push_back(v);
    }
    // A filler, so that d[i] is the pitch leading to a[i] under the same index.
    g.d.push_back(0);
    for (std::size_t i = 1; i < g.a.size(); ++i) {
        g.d.push_back(g.a[i] - g.a[i - 1]);
        // A slot holds two digits, so a single pitch of 100 or more puts the whole table into the
        // pair form.
        if (g.d.back() > 99)
            g.kind = 2;
    }
    // End mark: the writers stop at a negative pitch and CompareGridWithSlots at exactly -1.
    g.d.push_back(-1);
    return g;
}

bool TaxCard::writeField(std::string_view name, std::string_view value)
{
    const std::int32_t field = FindFieldIndex(cardData(), name);
    if (field < 0)
        return true;  // a card without the field has nothing to keep
    StoreFieldValue(cardData(), value, field);
    return true;
}

// Stores the amount from which the table repeats: the last break point less one cycle, but not
// below the lower tax. With 1510, a cycle of 1000 and a lower tax of 10 it is 510. LowerTaxAmount
// must be set beforehand. The record is written even while CheckOnly is set; StoreTaxRecord's copy
// of the record undoes that on failure.
bool TaxCard::StoreBreakPoint(double lastBreakPoint)
{
    const std::int32_t cycleField = FindFieldIndex(cardData(), "Cycle");
    const auto cycleText = formatForStore(cardData(), ui_.box(TaxBox::Cycle).text(), cycleField);
    // A cycle text that cannot be stored ends the whole store, while a card without a Cycle field
    // counts as a cycle of 0.
    if (cycleField >= 0 && !cycleText)
        return false;
    const double cycle = cycleText ? std::round(numericValue(*cycleText)) : 0;
    const double bp =
        lastBreakPoint - cycle >= double(LowerTaxAmount) ? lastBreakPoint - cycle : double(LowerTaxAmount);
    EditBox& box = ui_.box(TaxBox::BreakPoint);
    box.setText(vb::cstr(bp));
    const std::int32_t bpField = FindFieldIndex(cardData(), "Break Point");
    // A card without the field has nowhere to keep the value, which is no failure.
    if (bpField < 0)
        return true;
    const auto stored = formatForStore(cardData(), box.text(), bpField);
    if (!stored)
        return false;
    StoreFieldValue(cardData(), *stored, bpField);
    return true;
}

// The code must match the form just written to the slots, because ShowPitchByCode chooses from it
// how to read them back.
void TaxCard::StoreCalcTypeCode(std::int32_t kind) { writeField("Calc Type", kind == 2 ? "03" : "02"); }

// One slot per pitch, then "FF", then "00" up to the last slot. Pitches 12 and 7 are stored as
// "12", "07", "FF", "00" and so on.
void TaxCard::WritePitchSlots(const std::vector<double>& d, std::int32_t firstColumn)
{
    CardData& c = cardData();
    const std::int32_t rec = c.CurrentRecordIndex;
    std::int32_t slot = 1;
    for (std::size_t i = 1; i < d.size() && slot <= kSlots && d[i] >= 0; ++i, ++slot)
        c.RecordData.set(firstColumn + slot - 1, rec, twoDigits(d[i]));
    // With all 72 slots taken there is no room for the end mark; the readers then stop at the slot
    // count.
    if (slot <= kSlots)
        c.RecordData.set(firstColumn + (slot++) - 1, rec, "FF");
    for (; slot <= kSlots; ++slot)
        c.RecordData.set(firstColumn + slot - 1, rec, "00");
}

// Each pitch is padded to four digits and split over two slots: 125 becomes "01" and "25".
// StoreGridToSlots has already refused pitches above 9999, which would lose digits here.
void TaxCard::WritePitchPairs(const std::vector<double>& d, std::int32_t firstColumn)
{
    CardData& c = cardData();
    const std::int32_t rec = c.CurrentRecordIndex;
    std::int32_t slot = 1, stored = 0;
    for (std::size_t i = 1; i < d.size() && stored < kSlots / 2 && d[i] >= 0; ++i, ++stored) {
        std::string t = vb::cstr(d[i]);
        if (t.size() < 4)
            t.insert(0, 4 - t.size(), '0');
        c.RecordData.set(firstColumn + (slot++) - 1, rec, t.substr(0, 2));
        c.RecordData.set(firstColumn + (slot++) - 1, rec, t.substr(2, 2));
    }
    // 36 pairs fill the record, and the end mark is then left out as in the single form.
    if (slot <= kSlots)
        c.RecordData.set(firstColumn + (slot++) - 1, rec, "FF");
    // Fillers in pairs for the pitch positions after the end mark: the last
    // slot of the record keeps its text.
    for (std::int32_t pos = stored + 2; pos <= kSlots / 2; ++pos)
        for (std::int32_t k = 0; k < 2 && slot <= kSlots - 1; ++k)
            c.RecordData.set(firstColumn + (slot++) - 1, rec, "00");
}

// Checks the grid against the limits of the slots, stores the break point and then, unless
// CheckOnly is set, the pitches and the matching type code. False means the grid or one of the
// boxes could not be stored.
bool TaxCard::StoreGridToSlots(std::int32_t firstColumn)
{
    const GridAmounts g = readGrid();
    // The number of break points below row 1. With none, n is 0 and a[n] is the lower amount
    // itself.
    const std::size_t n = g.a.size() - 1;
    // Refuse what the slots cannot hold rather than storing a table that
    // differs from the one shown.
    std::size_t pitches = 0;
    // Two slots give four digits, so 9999 is the largest pitch.
    for (std::size_t i = 1; i <= n && g.d[i] >= 0; ++i, ++pitches)
        if (g.d[i] > 9999)
            return false;
    // The single form needs no such test, since readGrid takes at most 72 pitches.
    if (g.kind == 2 && pitches > std::size_t(kSlots / 2))
        return false;
    // Must come before StoreBreakPoint, which uses it as the lowest allowed break point.
    LowerTaxAmount = std::llround(g.a[0]);
    if (!StoreBreakPoint(g.a[n]))
        return false;
    // In a checking pass firstColumn is not used, which is why StoreTaxRecord can run it with any
    // field index.
    if (!CheckOnly) {
        if (g.kind == 1)
            WritePitchSlots(g.d, firstColumn);
        else
            WritePitchPairs(g.d, firstColumn);
        StoreCalcTypeCode(g.kind);
        grid_.setRow(1);
        grid_.setCol(0);
    }
    return true;
}

// Builds the slot values the grid would be stored as and compares them with the record. Returns 1
// at the first difference, 0 when both end together.
std::int32_t TaxCard::CompareGridWithSlots(std::int32_t firstColumn)
{
    const GridAmounts g = readGrid();
    std::vector<double> e;
    for (std::size_t i = 1; i < g.d.size() && g.d[i] != -1; ++i) {
        if (g.kind == 1) {
            e.push_back(g.d[i]);
        } else {
            // Split the same way as in WritePitchPairs: 125 is expected as the two values 1 and
            // 25.
            std::string t = vb::cstr(g.d[i]);
            if (t.size() < 4)
                t.insert(0, 4 - t.size(), '0');
            e.push_back(vb::val(t.substr(0, 2)));
            e.push_back(vb::val(t.substr(2, 2)));
        }
    }
    const CardData& c = cardData();
    const std::int32_t rec = c.CurrentRecordIndex;
    for (std::int32_t s = 1;; ++s) {
        const std::int32_t col = firstColumn + s - 1;
        // At the end of the stored pitches the table is unchanged just when the grid has no more
        // values either.
        if (s > kSlots || col > c.RecordData.lastColumn() || c.RecordData.rtrimmed(col, rec) == "FF")
            return std::size_t(s - 1) < e.size() ? 1 : 0;
        // A grid that runs out before the end mark is a change. Values are compared as numbers, so
        // "07" equals 7.
        if (std::size_t(s - 1) >= e.size() || vb::val(c.RecordData.rtrimmed(col, rec)) != e[std::size_t(s - 1)])
            return 1;
    }
}

// Brings the stored table to zero for the two types without break points. A break point that
// cannot be stored ends it before any slot is touched.
bool TaxCard::ResetTableSlots(std::int32_t firstColumn, std::string_view caption)
{
    CardData& c = cardData();
    const std::int32_t rec = c.CurrentRecordIndex;
    EditBox& bp = ui_.box(TaxBox::BreakPoint);
    bp.setText("0");
    if (const std::int32_t f = FindFieldIndex(cardData(), "Break Point"); f >= 0) {
        const auto stored = formatForStore(cardData(), bp.text(), f);
        if (!stored)
            return false;
        StoreFieldValue(cardData(), *stored, f);
    }
    if (caption == kProhibited) {
        for (std::int32_t s = 0; s < kSlots; ++s)
            c.RecordData.set(firstColumn + s, rec, "00");
        // The zero passes through this second rate box and RateTextToStored, so it gets the sign
        // digit and the width of the column.
        EditBox& rate2 = ui_.box(TaxBox::Rate2);
        rate2.setText("0");
        const std::int32_t rateField = FindFieldIndex(cardData(), "Rate");
        if (rateField >= 0)
            StoreFieldValue(cardData(), RateTextToStored(rate2.text(), rateField), rateField);
    } else if (caption == kPercentTax) {
        // A percent tax leaves the last slot as it is; Prohibited writes all 72.
        for (std::int32_t s = 0; s < kSlots - 1; ++s)
            c.RecordData.set(firstColumn + s, rec, "00");
    }
    return true;
}

// Chooses by the selected type what happens to the slots. A caption that is none of the three
// types stores nothing and counts as success.
bool TaxCard::StorePitch(std::int32_t field)
{
    const std::int32_t column = fieldColumn(field);
    const std::string caption = calcTypeCaption();
    if (caption == kProhibited || caption == kPercentTax)
        return ResetTableSlots(column, caption);
    if (caption == kTaxTable)
        return StoreGridToSlots(column);
    return true;
}

// ------------------------------------------------------------------ store and compare

std::string TaxCard::ReadInitialTaxCell()
{
    // Moves the grid's cursor to the cell it reads, so callers cannot rely on the cursor
    // afterwards.
    grid_.setCol(0);
    grid_.setRow(1);
    std::string t = grid_.text(1, 0);
    if (t.empty())
        t = "0";
    // Comes back in the form the field keeps, so StoreTaxRecord can test its length against the
    // column and IsTaxRecordChanged can compare it with the record.
    return FormatTaxFieldText("Initial Tax", t);
}

std::string TaxCard::ReadLowerTaxCell()
{
    grid_.setCol(1);
    grid_.setRow(1);
    std::string t = grid_.text(1, 1);
    if (t.empty())
        t = "0";
    const std::string r = FormatTaxFieldText("Lower Tax", t);
    // The cursor ends on the first data cell, not on the one that was read.
    grid_.setCol(0);
    grid_.setRow(1);
    return r;
}

void TaxCard::StoreOptionField(std::string_view text, std::int32_t field)
{
    const CardData& c = cardData();
    if (field < 0 || field >= std::int32_t(c.FieldTable.size()))
        return;
    const FieldDef& f = c.FieldTable[std::size_t(field)];
    // For an option field the text is a caption, and its value is what gets stored; GetBitValue
    // gives "0" for a caption it does not find.
    if (f.TypeCode == "B")
        StoreFieldValue(cardData(), kv::ltrimBlanks(GetBitValue(f.FirstOption, f.OptionTotal, text)), field);
    else
        StoreFieldValue(cardData(), text, field);
}

// Stores the card into the current record in memory; writing the data is left to the caller, which
// TableNoClick does with StoreCardData. Returns false, after a message, when something is missing
// or cannot be stored.
bool TaxCard::StoreTaxRecord()
{
    CardData& c = cardData();
    const std::string caption = calcTypeCaption();
    if (caption == kTaxTable) {
        // A table needs its initial tax, lower tax, rate and cycle. This is tested before the
        // record is touched, so a refusal here has nothing to undo.
        const bool complete = !grid_.text(1, 0).empty() && !grid_.text(1, 1).empty() &&
                              vb::val(ui_.box(TaxBox::Rate).text()) != 0 &&
                              AmountTextToNumber(ui_.box(TaxBox::Cycle).text()) != 0;
        if (!complete) {
            inputTableData();
            return false;
        }
    }
    // The new record is built in place and taken back whole when any step
    // fails, so a later save never writes a half-updated table.
    const std::int32_t rec = c.CurrentRecordIndex;
    std::vector<std::string> before;
    for (std::int32_t col = 0; col <= c.RecordData.lastColumn(); ++col)
        before.push_back(c.RecordData.cell(col, rec));
    // Puts back each column, including a break point written during the checking pass. CheckOnly
    // is reset too, or the next store would check without writing.
    auto fail = [&] {
        for (std::int32_t col = 0; col < std::int32_t(before.size()); ++col)
            c.RecordData.set(col, rec, before[std::size_t(col)]);
        CheckOnly = false;
        inputTableData();
        return false;
    };
    if (caption == kTaxTable) {
        // A trial run before the fields are written, so a grid the slots cannot hold is refused
        // early.
        CheckOnly = true;
        if (!StorePitch(0))
            return fail();
    }
    // Must be off before the loop, or the Pitch item would check the grid again and leave the
    // slots unwritten.
    CheckOnly = false;
    for (std::int32_t k = 0; k < c.DisplayItemCount && k < std::int32_t(c.DisplayItems.size()); ++k) {
        const std::string name = c.DisplayItems[std::size_t(k)].FieldName;
        const std::int32_t field = FindFieldIndex(cardData(), name);
        if (field < 0)
            continue;
        const std::int32_t width = taxFieldWidth(field);
        if (name == "Rate") {
            const std::string s = RateTextToStored(ui_.box(TaxBox::Rate).text(), field);
            // A converted text must fill its column exactly; a shorter or longer one means the
            // entry does not fit the field.
            if (std::int32_t(s.size()) != width)
                return fail();
            StoreFieldValue(cardData(), s, field);
        } else if (name == "Calc Type") {
            const auto s = formatForStore(cardData(), caption, field);
            if (!s)
                return fail();
            StoreOptionField(*s, field);
            // The grid is brought in line with the type being stored. If Initial Tax and Lower Tax
            // come later in the display list, their emptied cells are then stored as zeros for
            // Prohibited.
            if (caption == kProhibited)
                ClearTaxGrid();
            else if (caption == kPercentTax)
                ClearTaxGridKeepFirst();
        } else if (name == "Cycle") {
            const auto s = formatForStore(cardData(), ui_.box(TaxBox::Cycle).text(), field);
            if (!s)
                return fail();
            StoreFieldValue(cardData(), *s, field);
        } else if (name == "Initial Tax" || name == "Lower Tax") {
            const std::string s = name == "Initial Tax" ? ReadInitialTaxCell() : ReadLowerTaxCell();
            // Both cells come back already padded to the stored form, so a wrong length or a
            // non-number is an entry the field cannot hold.
            if (std::int32_t(s.size()) != width || !vb::isNumeric(s))
                return fail();
            StoreFieldValue(cardData(), s, field);
        } else if (name == "Pitch") {
            if (!StorePitch(field))
                return fail();
        }
    }
    return true;
}

// Returns 1 when the text stands for another value than the record's cell. A field index outside
// the table gives 0.
std::int32_t TaxCard::IsOptionFieldChanged(std::string_view text, std::int32_t field)
{
    const CardData& c = cardData();
    if (field < 0 || field >= std::int32_t(c.FieldTable.size()))
        return 0;
    const FieldDef& f = c.FieldTable[std::size_t(field)];
    const std::string cell = c.RecordData.rtrimmed(fieldColumn(field), c.CurrentRecordIndex);
    // Both the text and the number must differ, so "05" against "5" is no change.
    if (f.TypeCode != "B")
        return text != cell && numericValue(text) != numericValue(cell) ? 1 : 0;
    const std::string value = kv::ltrimBlanks(GetBitValue(f.FirstOption, f.OptionTotal, text));
    // "03" is the pair form of the same table type, chosen when storing and not in the list.
    // Comparing it with the caption's value would report a change on an untouched record.
    return cell != "03" && cell != "NULL" && value != cell ? 1 : 0;
}

// Compares the card with the current record, using the stored forms StoreTaxRecord would write.
// The cycle and the pitches count just for a tax table. Reading the initial and lower tax moves
// the grid's cursor, even though nothing is stored.
std::int32_t TaxCard::IsTaxRecordChanged()
{
    const CardData& c = cardData();
    const std::string caption = calcTypeCaption();
    for (std::int32_t k = 0; k < c.DisplayItemCount && k < std::int32_t(c.DisplayItems.size()); ++k) {
        const std::string name = c.DisplayItems[std::size_t(k)].FieldName;
        const std::int32_t field = FindFieldIndex(cardData(), name);
        if (field < 0)
            continue;
        std::int32_t changed = 0;
        if (name == "Rate") {
            if (caption != kProhibited)
                changed = IsTextFieldChanged(cardData(), RateTextToStored(ui_.box(TaxBox::Rate).text(), field), field);
        } else if (name == "Calc Type") {
            changed = IsOptionFieldChanged(FormatFieldForStore(cardData(), caption, field), field);
        } else if (name == "Cycle") {
            if (caption == kTaxTable)
                changed = IsTextFieldChanged(
                    cardData(), FormatFieldForStore(cardData(), ui_.box(TaxBox::Cycle).text(), field), field);
        } else if (name == "Initial Tax") {
            changed = IsTextFieldChanged(cardData(), ReadInitialTaxCell(), field);
        } else if (name == "Lower Tax") {
            changed = IsTextFieldChanged(cardData(), ReadLowerTaxCell(), field);
        } else if (name == "Pitch") {
            if (caption == kTaxTable)
                changed = CompareGridWithSlots(fieldColumn(field));
        }
        if (changed == 1)
            return 1;
    }
    return 0;
}

// ------------------------------------------------------------------ cell editing

void TaxCard::CommitCellEdit(std::int32_t row, std::int32_t col)
{
    // The cursor visits the edited cell and is put back at the end, because the callers go on from
    // where it stood.
    const std::int32_t keepRow = grid_.row(), keepCol = grid_.col();
    grid_.setRow(row);
    grid_.setCol(col);
    const std::string t = editor_.text();
    if (col == 0) {
        setCell(row, 0, t);
    } else if (col == 1 && !cellRefusal(1, t)) {
        // An amount typed with the decimal point is in currency units, one
        // without it in the smallest units; an entry refused keeps the cell.
        const double v = t.empty() ? 0.0 : readAmountText(t).units;
        // An empty or zero amount removes the break point together with its count. In row 1 the
        // count stays, as it is the initial tax the user enters.
        if (v == 0) {
            grid_.setText(row, 1, "");
            if (row != 1)
                grid_.setText(row, 0, "");
        } else {
            setCell(row, 1, FormatTaxAmount(v));
            // The count follows the row above: under a count of 3 the new row gets 4.
            std::int64_t n = row >= 1 ? std::llround(vb::roundHalfEven(vb::val(grid_.text(row - 1, 0)))) : 0;
            // The first break point in row 2 with no initial tax above it makes that tax 1, so row
            // 2 becomes 2.
            if (n == 0 && row - 1 == 1) {
                setCell(1, 0, "1");
                n = 1;
            }
            if (row != 1)
                setCell(row, 0, std::to_string(n + 1));
        }
    }
    grid_.setRow(keepRow);
    grid_.setCol(keepCol);
}

// Goes right, then down to column 1 of the next row, because the counts in column 0 are derived
// below row 1. The last cell of the grid is the end and keeps the cursor.
void TaxCard::MoveToNextCell()
{
    const std::int32_t lastRow = grid_.rows() - 1, lastCol = grid_.cols() - 1;
    if (grid_.row() == lastRow && grid_.col() == lastCol)
        return;
    if (grid_.col() < lastCol) {
        grid_.setCol(grid_.col() + 1);
    } else {
        grid_.setRow(grid_.row() + 1);
        grid_.setCol(1);
    }
}

void TaxCard::MoveToPrevCell()
{
    if (grid_.row() == 1 && grid_.col() == 0)
        return;
    // Row 1 is the one row where column 0 is edited, so the way back leads through it; from a
    // lower row the cursor goes to the amount above.
    if (grid_.row() == 1) {
        grid_.setCol(grid_.col() - 1);
    } else {
        grid_.setRow(grid_.row() - 1);
        grid_.setCol(1);
    }
}

void TaxCard::InitGridEditState(std::int32_t scrollBarWidth, std::int32_t scrollBarHeight)
{
    // -1 means that no cell has been edited yet; RealignCellEditor does nothing for such a row.
    EditRow = -1;
    EditCol = -1;
    EditorClosedByKey = 0;
    // The starting point for IsGridScrolled, which would otherwise report a scroll on the first
    // timer tick if the grid did not stand there.
    SavedTopRow = grid_.topRow();
    SavedLeftCol = grid_.leftCol();
    ScrollBarWidth = scrollBarWidth;
    ScrollBarHeight = scrollBarHeight;
}

// Position and size of a cell in the card's coordinates. It holds for cells at or beyond the first
// visible row and column; for an earlier cell the sums do not go back, so ScrollCellIntoView has
// to bring it in first.
void TaxCard::GetCellRect(std::int32_t row, std::int32_t col, std::int32_t& left, std::int32_t& top,
                          std::int32_t& height, std::int32_t& width) const
{
    // The grid lines are drawn inside each section, so only the border adds.
    std::int64_t x = std::int64_t(grid_.borderStyle()) * grid_.twipsPerPixelX();
    std::int64_t y = std::int64_t(grid_.borderStyle()) * grid_.twipsPerPixelY();
    for (std::int32_t c = 0; c < grid_.fixedCols(); ++c)
        x += grid_.colWidth(c);
    for (std::int32_t c = grid_.leftCol(); c < col; ++c)
        x += grid_.colWidth(c);
    for (std::int32_t r = 0; r < grid_.fixedRows(); ++r)
        y += grid_.rowHeight(r);
    // Just the rows between the first visible one and the cell count: with topRow 3 and row 5,
    // rows 3 and 4 are added below the header.
    for (std::int32_t r = grid_.topRow(); r < row; ++r)
        y += grid_.rowHeight(r);
    left = std::int32_t(x + grid_.left());
    top = std::int32_t(y + grid_.top());
    height = grid_.rowHeight(row);
    width = grid_.colWidth(col);
}

// Makes at most one step in each direction and reports whether the grid moved. The rectangle
// passed in is out of date after a move, so BeginCellEdit computes it again and repeats.
bool TaxCard::ScrollCellIntoView(std::int32_t row, std::int32_t col, std::int32_t top, std::int32_t height)
{
    bool scrolled = false;
    if (row < 0)
        return false;
    if (row < grid_.topRow()) {
        grid_.setTopRow(row);
        scrolled = true;
    } else if (top + height > grid_.top() + grid_.height() - ScrollBarHeight) {
        // The top row is read back because the grid may not scroll further at its end. Reporting a
        // move that did not happen would keep the caller looping.
        const std::int32_t before = grid_.topRow();
        grid_.setTopRow(before + 1);
        scrolled = grid_.topRow() != before;
    }
    if (col < grid_.leftCol()) {
        grid_.setLeftCol(col);
        scrolled = true;
    }
    return scrolled;
}

// Opens the editor over the grid's current cell. With onlyIfVisible the editor stays hidden when
// the cell would first have to be scrolled to; otherwise the grid is scrolled until the cell
// shows.
void TaxCard::BeginCellEdit(bool onlyIfVisible)
{
    editor_.setVisible(false);
    EditRow = grid_.row();
    EditCol = grid_.col();
    const std::int32_t keepTop = grid_.topRow(), keepLeft = grid_.leftCol();
    std::int32_t left = 0, top = 0, height = 0, width = 0;
    // The bound ends the loop even if the grid keeps reporting a move.
    for (std::int32_t guard = 0; guard < 1000; ++guard) {
        GetCellRect(EditRow, EditCol, left, top, height, width);
        const bool scrolled = ScrollCellIntoView(EditRow, EditCol, top, height);
        if (onlyIfVisible) {
            if (scrolled) {
                // The trial scroll is taken back, so the user's own scroll position is kept.
                grid_.setTopRow(keepTop);
                grid_.setLeftCol(keepLeft);
                return;
            }
            break;
        }
        if (!scrolled)
            break;
    }
    // Saved after the scrolling done here, so the next timer tick does not take it for the user's.
    SavedTopRow = grid_.topRow();
    SavedLeftCol = grid_.leftCol();
    GetCellRect(EditRow, EditCol, left, top, height, width);
    editor_.place(left, top, width, CharHeight + 25);
    // The counts have at most three digits, matching the maximum that cellField names.
    if (EditCol == 0)
        editor_.setMaxLength(3);
    else if (EditCol == 1)
        editor_.setMaxLength(currencyDecimals() > 0 ? 6 : 5);  // five digits and a decimal point
    grid_.setRow(EditRow);
    grid_.setCol(EditCol);
    const std::string cell = grid_.text(EditRow, EditCol);
    // The amount is offered as smallest units without a point: "$1.25" appears as 125.
    // CommitCellEdit reads an entry without a point the same way, so leaving it unchanged keeps
    // the amount.
    editor_.setText(cell.empty() ? std::string() : vb::cstr(AmountTextToNumber(cell)));
    editor_.setVisible(true);
    // The focus comes last, once the editor is placed, filled and visible.
    editor_.focus();
}

// Remembers the new position as it reports, so one scroll gives 1 a single time.
std::int32_t TaxCard::IsGridScrolled()
{
    const std::int32_t r = grid_.topRow() != SavedTopRow || grid_.leftCol() != SavedLeftCol ? 1 : 0;
    SavedTopRow = grid_.topRow();
    SavedLeftCol = grid_.leftCol();
    return r;
}

// After a scroll, stores the entry and opens the editor at the cell's new place, or leaves it
// hidden when the cell has moved out of view.
void TaxCard::RealignCellEditor(std::int32_t row, std::int32_t col)
{
    if (row < 0)
        return;
    // Set before the editor is hidden, so EditorLostFocus does not store the entry a second time.
    EditorClosedByKey = 1;
    CommitCellEdit(row, col);
    if (row < grid_.topRow()) {
        editor_.setVisible(false);
        grid_.setFocus();
    } else if (col < grid_.leftCol()) {
        editor_.setVisible(false);
    } else {
        // Takes the cell from the grid's cursor, which CommitCellEdit has put back, and not from
        // row and col.
        BeginCellEdit(true);
    }
}

// ------------------------------------------------------------------ entry handlers

void TaxCard::TableNoClick(std::int32_t& firstActivation, bool byEnter)
{
    // Swallows one Click raised by the program itself, when the list is first filled.
    if (TableNoGuard == 1) {
        TableNoGuard = 0;
        return;
    }
    if (firstActivation == 0) {
        firstActivation = 1;
        return;
    }
    CardData& c = cardData();
    auto tab = [&] {
        if (!byEnter)
            ui_.sendTab();
    };
    // Returns the list to the record still on the card. The guard is raised around the change so
    // the Click it causes does not start another change of record, and lowered again even if no
    // Click came.
    auto putBack = [&] {
        TableNoGuard = 1;
        ui_.setTableNoIndex(c.CurrentRecordIndex - 1);
        TableNoGuard = 0;
    };
    // ShowTaxRecord fills and selects the type list just when it is empty, so it has to be emptied
    // for the new record's type to show.
    auto emptyCalcType = [&] {
        for (std::int32_t i = 0; i < 3 && ui_.calcTypeCount() > 0; ++i)
            ui_.calcTypeRemove(0);
    };
    // Must be tested while CurrentRecordIndex still names the old record, since that is what the
    // card's contents belong to.
    if (IsTaxRecordChanged() == 1) {
        // 2 stays on the old record, 0 stores it before moving on, and 1 moves on without storing.
        switch (AskSaveChanges("Change Record No")) {
        case 2:
            putBack();
            tab();
            return;
        case 0:
            if (StoreTaxRecord()) {
                // The data is saved before the index moves, so the save still sees the old record
                // as the current one.
                StoreCardData(cardData());
                ClearTaxGrid();
                // List positions start at 0 and records at 1.
                c.CurrentRecordIndex = ui_.tableNoIndex() + 1;
                emptyCalcType();
                ShowTaxRecord();
            } else {
                // The record was refused, so the card keeps its entries and the list goes back to
                // their number.
                putBack();
            }
            tab();
            return;
        case 1:
            emptyCalcType();
            c.CurrentRecordIndex = ui_.tableNoIndex() + 1;
            ClearTaxGrid();
            ShowTaxRecord();
            tab();
            return;
        default: return;
        }
    }
    c.CurrentRecordIndex = ui_.tableNoIndex() + 1;
    emptyCalcType();
    ShowTaxRecord();
    tab();
}

void TaxCard::GridClick()
{
    if (grid_.row() >= 2 && grid_.col() == 0)
        return;  // the counts below row 1 follow from the amounts
    // False lets the grid scroll, so a cell partly out of view can still be edited.
    BeginCellEdit(false);
}

void TaxCard::GridKeyPress(std::int32_t keyAscii)
{
    if (keyAscii == 13)
        GridClick();
}

void TaxCard::GridScroll()
{
    if (EditRow == -1)
        EditRow = 0;
    if (EditCol == -1)
        EditCol = 1;
    // The editor does not move with the cells, so it is hidden once they scroll under it, and the
    // focus goes back to the grid.
    if (editor_.visible()) {
        editor_.setVisible(false);
        grid_.setFocus();
    }
}

void TaxCard::EditorKeyPress(std::int32_t& key)
{
    // Escape does not discard: the entry goes through CommitCellEdit, which keeps the cell when an
    // amount is refused, and editing moves to the previous cell.
    if (key == 27) {
        EditorClosedByKey = 1;
        CommitCellEdit(EditRow, EditCol);
        editor_.setVisible(false);
        MoveToPrevCell();
        BeginCellEdit(false);
        key = 0;
        return;
    }
    if (key == 13) {
        key = 0;
        // A refused entry leaves the editor open with its text, and the cursor does not move.
        if (refuseEntry())
            return;
        // Hiding the editor takes its focus away; this flag tells EditorLostFocus that the entry
        // has been dealt with here.
        EditorClosedByKey = 1;
        if (grid_.text(grid_.row(), grid_.col()).empty()) {
            if (grid_.row() < 1) {
                editor_.setVisible(false);
                return;
            }
            // An amount typed below a gap goes right under the last filled row.
            std::int32_t target = grid_.row();
            // With rows 2 to 4 filled and an amount typed in row 9, the target becomes row 5. If
            // nothing above is filled, the entry stays in its own row.
            for (std::int32_t r = grid_.row() - 1; r >= 2; --r)
                if (!grid_.text(r, grid_.col()).empty()) {
                    target = r + 1;
                    break;
                }
            grid_.setRow(target);
            // EditRow has to follow the cursor, because the commit below writes to EditRow.
            EditRow = target;
        }
        CommitCellEdit(EditRow, EditCol);
        editor_.setVisible(false);
        // Enter stores and opens the next cell at once, so a column of amounts can be typed
        // without leaving the keyboard.
        MoveToNextCell();
        BeginCellEdit(false);
        key = 0;
        return;
    }
    // An amount cell takes one decimal point.
    const std::string point = globals().DecimalPoint.empty() ? "." : globals().DecimalPoint;
    // A point inside the selection does not count, since the typed key replaces the selected text.
    const bool pointKey = EditCol == 1 && currencyDecimals() > 0 && key == static_cast<unsigned char>(point[0]) &&
                          editor_.unselectedText().find(point) == std::string::npos;
    // Backspace and digits pass in both columns; another key is dropped with a beep.
    if (!(key == 8 || (key >= '0' && key <= '9') || pointKey)) {
        ui::beep();
        key = 0;
    }
}

// Uses EditCol, so the test and the message follow the cell being edited even if the grid's cursor
// has moved.
bool TaxCard::refuseEntry()
{
    const auto why = cellRefusal(EditCol, editor_.text());
    if (!why)
        return false;
    ui::msgBox(RefusalText(cardData(), *why, cellField(EditCol)), ui::vbOKOnly, GetMessageText(1, 21));
    // The message took the focus. It goes back to the editor, or to the grid when the editor is
    // hidden and cannot take it.
    if (editor_.visible())
        editor_.focus();
    else
        grid_.setFocus();
    return true;
}

TaxCard::EditorLeave TaxCard::EditorLostFocus()
{
    // The key handlers and RealignCellEditor have already committed. The flag is used up here so
    // that the next real loss of focus is handled.
    if (EditorClosedByKey == 1) {
        EditorClosedByKey = 0;
        return EditorLeave::Done;
    }
    const std::string t = editor_.text();
    if (refuseEntry())
        return EditorLeave::Refused;
    // Row 0 is the header and -1 means no cell, so there is nowhere to store the entry.
    if (EditRow < 1)
        return EditorLeave::Kept;
    if (grid_.text(EditRow, EditCol).empty() && EditRow >= 2 && grid_.text(EditRow - 1, EditCol).empty() && !t.empty())
        return EditorLeave::Kept;  // nothing is stored below a gap; the editor stays
    CommitCellEdit(EditRow, EditCol);
    editor_.setVisible(false);
    return EditorLeave::Done;
}

void TaxCard::TimerTick()
{
    // The scroll test comes first so the saved position is refreshed even while the editor is
    // hidden; otherwise an old scroll would be reported once it opens.
    if (IsGridScrolled() == 1 && editor_.visible())
        RealignCellEditor(EditRow, EditCol);
}

// ------------------------------------------------------------------ fixed tax tables

void TaxCard::ApplyFixedTaxTable(const FixedTaxTable& t)
{
    // Comes before the cells are filled, because setting the type raises Click, and CalcTypeClick
    // may empty the grid.
    ui_.setCalcTypeIndex(t.calcTypePosition);
    ui_.box(TaxBox::Rate).setText(t.rateText);
    ui_.box(TaxBox::Cycle).setText(FormatTaxAmount(double(t.cycle)));
    // Amount and count run on from the first row. With first amount 10, first count 1 and
    // increments 12 and 15, the rows read 1 and 10, 2 and 22, 3 and 37.
    std::int64_t a = t.firstAmount, b = t.firstCount;
    setCell(1, 1, FormatTaxAmount(double(a)));
    setCell(1, 0, std::to_string(b));
    std::int32_t row = 1;
    for (std::int32_t inc : t.increments) {
        ++row;
        ++b;
        a += inc;
        setCell(row, 0, std::to_string(b));
        setCell(row, 1, FormatTaxAmount(double(a)));
    }
    // Removes what is left of a longer table shown before, down to the first row without a count.
    for (std::int32_t r = row + 1; r < grid_.rows() && !grid_.text(r, 0).empty(); ++r) {
        grid_.setText(r, 0, "");
        grid_.setText(r, 1, "");
    }
}

namespace {

// A number field of a prepared file: blanks, then digits only.
bool digitsField(std::string_view s, std::int64_t& out)
{
    // "  12" reads as 12. A field of blanks alone, or with a blank after a digit, is refused.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i == s.size())
        return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

}  // namespace

std::optional<FixedTaxTable> ParseFixedTaxLine(std::string_view line, std::int32_t gridRows)
{
    // The line feed goes first and the carriage return after it, so both line endings leave the
    // same text.
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // 32 characters of fixed fields and at least the two of the end mark.
    if (line.size() < 34)
        return std::nullopt;
    FixedTaxTable t;
    std::int64_t pos = 0, rate = 0, reserved = 0;
    // Fixed-width fields by character position. The type position may be 0 to 2, and the six
    // characters from 26 must be digits although their value is not used.
    if (!digitsField(line.substr(0, 2), pos) || pos > 2 || !digitsField(line.substr(2, 8), rate) ||
        !digitsField(line.substr(10, 4), t.cycle) || !digitsField(line.substr(14, 8), t.firstAmount) ||
        !digitsField(line.substr(22, 4), t.firstCount) || !digitsField(line.substr(26, 6), reserved))
        return std::nullopt;
    t.calcTypePosition = std::int32_t(pos);
    // The rate is kept in ten-thousandths: 82500 becomes the text 8.25.
    t.rateText = vb::cstr(double(rate) / 10000.0);
    // Increments of two characters follow until "FF". Running out of line before that mark refuses
    // the table, so a line cut short is not taken as a shorter table.
    for (std::size_t at = 32;; at += 2) {
        if (at + 2 > line.size() || at > 710)
            return std::nullopt;  // no end mark
        const std::string_view f = line.substr(at, 2);
        if (f == "FF")
            break;
        std::int64_t inc = 0;
        if (!digitsField(f, inc))
            return std::nullopt;
        t.increments.push_back(std::int32_t(inc));
        // Row 0 is the header and row 1 takes the first amount, so a grid of 74 rows accepts 72
        // increments and the next one is refused.
        if (std::int32_t(t.increments.size()) + 1 > gridRows - 1)
            return std::nullopt;  // more rows than the grid has
    }
    return t;
}

// The steps depend on each other: the definitions come first, then the field map and the records,
// then the options and display items that ShowTaxRecord walks through. A failure returns at once
// and leaves what was loaded until then in the shared card data.
bool LoadTaxCardData()
{
    CardData& c = cardData();
    c.DataKind = kTableKind;
    c.CurrentFileCode = "TAX";
    if (!LoadCtrlData(cardData(), "TAX") || !CtrlDataDefined("TAX"))
        return false;
    c.FieldMapCount = GetFieldMapCount(cardData());
    InitFieldMap(cardData());
    c.RecordsLoaded = 0;
    if (!LoadCardData(cardData()))
        return false;
    // Tables past the register's four would be shown with nothing behind
    // them and dropped by the next save: refuse the file as it is.
    if (GetRecordCount(cardData()) > kTaxTableCount) {
        ui::msgBox(GetMessageText(0, 200), ui::vbOKOnly, GetMessageText(1, 10));
        return false;
    }
    // Puts the end mark in the row after the fourth table, where loops over the records such as
    // the one in FillFieldCombo stop.
    c.RecordData.set(1, kTaxTableCount + 1, "NULL");
    if (!LoadBitTable(cardData(), "TAX Table"))
        return false;
    SortOptionsByList(cardData(), c.OptionCount);
    RefreshOptionList(cardData(), c.OptionCount);
    return LoadDispDefs(cardData(), "TAX Table") && DispDefsDefined(cardData(), "TAX Table");
}

}  // namespace home
