/*
 * Moves values between a card's record table and the controls of its window, and carries out the
 * user's actions there: choosing a record by code, applying, leaving, saving, creating and
 * removing. Display items tie fields to controls; showing walks them from cell to control,
 * collecting walks them back, and change detection compares both sides. CurrentRecordIndex is the
 * table row being shown, so it may move only after pending changes are settled. The cardReady flag
 * is 0 while code fills controls. Records of paged files are inserted and deleted through a
 * RecordRewriter before the page is loaded again.
 */
#include "cards/editor.h"

#include <algorithm>

#include "cards/layout.h"
#include "cards/pages.h"
#include "cards/rewrite.h"
#include "cards/values.h"
#include "kavora/cardlist.h"
#include "kavora/carddata.h"
#include "kavora/filelist.h"
#include "kavora/inputchk.h"
#include "kavora/linking.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "msgbox/msgbox.h"
#include "kv/vb.h"

namespace cards {

using kavora::globals;

namespace {

bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// The option of the field's range whose value is the stored one (relative to the range).
std::int32_t optionIndex(const kavora::CardData& card, std::int32_t first, std::int32_t count, double value)
{
    return kavora::FindOptionIndex(card, first, count, kavora::roundToInt(value));
}

// Null for an index outside the table, which covers the -1 of a display item without a field. The
// pointer leads into FieldTable itself and holds only as long as that table is not resized.
const kavora::FieldDef* fieldAt(const kavora::CardData& card, std::int32_t i)
{
    const auto& t = card.FieldTable;
    return i >= 0 && i < static_cast<std::int32_t>(t.size()) ? &t[static_cast<std::size_t>(i)] : nullptr;
}

// The transfer items of the card's data files, as a save marks them.
void markCardFilesForTransfer(const kavora::CardData& card)
{
    const auto& c = card;
    for (const auto& g : c.FieldMap) {
        const std::string_view name = g.Name;
        // Groups whose name starts with one of these four characters are passed over. The others
        // are marked only when their data is available.
        const bool item = !name.empty() && std::string_view("\\^#[").find(name[0]) != std::string_view::npos;
        if (!item && kavora::IsFieldDataAvailable(card, g.Name, 2))
            kavora::MarkFileForTransfer(g.Name);
    }
}

// The number of cells in a record, taken from the last field group in use. Without groups it is 0,
// so the loops from column 1 to this value do nothing.
std::int32_t lastColumnOfRecord(const kavora::CardData& card)
{
    const auto& c = card;
    if (c.FieldMapCount <= 0 || c.FieldMap.empty())
        return 0;
    const auto k = static_cast<std::size_t>(
        std::min<std::int32_t>(c.FieldMapCount, static_cast<std::int32_t>(c.FieldMap.size())) - 1);
    return c.FieldMap[k].LastColumn;
}

}  // namespace

// An installed rewriter goes before the caller's own. The result may point to the caller's object,
// so it must not be kept longer than that object lives.
RecordRewriter* recordRewriter(FileRecordRewriter& files)
{
    RecordRewriter* installed = kavora::services().recordRewriter;
    return installed ? installed : &files;
}

// Hands out a reference to the shared state, so callers can assign to the result. The flag is one
// for the process, not one for each editor.
std::int32_t& cardReady() { return kavora::appState().CardReady; }

// ------------------------------------------------------------ helpers

namespace {

// "A PLU code is a number from 1 to 9999.": [Warning Message] mes240 with
// the card's data code and the key field's range; built-in words when an
// older Mes_Text.ini lacks the key.
std::string codeRangeText(const kavora::CardData& card, const kavora::FieldDef& f)
{
    std::string text = kavora::GetMessageText(0, 240);
    if (kavora::trimBlanks(text).empty())
        text = "A %1 code is a number from %2 to %3.";
    const std::string values[] = {kavora::trimBlanks(card.CurrentFileCode), plainNumber(f.Minimum),
                                  plainNumber(f.Maximum)};
    for (int k = 0; k < 3; ++k) {
        // The search goes on behind the inserted value, so a mark that happens to be part of a
        // value is not replaced again and the loop comes to an end.
        const std::string mark = "%" + std::to_string(k + 1);
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + values[k].size()))
            text.replace(at, mark.size(), values[k]);
    }
    return text;
}

}  // namespace

// ------------------------------------------------------------ checks of the entries

namespace {

// The window's controls as the linked-data rule reads them.
class LinkedControls : public kavora::LinkForm {
public:
    explicit LinkedControls(EditorWindow& w) : w_(w) {}
    std::int32_t controlCount() const override { return w_.controlCount(); }
    kavora::LinkControl* control(std::int32_t index) override
    {
        // One item serves all controls: each call points it at another control, so the pointer
        // returned earlier then reads the new one. An index without a control gives null.
        item_.c = w_.control(index);
        return item_.c ? &item_ : nullptr;
    }

private:
    struct Item : kavora::LinkControl {
        EditorControl* c = nullptr;
        std::string tag() const override { return c->tag(); }
        std::int32_t listIndex() const override { return c->listIndex(); }
        void setListIndex(std::int32_t i) override { c->setListIndex(i); }
    };
    EditorWindow& w_;
    Item item_;
};

}  // namespace

std::int32_t CardEditor::FindFieldIndex(std::string_view name) const { return kavora::FindFieldIndex(card_, name); }

std::string CardEditor::GetFieldByDefName(std::int32_t fieldIndex, std::int32_t record) const
{
    return kavora::GetFieldByDefName(card_, fieldIndex, record);
}

std::optional<std::string> CardEditor::formatForStore(std::string_view text, std::int32_t fieldIndex) const
{
    return kavora::formatForStore(card_, text, fieldIndex);
}

std::int32_t CardEditor::ValidateEditText(kavora::EditBox& box, std::string_view typeCode, bool typing,
                                          std::int32_t& keyCode)
{
    return kavora::ValidateEditText(card_, box, typeCode, typing, keyCode);
}

std::int32_t CardEditor::ValidateEditText2(kavora::EditBox& box, std::string_view typeCode, bool typing,
                                           std::int32_t& keyCode)
{
    return kavora::ValidateEditText2(card_, box, typeCode, typing, keyCode);
}

void CardEditor::CheckLinkDataType(EditorControl& box)
{
    struct Box : kavora::LinkControl {
        explicit Box(EditorControl& c) : c(c) {}
        std::string tag() const override { return c.tag(); }
        // Only the tag of the box matters to this check; it reports no selection and ignores
        // attempts to set one.
        std::int32_t listIndex() const override { return -1; }
        void setListIndex(std::int32_t) override {}
        EditorControl& c;
    } link(box);
    LinkedControls form(w_);
    kavora::CheckLinkDataType(card_, card_.CurrentFileCode, form, link);
}

void CardEditor::ReadLinkDataType()
{
    kavora::ReadLinkDataType(card_, card_.LinkSection, card_.LinkRecordLimit, card_.LinkRecordCount);
}

// Disables and empties the box when its keyed text line is missing in the current record, and adds
// the reason to its label. With the line present the box is enabled and the label is plain again.
void CardEditor::showTextLineState(std::int32_t item, EditorControl& box)
{
    const auto& d = card_.DisplayItems[static_cast<std::size_t>(item)];
    const bool missing = kavora::KeyedTextLineMissing(card_, d.FieldIndex, card_.CurrentRecordIndex);
    box.setEnabled(!missing);
    if (missing)
        box.setText("");
    // The label shares the element number of the box. Its tag is compared too, so a label that
    // belongs to another field is left alone.
    EditorControl* label = w_.find("Label1", box.element());
    if (!label || label->tag() != d.FieldName + "Label")
        return;
    std::string reason = kavora::GetMessageText(0, 241);
    if (kavora::trimBlanks(reason).empty())
        reason = "(no text line)";
    std::string caption = label->text();
    // The reason is cut off before it is added again, so repeated calls do not pile it up: a
    // caption of "Name", a line break and "(no text line)" first goes back to "Name".
    const std::string tail = "\n" + reason;
    if (caption.size() >= tail.size() && caption.compare(caption.size() - tail.size(), tail.size(), tail) == 0)
        caption.erase(caption.size() - tail.size());
    label->setText(missing ? caption + tail : caption);
}

