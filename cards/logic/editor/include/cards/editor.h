// The card editor's record logic: values between the controls and the open
// card's record table, change detection, applying a key value, the four
// buttons, saving, creating, inserting and removing records. No Qt: the card
// window implements EditorWindow/EditorControl; tests use doubles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavora {
struct CardData;
class EditBox;
}

namespace cards {

struct RecordPage;

// A control of the card window as the record logic sees it.
class EditorControl {
public:
    virtual ~EditorControl() = default;
    virtual std::string name() const = 0;      // array or control name: "Text1", "DLCombo", "Command1"
    virtual std::int32_t element() const = 0;  // -1 for a single control
    virtual std::string tag() const = 0;
    virtual std::string text() const = 0;  // cp1252
    virtual void setText(std::string_view text) = 0;
    // Combo boxes; other controls answer as empty.
    virtual bool isCombo() const { return false; }
    virtual std::int32_t style() const { return 0; }  // 2: drop-down list
    virtual void clearList() {}
    virtual void addItem(std::string_view text, std::int32_t index = -1)
    {
        (void)text;
        (void)index;
    }
    virtual void removeItem(std::int32_t index) { (void)index; }
    virtual std::int32_t listCount() const { return 0; }
    virtual std::string itemText(std::int32_t index) const
    {
        (void)index;
        return {};
    }
    virtual std::int32_t listIndex() const { return -1; }
    virtual void setListIndex(std::int32_t index) { (void)index; }
    virtual bool isTextBox() const { return false; }
    virtual void setMaxLength(std::int32_t n) { (void)n; }
    // Greyed controls take no input; a control that cannot be greyed ignores it.
    virtual void setEnabled(bool on) { (void)on; }
};

// The data file rewrite of an insertion or removal: a record holding the
// fields of the record table's row `row` inserted at p, or record p left out,
// in the file of every column group of the card that holds data. One answer
// for all groups: insertRecord gives 0 when done, otherwise the [Warning
// Message] number of the refusal; a refusal or false leaves every file as it was.
class RecordRewriter {
public:
    virtual ~RecordRewriter() = default;
    virtual std::int32_t insertRecord(double p, std::int32_t count, std::int32_t row) = 0;
    virtual bool deleteRecord(double p, std::int32_t count) = 0;
};
class FileRecordRewriter;
// The rewriter in kavora::services() (not owned); none installed: `files`,
// which rewrites the data files of its card (cards/rewrite.h).
RecordRewriter* recordRewriter(FileRecordRewriter& files);

// What the record logic needs of its window beyond the controls.
class EditorWindow {
public:
    virtual ~EditorWindow() = default;
    virtual std::int32_t controlCount() const = 0;
    virtual EditorControl* control(std::int32_t index) = 0;  // collection index
    virtual EditorControl* find(std::string_view name, std::int32_t element) = 0;
    virtual std::string cardName() const = 0;  // the window's Tag
    // Grids.
    virtual std::int32_t gridCols(std::int32_t element) = 0;
    virtual std::string gridText(std::int32_t element, std::int32_t row, std::int32_t col) = 0;
    virtual void setGridCellText(std::int32_t element, std::int32_t row, std::int32_t col, std::string_view text) = 0;
    virtual void syncGridRow(std::int32_t element) = 0;  // SelectGridRow at GridTopRow
    // The Edit menu's Create entry (the card's Create/Delete setting).
    virtual bool createEnabled() const = 0;
    virtual void enableStackAdd() = 0;
    virtual void setBusy(bool busy) = 0;
    // Shows another card (the other instance) at a record.
    virtual void openCardAtRecord(std::string_view card, std::int32_t record) = 0;
    // The grid row opening of the card's list grid (Next on a list card).
    virtual void openGridRow(std::int32_t element) = 0;
};

class CardEditor {
public:
    // The editor works on `card`, the card its window shows; both card
    // windows are given the same one.
    CardEditor(EditorWindow& window, kavora::CardData& card) : w_(window), card_(card) {}

    kavora::CardData& card() const { return card_; }

    // Per-window edit state.
    std::int32_t SelectorIndex = 0;
    std::int32_t SelectorListIndex = 0;
    bool SelectorClickArmed = true;
    std::int32_t KeyComboIndex = -1;
    std::int32_t KeyComboListIndex = -1;
    bool GridChanged = false;
    bool SpinTextEditing = false;
    std::int32_t PendingShortcutKey = 0;
    double InputLimit = 0;
    double InputValue = 0;
    std::int32_t CodePageRow = -1;

    // --- values <-> controls ---
    void ShowRecordData();
    void CollectRecordData();
    void CollectStackRecordData(EditorControl& except);
    void ClearCardControls(EditorControl& except);
    void RefreshCardControls(EditorControl& except);
    void FillComboList(EditorControl& list, std::int32_t fieldIndex);
    void SelectComboValue(EditorControl& list, std::int32_t fieldIndex);
    void StoreComboValue(std::string_view text, std::int32_t fieldIndex);
    void FillRecordNumberList(EditorControl& list, std::int32_t fieldIndex);
    void ShowGridByTag(std::string_view tag);
    void ShowGridColumns(std::int32_t entry);
    void RefreshGridColumn(std::int32_t element, std::string_view name);
    std::int32_t FindGridColumn(std::int32_t element, std::string_view caption);
    void GetItemIndicesByName(std::string_view name, std::int32_t& fieldIndex, std::int32_t& controlIndex) const;
    std::int32_t FindKeyControlIndex() const;