// Gives the typed number in value, also when the answer is false. Fields of a type other than "P"
// pass without a check. A refusal shows the allowed range and puts the code of the shown record
// back, so the caller has only to return.
bool CardEditor::typedCodeFits(EditorControl& control, std::int32_t item, double& value)
{
    const auto& c = card_;
    const auto* f = fieldAt(card_, c.DisplayItems[static_cast<std::size_t>(item)].FieldIndex);
    const std::string typed = kavora::trimBlanks(control.text());
    value = vb::val(typed);
    if (!f || f->TypeCode != "P")
        return true;
    // A code is digits only: "ab", an emptied box or "1.5" is no code, and
    // so is a number the key field cannot hold.
    const bool digits =
        !typed.empty() && typed.size() <= 15 && typed.find_first_not_of("0123456789") == std::string::npos;
    // At most 15 digits are let through, and a double holds every whole number of that length
    // exactly, so the comparison with the range is not blurred by rounding. With a range of 1 to
    // 9999, "0012" passes as 12 and "10000" is refused.
    if (digits && value >= f->Minimum && value <= f->Maximum)
        return true;
    ui::msgBox(codeRangeText(card_, *f), ui::vbOKOnly + ui::vbExclamation, kavora::GetMessageText(1, 21));
    showOwnCode(control);
    return false;
}

// Finds the table row whose key equals the code, or 0. Keys are compared as numbers, so a stored
// "0012" answers to 12.
std::int32_t CardEditor::tableRecordOfCode(std::int32_t item, double code) const
{
    const auto& c = card_;
    // The table's empty slots hold 00: no key has the code 0.
    if (code == 0)
        return 0;
    const std::int32_t col = FieldColumnOf(card_, c.DisplayItems[static_cast<std::size_t>(item)].FieldIndex);
    if (col < 1)
        return 0;
    // The smaller of the two counts keeps the loop inside both the records and the rows the table
    // really has.
    const std::int32_t n = std::min(kavora::GetRecordCount(card_), c.RecordData.lastRow());
    for (std::int32_t r = 1; r <= n; ++r) {
        const std::string cell = c.RecordData.trimmed(col, r);
        // A "NULL" cell marks the end of the records, so nothing behind it is looked at.
        if (cell == "NULL")
            break;
        if (!cell.empty() && vb::val(cell) == code)
            return r;
    }
    return 0;
}

// An item takes part when it has a field, has a control and the field's data is available.
// Showing, collecting and comparing all use this test, so they agree on the items.
bool CardEditor::takesPart(std::int32_t item) const
{
    const auto& d = card_.DisplayItems[static_cast<std::size_t>(item)];
    return d.FieldIndex != -1 && d.ControlIndex != -1 && kavora::IsFieldDataAvailable(card_, d.FieldName, 1);
}

EditorControl* CardEditor::controlOf(std::int32_t item)
{
    const auto& d = card_.DisplayItems[static_cast<std::size_t>(item)];
    // Null when the item's control index lies outside the window's controls, so callers test the
    // result before use.
    if (d.ControlIndex < 0 || d.ControlIndex >= w_.controlCount())
        return nullptr;
    return w_.control(d.ControlIndex);
}

// Selects an entry with cardReady at 0. The flag ends at 1 whatever it was before, so a caller
// that needs it at 0 for longer has to clear it again.
void CardEditor::setListQuietly(EditorControl& list, std::int32_t index)
{
    cardReady() = 0;
    list.setListIndex(index);
    cardReady() = 1;
}

bool CardEditor::keepsOwnCode(std::int32_t item) const
{
    // A record's code changes only by creating a record: what the key control
    // holds (a code typed and refused, a creation cancelled) never replaces
    // the code of the record shown. Stack entries are found by their key.
    const auto& c = card_;
    return c.DisplayItems[static_cast<std::size_t>(item)].KeyFlag == 1 && !contains(c.CurrentFileCode, "Stack_Report");
}

// Puts the code of the shown record back into a control. A display item takes it from the current
// table row; another control takes it from the PLU position or from the record file's code list.
// With no record to show, the text is empty.
void CardEditor::showOwnCode(EditorControl& control)
{
    auto& c = card_;
    std::string text;
    if (kavora::FindDisplayItemIndex(card_, control.tag()) >= 0) {
        const std::int32_t row = c.CurrentRecordIndex;
        // "NULL" in column 1 means the row holds no record, so the text stays empty.
        if (row >= 1 && row <= c.RecordData.lastRow() && c.RecordData.trimmed(1, row) != "NULL")
            text = FormatFieldForDisplay(card_, control.tag(), row);
    } else if (kavora::trimBlanks(c.CurrentFileCode) == "PLU") {
        // Going through a number drops the leading zeros: a stored "0012" is shown as 12.
        if (c.PluRecordCount > 0)
            text = plainNumber(vb::val(kavora::pluCode(card_, c.PluCurrentRecord)));
    } else if (c.RecordFileCount > 0 && c.RecordPosition >= 1 &&
               c.RecordPosition < static_cast<std::int32_t>(c.RecordCodeList.size())) {
        text = plainNumber(vb::val(c.RecordCodeList[static_cast<std::size_t>(c.RecordPosition)]));
    }
    cardReady() = 0;
    if (control.isCombo()) {
        // The entry must match the text exactly; without a match the selection is cleared. A list
        // of style 2 has no text of its own to set, so it is left at that.
        std::int32_t at = -1;
        for (std::int32_t i = 0; i < control.listCount() && at == -1; ++i)
            if (control.itemText(i) == text)
                at = i;
        control.setListIndex(at);
        if (control.style() != 2)
            control.setText(text);
    } else {
        control.setText(text);
    }
    cardReady() = 1;
}

// Answers -1 when nothing changed, otherwise the user's choice: on 0 the changes are saved here,
// on 1 they are not, and on 2 the callers give up their action. The control itself is neither
// compared nor collected, so a code just typed into it does no harm.
std::int32_t CardEditor::askSave(EditorControl& control)
{
    if (IsCardChanged(control) != 1)
        return -1;
    const std::int32_t r = kavora::AskSaveChanges(kavora::GetMessageText(1, 8));
    if (r == 0)
        SaveStackCard(control);
    return r;
}

void CardEditor::rewriteFailed()
{
    ui::msgBox(kavora::GetMessageText(0, 210), ui::vbOKOnly + ui::vbExclamation, kavora::GetMessageText(1, 10));
}

// ------------------------------------------------------------ values <-> controls

void CardEditor::ShowRecordData()
{
    auto& c = card_;
    std::int32_t f = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(c.DisplayItems.size()); ++i) {
        if (takesPart(i)) {
            const auto& d = c.DisplayItems[static_cast<std::size_t>(i)];
            // The lookup works on a copy of the field index, so the display item keeps its own.
            std::int32_t fi = d.FieldIndex, dir = -1;
            f = kavora::FindFunctionItem(card_, fi, dir);
            EditorControl* ctl = controlOf(i);
            const Kind k = kindOf(d.Kind);
            if (ctl) {
                if (isListKind(k)) {
                    FillComboList(*ctl, d.FieldIndex);
                } else if (isTextKind(k)) {
                    // The limit goes in before the text, so the text is placed under the limit of
                    // its own field and not under an earlier one.
                    if (auto n = FieldMaxLength(card_, d.FieldIndex))
                        ctl->setMaxLength(*n);
                    ctl->setText(FormatFieldForTextBox(card_, d.FieldName, c.CurrentRecordIndex));
                    showTextLineState(i, *ctl);
                } else if (k == Kind::DataCombo) {
                    FillRecordNumberList(*ctl, d.FieldIndex);
                } else if (k == Kind::Grid) {
                    ShowGridByTag(ctl->tag());
                }
            }
        }
        if (f == 1)
            kavora::GotoLastRecord(card_);
    }
}

// Writes the controls back into the cells of the current row; nothing reaches a file before the
// card is stored. Key controls are left out except on Stack_Report cards, and a text that cannot
// be brought into stored form leaves its cell alone.
void CardEditor::CollectRecordData()
{
    auto& c = card_;
    // Set by a changed price field and read by the drop-down lists after it, so the order of the
    // display items decides which lists see it.
    bool priceChanged = false;
    const bool stack = contains(c.CurrentFileCode, "Stack_Report");
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(c.DisplayItems.size()); ++i) {
        const auto d = c.DisplayItems[static_cast<std::size_t>(i)];
        EditorControl* ctl = takesPart(i) && !keepsOwnCode(i) ? controlOf(i) : nullptr;
        if (ctl) {
            const std::int32_t f = d.FieldIndex;
            const Kind k = kindOf(d.Kind);
            // A text without a stored form of the column's width keeps the old cell.
            auto stored = [&] { return kavora::formatForStore(card_, ctl->text(), f); };
            if (!stack && isTextKind(k) &&
                ctl->text() == FormatFieldForTextBox(card_, d.FieldName, c.CurrentRecordIndex)) {
                // Shown as stored: the cell keeps the file's own form of the
                // value (its padding, its width), so an Apply without a
                // change writes the file as it was.
            } else if (k == Kind::DropDownCombo || k == Kind::SimpleCombo) {
                if (auto s = stored())
                    StoreComboValue(*s, f);
            } else if (k == Kind::DropDownList) {
                if (auto s = stored()) {
                    if (IsComboChanged(card_, *s, f) == 1) {
                        StoreComboValue(*s, f);
                    } else if (ctl->listIndex() != -1 && priceChanged) {
                        // The list looks unchanged although the price was changed: position 0
                        // becomes 2 and 1 becomes 3. The stored form is then made anew, because
                        // the first one came from the old position.
                        ctl->setListIndex(CorrectAmountEntrySelection(ctl->element(), ctl->listIndex()));
                        if (auto again = stored())
                            StoreComboValue(*again, f);
                    } else {
                        StoreComboValue(*s, f);
                    }
                }
            } else if (k == Kind::Text || k == Kind::SpinBox) {
                if (auto s = stored())
                    kavora::StoreFieldValue(card_, *s, f);
            } else if (k == Kind::TextNum) {
                if (auto s = stored()) {
                    // The comparison has to come before the store, which overwrites the cell it
                    // compares with.
                    const std::int32_t changed =
                        stack ? kavora::IsNumberFieldChanged(card_, *s, f) : kavora::IsTextFieldChanged(card_, *s, f);
                    if (changed == 1 && IsDepartmentPriceItem(card_, ctl->element()))
                        priceChanged = true;
                    kavora::StoreFieldValue(card_, *s, f);
                }
            }
            // A grid collects nothing: its cells are never edited in place.
        }
        // Runs for items that were skipped too, so the lookup is made once for each display item.
        std::int32_t fi = d.FieldIndex, dir = 0;
        kavora::FindFunctionItem(card_, fi, dir);
    }
}

// Collects like CollectRecordData but leaves out one control, and writes each value that has a
// stored form without first looking whether it changed. There is no price correction of lists
// here.
void CardEditor::CollectStackRecordData(EditorControl& except)
{
    auto& c = card_;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(c.DisplayItems.size()); ++i) {
        const auto d = c.DisplayItems[static_cast<std::size_t>(i)];
        EditorControl* ctl = takesPart(i) && !keepsOwnCode(i) ? controlOf(i) : nullptr;
        std::int32_t first = 0;
        // Controls are told apart by tag, so another control with the same tag is left out as
        // well.
        if (ctl && ctl->tag() != except.tag()) {
            std::int32_t fi = d.FieldIndex, dir = 0;
            first = kavora::FindFunctionItem(card_, fi, dir);
            const Kind k = kindOf(d.Kind);
            if (isListKind(k)) {
                if (auto s = kavora::formatForStore(card_, ctl->text(), d.FieldIndex))
                    StoreComboValue(*s, d.FieldIndex);
            } else if (isTextKind(k)) {
                if (auto s = kavora::formatForStore(card_, ctl->text(), d.FieldIndex))
                    kavora::StoreFieldValue(card_, *s, d.FieldIndex);
            }
        }
        std::int32_t fi = d.FieldIndex, dir = 0;
        kavora::FindFunctionItem(card_, fi, dir);
        // The answer was taken before the control was read, but the move back waits until the
        // second lookup is done.
        if (first == 1)
            kavora::GotoLastRecord(card_);
    }
}

// Empties the lists and texts except the given control's. Grids are not emptied but filled again
// from their table.
void CardEditor::ClearCardControls(EditorControl& except)
{
    auto& c = card_;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(c.DisplayItems.size()); ++i) {
        const auto& d = c.DisplayItems[static_cast<std::size_t>(i)];
        if (d.FieldIndex == -1 || d.ControlIndex == -1)
            continue;
        EditorControl* ctl = controlOf(i);
        if (!ctl || ctl->tag() == except.tag())
            continue;
        const Kind k = kindOf(d.Kind);
        if (isListKind(k))
            ctl->clearList();
        else if (isTextKind(k))
            ctl->setText("");
        else if (k == Kind::Grid)
            ShowGridByTag(ctl->tag());
    }
}

// Brings the controls to the current row: texts are formatted anew, while lists keep their entries
// and only move the selection. The given control is skipped, so a caller that wants it changed has
// to set it itself.
void CardEditor::RefreshCardControls(EditorControl& except)
{
    auto& c = card_;
    // Setting texts and selections must not count as input by the user, so the flag is down for
    // the whole loop.
    cardReady() = 0;
    const std::string skip = except.tag();
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(c.DisplayItems.size()); ++i) {
        const auto& d = c.DisplayItems[static_cast<std::size_t>(i)];
        if (d.FieldIndex == -1 || d.ControlIndex == -1)
            continue;
        EditorControl* ctl = controlOf(i);
        if (!ctl || ctl->tag() == skip)
            continue;
        const Kind k = kindOf(d.Kind);
        if (isListKind(k))
            SelectComboValue(*ctl, d.FieldIndex);
        else if (isTextKind(k)) {
            ctl->setText(FormatFieldForTextBox(card_, d.FieldName, c.CurrentRecordIndex));
            showTextLineState(i, *ctl);
        } else if (k == Kind::Grid)
            ShowGridByTag(ctl->tag());
    }
    cardReady() = 1;
}

// Builds the entries of a list in one of three ways: a single "No Data" entry without a field, the
// option captions for type "B", or the codes of the records for a key field. Another field's list
// is left as it is.
void CardEditor::FillComboList(EditorControl& list, std::int32_t fieldIndex)
{
    auto& c = card_;
    const auto* f = fieldAt(card_, fieldIndex);
    if (!f) {
        list.clearList();
        list.addItem("No Data");
        list.setListIndex(0);
        return;
    }
    if (f->TypeCode == "B") {
        list.clearList();
        for (std::int32_t k = f->FirstOption; k < f->FirstOption + f->OptionTotal; ++k)
            if (k >= 0 && k < static_cast<std::int32_t>(c.OptionList.size()))
                list.addItem(c.OptionList[static_cast<std::size_t>(k)].Caption);
        // The selection counts from the field's first option: with FirstOption 10, option 12 is
        // entry 2.
        list.setListIndex(optionIndex(card_, f->FirstOption, f->OptionTotal,
                                      vb::val(kavora::GetFieldByDefName(card_, fieldIndex, c.CurrentRecordIndex))));
        return;
    }
    const std::int32_t item = kavora::FindDisplayItemIndex(card_, f->Name);
    if (item < 0 || c.DisplayItems[static_cast<std::size_t>(item)].KeyFlag != 1)
        return;
    list.clearList();
    if (c.DataKind == kavora::kRecordFileKind || c.DataKind == kavora::kPluRecordFileKind) {
        // Record numbers start at 1 and list positions at 0, so record r stands at r - 1. The
        // second condition keeps the loop inside the code list when the count is larger.
        for (std::int32_t r = 1; r <= c.RecordFileCount && r < static_cast<std::int32_t>(c.RecordCodeList.size()); ++r)
            list.addItem(plainNumber(vb::val(c.RecordCodeList[static_cast<std::size_t>(r)])), r - 1);
        // An empty file gets no selection, as there is no entry to select.
        if (c.RecordFileCount != 0)
            list.setListIndex(c.RecordPosition - 1);
        return;
    }
    const std::int32_t col = GroupColumnOf(card_, fieldIndex);
    std::int32_t n = 0;
    for (std::int32_t r = 1; r <= c.RecordData.lastRow(); ++r) {
        // "NULL" in the group's first column ends the records. The last row listed is kept in n,
        // and the selection never goes past it.
        if (c.RecordData.rtrimmed(col, r) == "NULL")
            break;
        list.addItem(FormatFieldForDisplay(card_, list.tag(), r), r - 1);
        n = r;
    }
    // One past the last item is not an item: the last one is shown.
    if (n == 0)
        list.setListIndex(-1);
    else if (c.CurrentRecordIndex <= n)
        list.setListIndex(c.CurrentRecordIndex - 1);
    else
        list.setListIndex(n - 1);
}