    // --- change detection and applying ---
    std::int32_t IsCardChanged(EditorControl& except);
    std::int32_t IsListCardChanged();
    // The one comparison behind both: the card page's (except: the control
    // being left) and the list page's (except: none).
    std::int32_t CardChanged(EditorControl* except);
    void FilterPscKey(EditorControl& control, std::int32_t& key);
    void ApplyControlChange(EditorControl& control);
    std::int32_t FindInsertPosition(EditorControl& control, double code);
    // The final check of the focused text box, made before a menu opens (-1:
    // nothing focused, 0: refused). The card window's entries make it; without
    // a window nothing has the focus.
    virtual std::int32_t validateActiveTextBox() { return -1; }

    // --- the card's fields as the window's entries check them ---
    // The field table index of a field name or tag; -1 when the card has none.
    std::int32_t FindFieldIndex(std::string_view name) const;
    // The stored text of the field in a row of the record table.
    std::string GetFieldByDefName(std::int32_t fieldIndex, std::int32_t record) const;
    // A shown text as the field stores it; nullopt when it is no value of the field.
    std::optional<std::string> formatForStore(std::string_view text, std::int32_t fieldIndex) const;
    // The input checks of a text box by its field's type code: a key while
    // typing, otherwise the whole value (0: refused, the box keeps the focus).
    std::int32_t ValidateEditText(kavora::EditBox& box, std::string_view typeCode, bool typing, std::int32_t& keyCode);
    std::int32_t ValidateEditText2(kavora::EditBox& box, std::string_view typeCode, bool typing, std::int32_t& keyCode);
    // A value typed into `box` selects the entry of the list it is linked to
    // (the card's LINKING.INI section).
    void CheckLinkDataType(EditorControl& box);
    // The record limit and count of the card's LinkSection (the file its key
    // item creates records in) into LinkRecordLimit and LinkRecordCount.
    void ReadLinkDataType();

    // --- buttons ---
    bool ExchangeEuroAccepted();
    void ApplyClick();
    void HomeClick(std::int32_t cardReady);
    void PrevClick();
    // The save question of Prev for an edit not yet applied ([Warning Title]
    // mes<titleNumber> as its caption): false when the user cancels.
    bool SettleChanges(std::int32_t titleNumber);
    void NextClick();

    // --- saving and creating ---
    void SaveCard();
    void SaveStackCard(EditorControl& except);
    void WriteCurrentRecord();
    void CreateRecord(EditorControl& control, double code, std::string_view kind);
    void CreateRecPageRecord(EditorControl& control, double code, std::string_view kind);
    void InsertListRecord(EditorControl& control, std::int32_t p, std::string_view codeText);
    bool InsertPluRecord(EditorControl& control, double p, std::string_view codeText);
    bool InsertRecPageRecord(EditorControl& control, double p, std::string_view codeText);
    bool RemovePluRecord(EditorControl& control, double p);
    bool RemoveRecPageRecord(EditorControl& control, double p);
    void CopyDefaultRecord(std::int32_t record);
    void CopyDefaultHiddenFields(std::int32_t record);

    // --- stack entries (Stack_Report cards) ---
    // The row of the entry the key list shows; a new entry takes the end
    // row and the list gets a new end row. Sets and returns CurrentRecordIndex.
    std::int32_t LocateStackEntryRow();
    // Takes the last entry out of the table and the key list after the data
    // file could not hold the list; shows the first entry.
    void DropLastStackEntry();

    virtual ~CardEditor() = default;

private:
    EditorControl* stackKeyControl();
    bool takesPart(std::int32_t item) const;
    EditorControl* controlOf(std::int32_t item);
    void setListQuietly(EditorControl& list, std::int32_t index);
    std::int32_t askSave(EditorControl& control);
    // The new record in `row` inserted at p in every data file; a refusal is
    // shown and leaves the row and the files as they were.
    bool insertNewRecord(double p, std::int32_t row, bool firstRecord, std::string_view codeText);
    // The steps CreateRecord and CreateRecPageRecord share: the room check,
    // the question and the save of a changed card (false: nothing is made).
    bool mayCreateRecord(const std::string& title);
    bool confirmCreate(EditorControl& control, std::string_view kind, const std::string& title);
    // The key item on a card whose records keep the code they were made with.
    bool keepsOwnCode(std::int32_t item) const;
    // The key control shows the code of the record shown again (after a
    // creation was refused or cancelled).
    void showOwnCode(EditorControl& control);
    // A code typed into the key control of item `item`: true with its value
    // when it is a whole number within the key field's range; otherwise the
    // range is named, the control shows the own code again and it is false.
    // A function text whose key has no line in the key file: its box is
    // greyed and empty, and its caption says why (else as the card has it).
    void showTextLineState(std::int32_t item, EditorControl& box);
    bool typedCodeFits(EditorControl& control, std::int32_t item, double& value);
    // The record of a whole table whose key is `code` (0 names none); 0 when none.
    std::int32_t tableRecordOfCode(std::int32_t item, double code) const;
    // The record made at p in a paged file and shown; the Insert/Remove pairs
    // of the two pages are one body each.
    bool createPageRecord(const RecordPage& page, EditorControl& control, std::int32_t p, std::string_view codeText);
    bool insertPageRecord(const RecordPage& page, double p, std::string_view codeText);
    bool removePageRecord(const RecordPage& page, double p);
    void rewriteFailed();
    EditorWindow& w_;
    kavora::CardData& card_;
};

// Clears the save bookkeeping flag of stack cards (every card build).
void SetStackMenuState(kavora::CardData& card);

// The card-ready flag the selection handlers read (the run state's CardReady).
std::int32_t& cardReady();

}  // namespace cards