// Moves the selection of a filled list to the current row's value. Key flag 1 selects by row
// number, key flag 2 by equal text; a list that is neither of these nor of type "B" is not
// touched.
void CardEditor::SelectComboValue(EditorControl& list, std::int32_t fieldIndex)
{
    auto& c = card_;
    const auto* f = fieldAt(card_, fieldIndex);
    if (!f)
        return;
    if (f->TypeCode == "B") {
        list.setListIndex(optionIndex(card_, f->FirstOption, f->OptionTotal,
                                      vb::val(kavora::GetFieldByDefName(card_, fieldIndex, c.CurrentRecordIndex))));
        return;
    }
    const std::int32_t item = kavora::FindDisplayItemIndex(card_, f->Name);
    const std::int32_t key = item < 0 ? 0 : c.DisplayItems[static_cast<std::size_t>(item)].KeyFlag;
    if (key == 1) {
        // This counts on the list having one entry for each row in row order, as FillComboList
        // adds them.
        list.setListIndex(c.CurrentRecordIndex - 1);
    } else if (key == 2) {
        const std::string want = FormatFieldForDisplay(card_, list.tag(), c.CurrentRecordIndex);
        std::int32_t at = -1;
        // The first equal entry wins; without one the selection is cleared.
        for (std::int32_t i = 0; i < list.listCount(); ++i)
            if (list.itemText(i) == want) {
                at = i;
                break;
            }
        list.setListIndex(at);
    }
}

// Writes a list's value into the current row. For type "B" the caption is turned into the option's
// value and its leading blanks are cut; other texts go in as they are, so the caller must pass
// them in stored form.
void CardEditor::StoreComboValue(std::string_view text, std::int32_t fieldIndex)
{
    auto& c = card_;
    const auto* f = fieldAt(card_, fieldIndex);
    const std::int32_t col = FieldColumnOf(card_, fieldIndex);
    // A field without a definition or a column has no cell, so nothing is written.
    if (!f || col < 0)
        return;
    if (f->TypeCode == "B")
        c.RecordData.set(col, c.CurrentRecordIndex,
                         kavora::ltrimBlanks(OptionCaptionToValue(card_, f->FirstOption, f->OptionTotal, text)));
    else
        c.RecordData.set(col, c.CurrentRecordIndex, text);
}

// Lists the record numbers 1, 2, 3 and so on up to the row before "NULL", and selects the first.
// An empty table leaves no selection.
void CardEditor::FillRecordNumberList(EditorControl& list, std::int32_t fieldIndex)
{
    auto& c = card_;
    const std::int32_t col = FieldColumnOf(card_, fieldIndex);
    list.clearList();
    for (std::int32_t r = 1; r <= c.RecordData.lastRow(); ++r) {
        if (c.RecordData.rtrimmed(col, r) == "NULL")
            break;
        list.addItem(std::to_string(r), r - 1);
    }
    list.setListIndex(list.listCount() > 0 ? 0 : -1);
}

void CardEditor::ShowGridByTag(std::string_view tag)
{
    const auto& info = card_.GridCellInfo;
    // Entries with grid number 0 are passed over, and the search ends at the first entry whose
    // name equals the tag.
    for (std::size_t g = 0; g < info.size(); ++g)
        if (info[g].GridNo != 0 && info[g].GridName == tag) {
            ShowGridColumns(static_cast<std::int32_t>(g));
            return;
        }
}

void CardEditor::ShowGridColumns(std::int32_t entry)
{
    const auto e = card_.GridCellInfo[static_cast<std::size_t>(entry)];
    std::string names = e.GridNames;
    std::size_t from = 0;
    // Splits the comma list of column names. Empty parts are skipped, so "A,,B," refreshes A and
    // B; the comma at the end leads to one more empty part, where the loop stops.
    while (from <= names.size()) {
        const auto comma = names.find(',', from);
        const std::string name = names.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!name.empty())
            RefreshGridColumn(e.GridNo, name);
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    if (card_.CurrentFileCode == "Function")
        w_.syncGridRow(e.GridNo);
}

// Row 0 of a grid holds the captions, and a column is found by an exact match there. -1 when no
// caption fits.
std::int32_t CardEditor::FindGridColumn(std::int32_t element, std::string_view caption)
{
    const std::int32_t cols = w_.gridCols(element);
    for (std::int32_t c = 0; c < cols; ++c)
        if (w_.gridText(element, 0, c) == caption)
            return c;
    return -1;
}

void CardEditor::RefreshGridColumn(std::int32_t element, std::string_view name)
{
    const std::int32_t col = FindGridColumn(element, name);
    auto& c = card_;
    // Only table list cards are filled here, because their records are all rows of the record
    // table. A missing column or unavailable data leaves the grid alone.
    if (col == -1 || c.DataKind != kavora::kTableListKind || !kavora::IsFieldDataAvailable(card_, name, 1))
        return;
    // Grid row r shows record r; row 0 stays free for the captions.
    for (std::int32_t r = 1; r <= c.LoadedRecordCount; ++r)
        w_.setGridCellText(element, r, col, FormatFieldForDisplay(card_, name, r));
}

// Gives the indices of the first item with this name. Both are -1 when there is none, so the
// caller need not set them first.
void CardEditor::GetItemIndicesByName(std::string_view name, std::int32_t& fieldIndex, std::int32_t& controlIndex) const
{
    fieldIndex = controlIndex = -1;
    for (const auto& d : card_.DisplayItems)
        if (d.FieldName == name) {
            fieldIndex = d.FieldIndex;
            controlIndex = d.ControlIndex;
            return;
        }
}

// The control index of the first key item. That index can be -1 itself, the same answer as for a
// card without a key item.
std::int32_t CardEditor::FindKeyControlIndex() const
{
    for (const auto& d : card_.DisplayItems)
        if (d.KeyFlag == 1)
            return d.ControlIndex;
    return -1;
}

// ------------------------------------------------------------ change detection

std::int32_t CardEditor::IsCardChanged(EditorControl& except) { return CardChanged(&except); }

std::int32_t CardEditor::IsListCardChanged() { return CardChanged(nullptr); }

// The card page asks with the control being left, which is not compared; the
// list page asks with none, and there an unselected combo, a spin box showing
// 0 and an empty table count as unchanged, and the grid reports its own edits.
std::int32_t CardEditor::CardChanged(EditorControl* except)
{
    auto& c = card_;
    const bool listPage = except == nullptr;
    // An empty PLU file has no record the controls could differ from.
    if (c.CurrentFileCode == "PLU" && c.PluRecordCount == 0)
        return 0;
    if (listPage && c.LoadedRecordCount == 0)
        return 0;
    std::int32_t result = 0;
    bool priceChanged = false;
    const bool stack = contains(c.CurrentFileCode, "Stack_Report");
    const std::string skip = listPage ? std::string() : except->tag();
    // Every item is compared (no early exit): the side effects happen for all.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(c.DisplayItems.size()); ++i) {
        if (!takesPart(i))
            continue;
        const auto d = c.DisplayItems[static_cast<std::size_t>(i)];
        EditorControl* ctl = controlOf(i);
        if (!ctl || (!listPage && ctl->tag() == skip))
            continue;
        const Kind k = kindOf(d.Kind);
        const std::int32_t f = d.FieldIndex;
        // On the card page a list counts as selected even without a selection; only the list page
        // leaves an unselected one out.
        const bool selected = !listPage || ctl->listIndex() != -1;
        std::int32_t flag = 0;
        if ((k == Kind::DropDownCombo || k == Kind::SimpleCombo) && selected) {
            flag = IsComboChanged(card_, kavora::FormatFieldForStore(card_, ctl->text(), f), f);
        } else if (k == Kind::DropDownList && selected) {
            flag = IsComboChanged(card_, kavora::FormatFieldForStore(card_, ctl->text(), f), f);
            if (flag == 0 && priceChanged) {
                // This check can change the control itself: after a changed price the list is
                // moved to its corrected position and compared once more, so an untouched list may
                // now report a change.
                ctl->setListIndex(CorrectAmountEntrySelection(ctl->element(), ctl->listIndex()));
                flag = IsComboChanged(card_, kavora::FormatFieldForStore(card_, ctl->text(), f), f);
            }
        } else if (k == Kind::Text) {
            std::int32_t found = 0;
            // The lookup is made only when the current card is a function card; otherwise found
            // stays 0 and no move back follows.
            if (kavora::isFunctionCard(globals().CurrentCardName)) {
                std::int32_t fi = f, dir = -1;
                found = kavora::FindFunctionItem(card_, fi, dir);
            }
            flag = kavora::IsCodedTextFieldChanged(card_, kavora::FormatFieldForStore(card_, ctl->text(), f), f);
            if (found == 1)
                kavora::GotoLastRecord(card_);
        } else if (k == Kind::TextNum) {
            const std::string s = kavora::FormatFieldForStore(card_, ctl->text(), f);
            flag = stack ? kavora::IsNumberFieldChanged(card_, s, f) : kavora::IsTextFieldChanged(card_, s, f);
            if (flag == 1 && IsDepartmentPriceItem(card_, ctl->element()))
                priceChanged = true;
        } else if (k == Kind::SpinBox) {
            // on the list page a spin box showing 0 is not compared
            if (!listPage || vb::val(ctl->text()) != 0)
                flag = kavora::IsTextFieldChanged(card_, kavora::FormatFieldForStore(card_, ctl->text(), f), f);
        } else if (k == Kind::Grid && listPage) {
            // Grid cells are not compared one by one; the flag kept by the editor speaks for the
            // whole grid.
            flag = GridChanged ? 1 : 0;
        }
        if (flag == 1)
            result = 1;
    }
    return result;
}

// Filters a key press by setting the key to 0 when it is refused. On a "PSC" field the signs, the
// point, digits, Backspace and Enter pass. Enter then applies the control's contents, whatever the
// type of the field.
void CardEditor::FilterPscKey(EditorControl& control, std::int32_t& key)
{
    const std::int32_t f = kavora::FindFieldIndex(card_, control.tag());
    const auto* fd = fieldAt(card_, f);
    if (!fd)
        return;
    if (fd->TypeCode == "PSC") {
        // The decimal point passes on to the box's own key filter, which takes one.
        const bool pass = key == 45 || key == 43 || key == 46 || key == 13 || key == 8 || (key >= 48 && key <= 57);
        if (!pass) {
            ui::beep();
            key = 0;
        }
    }
    if (key == 13)
        ApplyControlChange(control);
}

// The 1-based place a new code would take, or -1 when the code is there already. With codes 10, 20
// and 40, the code 30 takes position 3. The search uses the list's entries only where the list
// holds every record; otherwise it reads the codes of the file.
std::int32_t CardEditor::FindInsertPosition(EditorControl& control, double code)
{
    auto& c = card_;
    bool exists = false;
    std::int32_t p = -1;
    if (kavora::isPluLikeKind(c.DataKind) || !control.isCombo()) {
        // The key list of these cards holds only the loaded rows: the file's codes decide.
        p = PluInsertPosition(card_, code, exists);
    } else if (listHoldsEveryRecord(c.DataKind)) {
        std::vector<std::string> entries;
        for (std::int32_t i = 0; i < control.listCount(); ++i)
            entries.push_back(control.itemText(i));
        p = ListInsertPosition(entries, code);
        exists = p == -1;
    } else {
        p = RecordInsertPosition(card_, code, exists);
    }
    return exists ? -1 : p;
}

// Handles an entry by the kind of control: a key text box looks a record up, a key list of style 2
// goes to the chosen one, and another key combo goes to a typed code or creates it. A text box
// that is no key only has its PLU code completed. Each key branch returns, so the last part sees
// none of them.
void CardEditor::ApplyControlChange(EditorControl& control)
{
    auto& c = card_;
    auto& g = globals();
    const std::int32_t k = kavora::FindDisplayItemIndex(card_, control.tag());
    const kavora::DisplayItem* item = k >= 0 ? &c.DisplayItems[static_cast<std::size_t>(k)] : nullptr;
    const bool key = item && item->KeyFlag == 1;
    auto search = [&](bool plu, std::string typed, std::int32_t& record) -> std::string {
        // The modes are tried in this order and the first search that answers 0 wins. Each try
        // starts from a fresh copy of the typed code, so nothing a failed search wrote into it is
        // carried over. An empty result means that no mode found a record.
        for (std::int32_t mode : {0, 1, -1}) {
            std::string code = typed;
            const std::int32_t r =
                plu ? kavora::FindPluRecord(card_, code, mode, record) : kavora::FindRecord(card_, code, mode, record);
            if (r == 0)
                return code;
        }
        return {};
    };

    if (key && control.isTextBox()) {
        double typed = 0;
        if (!typedCodeFits(control, k, typed))
            return;
        if (kavora::isWholeTableKind(c.DataKind)) {
            // The whole table is loaded: the code names one of its records or none.
            const std::int32_t row = tableRecordOfCode(k, typed);
            if (row < 1) {
                ui::msgBox(kavora::GetMessageText(0, 15), ui::vbOKOnly + ui::vbExclamation,
                           kavora::GetMessageText(1, 14));
                showOwnCode(control);
                return;
            }
            // Typing the code of the record already shown asks nothing. Otherwise the changes are
            // settled first, and a cancel leaves the row where it was.
            if (row != c.CurrentRecordIndex && askSave(control) == 2) {
                showOwnCode(control);
                return;
            }
            // The row moves only after the question, because a save made there writes the controls
            // into the row CurrentRecordIndex names.
            c.CurrentRecordIndex = row;
            RefreshCardControls(control);
            // The refresh skips this control, so its text is set separately.
            showOwnCode(control);
            return;
        }
        if (askSave(control) == 2) {
            control.setText(kavora::LastFocusName());
            return;
        }
        const bool plu = c.DataKind == kavora::kPluFileKind || c.DataKind == kavora::kPluRefFileKind;
        // The search needs the code at its stored width: a PLU code of 12 becomes "0012", and the
        // codes of other files get the length of the record key.
        const std::int32_t width = plu ? 4 : c.RecordKeyLength;
        std::int32_t record = 0;
        const std::string found = search(plu, padCode(vb::val(control.text()), width), record);
        if (found.empty())
            return;
        // The record found may have another code than the one typed, so the box shows the code
        // that was found.
        control.setText(plainNumber(vb::val(found)));
        // A record read from a paged file is shown from row 1, so the index has to point there
        // before the refresh.
        c.CurrentRecordIndex = 1;
        if (plu)
            kavora::ReadCurrentPluRecord(card_, record);
        else
            kavora::ReadCurrentRecord(card_, record);
        RefreshCardControls(control);
        return;
    }
    if (key && control.isCombo() && control.style() == 2) {
        if (askSave(control) == 2) {
            // On a cancel the list goes back to the record still shown. A table card knows it by
            // its row, the others by the position in the file; both count from 1 and list
            // positions from 0.
            setListQuietly(control, c.DataKind != kavora::kTableKind ? c.RecordPosition - 1 : c.CurrentRecordIndex - 1);
            return;
        }
        const auto* f = fieldAt(card_, item->FieldIndex);
        const std::string text = control.text();
        std::int32_t record = 0;
        // Without a field the type is empty and the last branch is taken, so the field is never
        // read through a null pointer.
        const std::string type = f ? f->TypeCode : std::string();
        if (type == "B")
            record = kavora::GotoRecordByKey(card_, OptionCaptionToValue(card_, f->FirstOption, f->OptionTotal, text));
        else if (type == "H")
            record = kavora::FindTableRecordByKey(card_, kavora::FormatFieldForStore(card_, text, item->FieldIndex));
        else if (type == "PX")
            record = kavora::FindTableRecordByKey(card_, text);
        else
            record = kavora::GotoRecordByKey(card_, text);
        c.CurrentRecordIndex = record;
        RefreshCardControls(control);
        return;
    }
    if (key && control.isCombo()) {
        double value = 0;
        if (!typedCodeFits(control, k, value))
            return;
        const std::int32_t p = FindInsertPosition(control, value);
        // The list position of the shown record is noted now, because the text of the control is
        // changed before the user can cancel.
        const std::int32_t shownIndex =
            (kavora::trimBlanks(c.CurrentFileCode) == "PLU" ? c.PluCurrentRecord : c.CurrentRecordIndex) - 1;
        if (p >= 0 && w_.createEnabled()) {
            InputValue = value;
            // Keeps the selected entry as a 1-based row, 0 for none. InsertListRecord reads it
            // later to find the record that was shown before the insertion.
            InputLimit = control.listIndex() + 1;
            const std::string code = kavora::trimBlanks(c.CurrentFileCode);
            std::string kind;
            if (code == "PLU")
                kind = kavora::GetMessageText(0, 19);
            else if (code == "LinkPLU")
                kind = kavora::GetMessageText(0, 20);
            else if (code == "SetPLU")
                kind = kavora::GetMessageText(0, 21);
            else {
                // No record of this kind is made here: the shown one stays.
                showOwnCode(control);
                return;
            }
            CreateRecord(control, value, kind);
            // After a creation on a PLU card the record shown is in row 1; for the other two kinds
            // InsertListRecord sets the row.
            if (code == "PLU")
                c.CurrentRecordIndex = 1;
            return;
        }
        if (p >= 0) {
            // Without Create a missing code is refused; the record shown stays.
            ui::msgBox(kavora::GetMessageText(0, 15), ui::vbOKOnly + ui::vbExclamation, kavora::GetMessageText(1, 14));
            showOwnCode(control);
            return;
        }
        const std::int32_t keyItem = kavora::FindKeyDisplayItem(card_);
        const auto* keyField =
            keyItem >= 0 ? fieldAt(card_, c.DisplayItems[static_cast<std::size_t>(keyItem)].FieldIndex) : nullptr;
        // The code gets the width of the key field. Without a key field the width is 0 and no
        // zeros are added.
        const std::string formatted = padCode(value, keyField ? keyField->Width : 0);
        control.setText(formatted);
        // The control already holds the new code, but the question does not compare it, so the
        // code alone does not count as a change.
        const std::int32_t answer = askSave(control);
        if (answer == 2) {
            setListQuietly(control, shownIndex);
            return;
        }
        // The changes were given up, so LinkMode is cleared as well; otherwise the next save would
        // still update the record count in the file.
        if (answer == 1)
            c.LinkMode = 0;
        const auto* f = fieldAt(card_, item->FieldIndex);
        if (kavora::isPluLikeKind(c.DataKind) || !listHoldsEveryRecord(c.DataKind)) {
            // The list holds only the loaded rows: read the record from the file
            // and list the codes anew, so the next save writes the record shown.
            const bool plu = kavora::isPluLikeKind(c.DataKind);
            std::string code = plu ? padCode(value, 4) : padCode(value, c.RecordKeyLength);
            std::int32_t record = 0;
            // Mode 0 alone is used here: the code is known to be in the file, so no neighbouring
            // record is wanted. A failed search leaves the current row as it is.
            if ((plu ? kavora::FindPluRecord(card_, code, 0, record) : kavora::FindRecord(card_, code, 0, record)) != 0)
                return;
            c.CurrentRecordIndex = 1;
            if (plu)
                kavora::ReadCurrentPluRecord(card_, record);
            else
                kavora::ReadCurrentRecord(card_, record);
            // Filling the list also selects an entry, which must not pass for a choice by the
            // user.
            cardReady() = 0;
            FillComboList(control, item->FieldIndex);
            cardReady() = 1;
        } else if (f && f->TypeCode == "B") {
            c.CurrentRecordIndex =
                kavora::GotoRecordByKey(card_, OptionCaptionToValue(card_, f->FirstOption, f->OptionTotal, formatted));
        } else {
            c.CurrentRecordIndex = kavora::GotoRecordByKey(card_, formatted);
        }
        RefreshCardControls(control);
        return;
    }
    // A box with 0 or without a number is left as typed, and so is each box while a received data
    // set is open.
    if (control.isTextBox() && g.DataOrigin != kavora::kDataOriginTransfer && vb::val(control.text()) != 0) {
        std::int32_t record = 0;
        const std::string found = search(true, padCode(vb::val(control.text()), 4), record);
        if (!found.empty())
            control.setText(plainNumber(vb::val(found)));
    }
}

// ------------------------------------------------------------ buttons

bool CardEditor::ExchangeEuroAccepted()
{
    if (globals().CurrentCardName != "Optional ExchangeEuro")
        return true;
    // A box that is not in the window counts as 0.
    auto value = [&](std::int32_t n) {
        EditorControl* t = w_.find("Text2", n);
        return t ? vb::val(t->text()) : 0.0;
    };
    const double a = value(8), b = value(9), c = value(10);
    // Either all three values are 0 or the first two are both given. So 0, 0, 0 and 5, 2, 0 pass,
    // while 5, 0, 1 and 0, 0, 3 are refused.
    if (!(a == 0 && b == 0 && c == 0) && (a == 0 || b == 0)) {
        ui::msgBox(kavora::GetMessageText(0, 31), ui::vbOKOnly, kavora::GetMessageText(1, 21));
        return false;
    }
    return true;
}

// Saves without asking and goes back to the previous card. A refused exchange entry stops it
// before anything is written.
void CardEditor::ApplyClick()
{
    if (!ExchangeEuroAccepted())
        return;
    SaveCard();
    auto& g = globals();
    // The name being left is kept before the next line replaces it.
    g.PrevCardName = g.CurrentCardName;
    g.CurrentCardName = kavora::GetPrevCardName(g.CurrentCardName);
    w_.openCardAtRecord(g.CurrentCardName, 1);
}

// Goes to the start card after settling the changes. Nothing happens unless ready is 1, and a
// cancel keeps the card open.
void CardEditor::HomeClick(std::int32_t ready)
{
    if (ready != 1)
        return;
    if (IsListCardChanged() == 1) {
        const std::int32_t r = kavora::AskSaveChanges(kavora::GetMessageText(1, 4));
        if (r == 2)
            return;
        if (r == 0)
            SaveCard();
    }
    kavora::SetCurrentCard("StartForm");
    w_.openCardAtRecord(globals().CurrentCardName, 1);
}

// True means the caller may leave the card: nothing had changed, the changes were saved, or they
// were given up. A cancel or a refused exchange entry answers false, and the caller stays.
bool CardEditor::SettleChanges(std::int32_t titleNumber)
{
    if (IsListCardChanged() != 1)
        return true;
    const std::int32_t r = kavora::AskSaveChanges(kavora::GetMessageText(1, titleNumber));
    if (r == 2)
        return false;
    if (r == 0) {
        if (!ExchangeEuroAccepted())
            return false;
        SaveCard();
    } else {
        kavora::ResetLinkMode(card_);
    }
    return true;
}

void CardEditor::PrevClick()
{
    if (!SettleChanges(5))
        return;
    auto& g = globals();
    g.PrevCardName = g.CurrentCardName;
    g.CurrentCardName = kavora::GetPrevCardName(g.CurrentCardName);
    w_.openCardAtRecord(g.CurrentCardName, 1);
}

void CardEditor::NextClick()
{
    if (IsListCardChanged() == 1) {
        const std::int32_t r = kavora::AskSaveChanges(kavora::GetMessageText(1, 6));
        if (r == 2) {
            if (SelectorIndex >= 1) {
                // After a cancel the selector goes back to its old entry. It is disarmed
                // meanwhile, so setting the entry is not taken for a new choice, and armed again
                // afterwards.
                SelectorClickArmed = false;
                if (EditorControl* l = w_.find("DLCombo", SelectorIndex))
                    l->setListIndex(SelectorListIndex);
                SelectorClickArmed = true;
            }
            return;
        }
        if (r == 0)
            SaveCard();
        else
            kavora::ResetLinkMode(card_);
    }
    if (CodePageRow == -1) {
        // A card without a list grid has no row to open: the next card of the list.
        const std::string next = kavora::GetNextCardName(globals().CurrentCardName);
        if (next.empty())
            return;
        kavora::SetCurrentCard(next);
        w_.openCardAtRecord(globals().CurrentCardName, 1);
        return;
    }
    w_.openGridRow(CodePageRow);
}

// ------------------------------------------------------------ saving

void CardEditor::SaveCard()
{
    auto& c = card_;
    const std::string code = firstWordOf(w_.cardName());
    w_.setBusy(true);
    if (contains(code, "Stack_Report")) {
        // Without room only the message appears: nothing is collected or stored.
        if (!kavora::StackBlockHasRoom(card_)) {
            ui::msgBox(kavora::GetMessageText(0, 29), ui::vbOKOnly, kavora::GetMessageText(1, 10));
        } else {
            // SaveState 1 stands for an entry still being added. Its row is located before the
            // controls are collected, so that they go into the right row.
            if (c.SaveState == 1) {
                LocateStackEntryRow();
                CollectRecordData();
                c.SaveState = 0;
                w_.enableStackAdd();
            }
            // "NULL" in the first cell means an empty table, which has no record to take the
            // values.
            if (c.RecordData.rtrimmed(1, 1) != "NULL")
                CollectRecordData();
            kavora::SaveStackReport(card_);
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(c.DisplayItems.size()); ++i) {
                const auto& d = c.DisplayItems[static_cast<std::size_t>(i)];
                if (!takesPart(i) || d.Kind != "TextNum")
                    continue;
                // After the save the number boxes show the cells' values in display form, in place
                // of what was typed.
                if (EditorControl* ctl = controlOf(i))
                    ctl->setText(FormatFieldForDisplay(card_, d.FieldName, c.CurrentRecordIndex));
            }
            if (c.SaveState == 1)
                DropLastStackEntry();
        }
    } else {
        if (c.RecordData.trimmed(1, 1) != "NULL") {
            CollectRecordData();
            kavora::StoreCardData(card_);
        }
        // LinkMode 1 says the record count has still to be written to the file. It is cleared here
        // so that the next save does not write it again.
        if (c.LinkMode == 1) {
            c.LinkMode = 0;
            kavora::UpdateRecordInFile(c.LinkSection, c.LinkRecordCount);
        }
    }
    // In a received data set the saved record's code, read from column 1, is selected as well.
    if ((code == "PLU" || code == "RAMPLU") && globals().DataOrigin == kavora::kDataOriginTransfer)
        kavora::SelectPluCode(c.RecordData.trimmed(1, 1));
    w_.setBusy(false);
}

// Despite its name it saves every kind of card. It differs from SaveCard in leaving out one
// control, which may hold a code that does not belong to the record being saved.
void CardEditor::SaveStackCard(EditorControl& except)
{
    auto& c = card_;
    const std::string code = firstWordOf(w_.cardName());
    w_.setBusy(true);
    if (contains(code, "Stack_Report")) {
        if (c.SaveState == 1) {
            LocateStackEntryRow();
            CollectStackRecordData(except);
            c.SaveState = 0;
            w_.enableStackAdd();
        }
        if (c.RecordData.rtrimmed(1, 1) != "NULL")
            CollectStackRecordData(except);
        kavora::SaveStackReport(card_);
        if (c.SaveState == 1)
            DropLastStackEntry();
    } else {
        CollectStackRecordData(except);
        kavora::StoreCardData(card_);
        if (c.LinkMode == 1) {
            c.LinkMode = 0;
            kavora::UpdateRecordInFile(c.LinkSection, c.LinkRecordCount);
        }
    }
    if ((code == "PLU" || code == "RAMPLU") && globals().DataOrigin == kavora::kDataOriginTransfer)
        kavora::SelectPluCode(c.RecordData.trimmed(1, 1));
    w_.setBusy(false);
}

// Stores the table as it stands without collecting the controls, so the cells must be up to date
// before the call.
void CardEditor::WriteCurrentRecord()
{
    kavora::StoreCardData(card_);
    kavora::UpdateRecordInFile(card_.LinkSection, card_.LinkRecordCount);
}

// Row 0 of the record table holds the default values. Column 1 is overwritten too, so callers
// write the code after this call.
void CardEditor::CopyDefaultRecord(std::int32_t record)
{
    auto& t = card_.RecordData;
    const std::int32_t n = lastColumnOfRecord(card_);
    for (std::int32_t col = 1; col <= n; ++col)
        t.set(col, record, t.cell(col, 0));
}

// Only cells whose field has no display item get their default. The displayed ones keep what the
// row holds, so a record made from the shown row takes over its visible values.
void CardEditor::CopyDefaultHiddenFields(std::int32_t record)
{
    auto& c = card_;
    const std::int32_t n = lastColumnOfRecord(card_);
    for (std::int32_t col = 1; col <= n; ++col) {
        // Columns count from 1 and FieldTable from 0; the loop ends when there is no field left
        // for a column.
        if (col - 1 >= static_cast<std::int32_t>(c.FieldTable.size()))
            break;
        if (kavora::FindDisplayItemIndex(card_, c.FieldTable[static_cast<std::size_t>(col - 1)].Name) == -1)
            c.RecordData.set(col, record, c.RecordData.cell(col, 0));
    }
}

// ------------------------------------------------------------ creating

// What a paged record file keeps in the card data: the PLU file of the code
// page or the record file of the record page.
struct RecordPage {
    // Pointers to members let one set of functions serve both pages: the same code reads or writes
    // the PLU numbers or those of the record file, depending on the page passed in.
    PageKind kind;
    std::int32_t kavora::CardData::*recordNo;
    std::int32_t kavora::CardData::*recordOffset;
    std::int32_t kavora::CardData::*position;  // the record the card shows
    // Reads the page into the card. The editor calls it after each insertion or deletion with the
    // page's record number.
    bool (*load)(kavora::CardData& card, std::int32_t mode, std::int32_t first, std::int32_t second);
    void (*setCount)(kavora::CardData& card, std::int32_t count);
};

namespace {

const RecordPage kPluPage{PageKind::Code,
                          &kavora::CardData::PluRecordNo,
                          &kavora::CardData::PluRecordOffset,
                          &kavora::CardData::PluCurrentRecord,
                          kavora::LoadRecords,
                          [](kavora::CardData& card, std::int32_t n) { card.PluRecordCount = n; }};
const RecordPage kRecordPage{PageKind::Record,
                             &kavora::CardData::RecordNo,
                             &kavora::CardData::RecordOffset,
                             &kavora::CardData::RecordPosition,
                             kavora::LoadRecordPage,
                             [](kavora::CardData& card, std::int32_t n) { card.RecordFileCount = n; }};

}  // namespace

// Refuses a creation when the file is at its limit or, in LinkDeleteMode, when the linked files
// cannot be collected. They are collected only if the limit has room, because the first condition
// is tested first.
bool CardEditor::mayCreateRecord(const std::string& title)
{
    auto& c = card_;
    if (c.LinkRecordCount >= c.LinkRecordLimit || (c.LinkDeleteMode && !kavora::CollectLinkedFiles(card_))) {
        ui::msgBox(kavora::GetMessageText(0, 16), ui::vbOKOnly + ui::vbExclamation, title);
        return false;
    }
    return true;
}

// Asks up to two questions: whether to create the record, and what to do with unsaved changes. The
// first is left out while CodeEntryActive is set, the second when nothing changed or there is no
// record yet. A cancel at either one answers false.
bool CardEditor::confirmCreate(EditorControl& control, std::string_view kind, const std::string& title)
{
    auto& c = card_;
    if (!kavora::appState().CodeEntryActive) {
        const int r =
            ui::msgBox(std::string(kind) + " [" + plainNumber(InputValue) + "] " + kavora::GetMessageText(0, 17),
                       ui::vbOKCancel, title);
        if (r != ui::vbOK)
            return false;
    }
    if (IsCardChanged(control) == 1 && c.LinkRecordCount > 0) {
        const std::int32_t a = kavora::AskSaveChanges(kavora::GetMessageText(1, 8));
        if (a == 2)
            return false;
        if (a == 0)
            SaveStackCard(control);
        else
            RefreshCardControls(control);
    }
    return true;
}

// Checks the limit, works out the position, asks the user and only then inserts. Until the
// insertion nothing has been added, so every way out just shows the old code again.
void CardEditor::CreateRecord(EditorControl& control, double code, std::string_view kind)
{
    auto& c = card_;
    const std::string title = kavora::GetMessageText(1, 16);
    if (!mayCreateRecord(title)) {
        showOwnCode(control);
        return;
    }
    // Records count from 1, so no smaller position is passed on.
    const std::int32_t p = std::max(1, FindInsertPosition(control, code));
    // The width of the code column. When it is not known the width is 0, and the code goes in
    // without leading zeros.
    const std::int32_t width = c.ColumnAttributes.size() > 1 ? c.ColumnAttributes[1] : 0;
    const std::string codeText = padCode(code, width);
    const bool plu = kavora::trimBlanks(c.CurrentFileCode) == "PLU";
    if (!confirmCreate(control, kind, title)) {
        showOwnCode(control);
        return;
    }
    w_.setBusy(true);
    bool done = true;
    if (plu) {
        done = createPageRecord(kPluPage, control, p, codeText);
    } else {
        // These cards have their records in the table, so the new row is made there and SaveCard
        // stores it. The PLU path writes to the files first and loads the page afterwards.
        InsertListRecord(control, p, codeText);
        SaveCard();
    }
    if (!done)
        showOwnCode(control);
    // The linked files follow only a creation that succeeded.
    if (done && c.LinkDeleteMode)
        kavora::RewriteLinkedFiles(card_, InputValue);
    w_.setBusy(false);
}

void CardEditor::CreateRecPageRecord(EditorControl& control, double code, std::string_view kind)
{
    auto& c = card_;
    const std::string title = kavora::GetMessageText(1, 16);
    if (!mayCreateRecord(title)) {
        showOwnCode(control);
        return;
    }
    bool exists = false;
    // The position comes from the codes of the file and not from the control's entries, so it does
    // not depend on what the control lists.
    const std::int32_t p = std::max(1, RecordInsertPosition(card_, code, exists));
    const std::int32_t width = c.ColumnAttributes.size() > 1 ? c.ColumnAttributes[1] : 0;
    const std::string codeText = padCode(code, width);
    if (!confirmCreate(control, kind, title)) {
        showOwnCode(control);
        return;
    }
    w_.setBusy(true);
    const bool done = createPageRecord(kRecordPage, control, p, codeText);
    if (!done)
        showOwnCode(control);
    else if (c.LinkDeleteMode)
        kavora::RewriteLinkedFiles(card_, InputValue);
    w_.setBusy(false);
}

// Inserts a record on either page and then updates the controls. Number and offset are set before
// the insertion, which needs them, and put back if it is refused.
bool CardEditor::createPageRecord(const RecordPage& page, EditorControl& control, std::int32_t p,
                                  std::string_view codeText)
{
    auto& c = card_;
    const std::int32_t oldNo = c.*page.recordNo, oldOffset = c.*page.recordOffset;
    // Asked before the insertion, which changes the count. The answer later decides how the
    // controls are filled.
    const bool empty = pageRecordCount(card_, page.kind) == 0;
    if (empty)
        c.*page.recordOffset = 1;
    // The reload after the insertion uses this number, so it has to name the new record by then.
    c.*page.recordNo = p;
    if (!insertPageRecord(page, p, codeText)) {
        // Nothing was written and the shown record is as it was.
        c.*page.recordNo = oldNo;
        c.*page.recordOffset = oldOffset;
        return false;
    }
    c.*page.position = p;
    // With the first record the controls have nothing in them yet, so all of them are filled and
    // not just the code.
    if (empty) {
        cardReady() = 0;
        ShowRecordData();
        cardReady() = 1;
    } else if (page.kind == PageKind::Code) {
        if (!control.isCombo())
            control.setText(plainNumber(vb::val(kavora::pluCode(card_, c.PluCurrentRecord))));
    } else if (control.isCombo()) {
        // Every code from p on has moved down by one, so the whole list is built again and the new
        // record selected.
        control.clearList();
        for (std::int32_t r = 1; r <= c.RecordFileCount && r < static_cast<std::int32_t>(c.RecordCodeList.size()); ++r)
            control.addItem(plainNumber(vb::val(c.RecordCodeList[static_cast<std::size_t>(r)])), r - 1);
        setListQuietly(control, c.RecordPosition - 1);
    } else if (c.RecordPosition < static_cast<std::int32_t>(c.RecordCodeList.size())) {
        control.setText(plainNumber(vb::val(c.RecordCodeList[static_cast<std::size_t>(c.RecordPosition)])));
    }
    // A created PLU is part of the send of a received data set.
    if (page.kind == PageKind::Code && globals().DataOrigin == kavora::kDataOriginTransfer)
        kavora::SelectPluCode(codeText);
    return true;
}

// Makes a new row at p in the loaded table and adds its code to the list. Nothing is written to a
// file here; LinkMode 1 leaves the record count for the save that follows.
void CardEditor::InsertListRecord(EditorControl& control, std::int32_t p, std::string_view codeText)
{
    auto& c = card_;
    c.LinkMode = 1;
    const std::int32_t n = lastColumnOfRecord(card_);
    // Rows are shifted from the larger count, so no loaded row is overwritten.
    const std::int32_t from = std::max(c.LinkRecordCount, kavora::GetRecordCount(card_)) + 1;
    // Works from the last row upwards, so each row is copied before it is overwritten. With 3
    // records and p = 2, rows 4, 3 and 2 move to 5, 4 and 3, and row 2 is free.
    for (std::int32_t r = from; r >= p; --r)
        for (std::int32_t col = 1; col <= n; ++col)
            c.RecordData.set(col, r + 1, c.RecordData.cell(col, r));
    CopyDefaultRecord(p);
    // Comes after the defaults, which have just overwritten column 1.
    c.RecordData.set(1, p, std::string(codeText));
    c.LinkRecordCount += 1;
    kavora::ResetRecordCount(card_);
    kavora::UpdateRecordCount(card_, c.LinkRecordCount);
    control.addItem(plainNumber(vb::val(codeText)), p - 1);
    setListQuietly(control, p - 1);
    const std::int32_t limit = static_cast<std::int32_t>(InputLimit);
    // First the controls are filled from the record shown before, which has moved down by one if p
    // is at or before it: shown 5 and p 3 gives row 6, p 7 leaves row 5. Then the index goes to p,
    // so the following SaveCard collects those values into the new record.
    c.CurrentRecordIndex = p <= limit ? limit + 1 : limit;
    RefreshCardControls(control);
    c.CurrentRecordIndex = p;
}

bool CardEditor::InsertPluRecord(EditorControl& control, double p, std::string_view codeText)
{
    (void)control;
    return insertPageRecord(kPluPage, p, codeText);
}

bool CardEditor::InsertRecPageRecord(EditorControl& control, double p, std::string_view codeText)
{
    (void)control;
    return insertPageRecord(kRecordPage, p, codeText);
}

// Inserts the record into the files and loads the page again. The caller must have set the page's
// record number and offset. After a refusal neither the page nor the counts are touched.
bool CardEditor::insertPageRecord(const RecordPage& page, double p, std::string_view codeText)
{
    auto& c = card_;
    if (!insertNewRecord(p, c.*page.recordOffset, pageRecordCount(card_, page.kind) == 0, codeText))
        return false;
    page.load(card_, 0, c.*page.recordNo, 1);
    kavora::ResetRecordCount(card_);
    // LinkRecordCount was already raised by insertNewRecord, so it is the new count.
    kavora::UpdateRecordCount(card_, c.LinkRecordCount);
    return true;
}

bool CardEditor::insertNewRecord(double p, std::int32_t row, bool firstRecord, std::string_view codeText)
{
    auto& c = card_;
    // The new record is made in the row the card shows, then written into the
    // inserted bytes: every file is replaced once, with its new record in place.
    const std::int32_t n = lastColumnOfRecord(card_);
    // The row is kept before it is used to build the new record, column 1 at index 0, so that a
    // refusal can put it back.
    std::vector<std::string> shown;
    for (std::int32_t col = 1; col <= n; ++col)
        shown.push_back(c.RecordData.cell(col, row));
    // The first record has no shown record to take values from, so all its cells start from the
    // defaults.
    if (firstRecord)
        CopyDefaultRecord(row);
    else
        CopyDefaultHiddenFields(row);
    c.RecordData.set(1, row, codeText);
    FileRecordRewriter files(card_);
    RecordRewriter* rw = recordRewriter(files);
    const std::int32_t refusal = rw ? rw->insertRecord(p, c.LinkRecordCount, row) : 210;
    // The files are unchanged after a refusal, and the row gets its old cells back, so table and
    // files still agree. The refusal's number selects the message.
    if (refusal != 0) {
        for (std::int32_t col = 1; col <= n; ++col)
            c.RecordData.set(col, row, shown[static_cast<std::size_t>(col - 1)]);
        ui::msgBox(kavora::GetMessageText(0, refusal), ui::vbOKOnly + ui::vbExclamation,
                   kavora::GetMessageText(1, refusal == 16 ? 16 : 10));
        return false;
    }
    // Count and transfer marks change only after the files have been rewritten, so a refused
    // insertion leaves no trace in them.
    c.LinkMode = 1;
    c.LinkRecordCount += 1;
    markCardFilesForTransfer(card_);
    kavora::UpdateRecordInFile(c.LinkSection, c.LinkRecordCount);
    return true;
}

bool CardEditor::RemovePluRecord(EditorControl& control, double p)
{
    (void)control;
    return removePageRecord(kPluPage, p);
}

bool CardEditor::RemoveRecPageRecord(EditorControl& control, double p)
{
    (void)control;
    return removePageRecord(kRecordPage, p);
}

// Deletes record p from the files, loads the page again and lowers the counts. If the deletion
// fails, the message is shown, the page is read anew and the counts stay.
bool CardEditor::removePageRecord(const RecordPage& page, double p)
{
    auto& c = card_;
    FileRecordRewriter files(card_);
    RecordRewriter* rw = recordRewriter(files);
    if (!rw || !rw->deleteRecord(p, c.LinkRecordCount)) {
        rewriteFailed();
        page.load(card_, 0, c.*page.recordNo, 1);
        return false;
    }
    c.LinkMode = 1;
    // When the current record is the one deleted, the one before it takes its place: deleting 5
    // leads to 4. After deleting record 1 the number stays 1.
    if (static_cast<std::int32_t>(p) == c.*page.recordNo && p != 1)
        c.*page.recordNo -= 1;
    page.load(card_, 0, c.*page.recordNo, 1);
    c.LinkRecordCount -= 1;
    page.setCount(c, c.LinkRecordCount);
    kavora::ResetRecordCount(card_);
    kavora::UpdateRecordCount(card_, c.LinkRecordCount);
    // Cleared before the count is written here, so a later save does not write it a second time.
    c.LinkMode = 0;
    kavora::UpdateRecordInFile(c.LinkSection, c.LinkRecordCount);
    return true;
}

}  // namespace cards
