// The card editor window Template: one class for both instances. Its record
// logic is cards::CardEditor; this is the view that builds the controls of a
// card, places them and routes the events.
#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cards/editor.h"
#include "cards/layout.h"
#include "ctlarray/ctlarray.h"
#include "flexgrid/flexgrid.h"
#include "kavora/app.h"
#include "kavora/carddata.h"
#include "keys/keys.h"
#include "spinbuddy/spinbuddy.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbline/vbline.h"
#include "vbtextbox/vbtextbox.h"

namespace kavora {

class CardWindow : public TemplateWindow, public cards::EditorWindow, public FontWindow {
    Q_OBJECT
public:
    explicit CardWindow(int instance);
    ~CardWindow() override;

    int instanceNo() const override { return no_; }
    void setCreCommandTag(const std::string& tag) override;
    void pressCreCommand() override;

    cards::CardEditor& editor() { return *editor_; }
    QWidget* client() const { return client_; }

    // The collection: designed controls first (buttons, single controls and
    // array templates, then the menu entries), generated ones appended.
    struct Entry {
        QString name;
        int element = -1;  // -1: a single control or menu entry
        QObject* object = nullptr;
    };
    const std::vector<Entry>& collection() const { return entries_; }
    int designedCount() const { return designed_; }
    // The entry's widget (nullptr for a menu entry).
    QWidget* widgetAt(int index) const;
    QWidget* widgetNamed(const QString& name, int element = -1) const;
    QAction* menuEntry(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // The control of the window that has the focus ("Text1", 3) and its entry.
    ui::ControlRef activeControlRef() const;

    // Operations other windows and the key handling call.
    void ShortCutKeyDown(QWidget* active, int keyCode, bool focusCheck);
    void OpenCard();
    void UnloadCardControls();
    void SetMenuCaptions();
    void SetOptionMenuVisibility();
    void SetApplyButtonState();
    void SetCreateDeleteMenus();
    void SetNextButtonState();
    std::int32_t cardOpenSkipped() const;
    // The temporary all-RAM data file deleted.
    void DeleteTempDat();
    const cards::SizeLimits& sizeLimits() const { return limits_; }
    // Menu commands.
    void helpContents();
    void optionSettings();
    void optionPluText();
    // Button clicks.
    void applyClick();
    void homeClick();
    void prevClick();
    void nextClick();

    // List cards (list_grid.cpp): pages, the list grid and the code boxes.
    void InitCodePage();
    void InitRecordPage();
    void ArrangePageRow();
    void SetCodeRangeLabel();
    void SyncGridNoChangeTopRow();
    void SyncGridChangeTopRow();
    void SetGridLook(bool enabled);
    void AlignPageGrid(int element);
    void pageButtonClick(bool codePage, int index);
    void codeBoxEnter(bool codePage);
    void gridDblClick(int element);
    // The final check of the focused text box (entry_check.cpp): -1 when the
    // focus is not in a text box, 0 when the value was refused.
    std::int32_t ValidateActiveTextBox();
    std::int32_t ValidateActiveTextBox2();
    // The list controls (combo_events.cpp).
    std::int32_t ReadAddEraseSwitch() const;
    QPointer<ui::VbCombo> FocusedCombo, FocusedDDCombo;
    std::int32_t LostComboField = -1;
    // A step of spin box i (spin_events.cpp): d = -1 down, +1 up.
    void spinClick(int i, int d);
    // A key typed into a card text box (text_entry.cpp).
    void textKeyPress(ui::VbTextBox* box, int& key);
    // The Edit menu (edit_menu.cpp).
    void editMenuOpening();
    void editCut();
    void editCopy();
    void editPaste();
    void editCharacterPad();
    // The record number of the last list-card Copy of this window; 0 after a build.
    std::int32_t CopiedRecordNo = 0;
    // True while a code box has the focus.
    bool CodeBoxFocused = false;

    // cards::EditorWindow
    std::int32_t controlCount() const override;
    cards::EditorControl* control(std::int32_t index) override;
    cards::EditorControl* find(std::string_view name, std::int32_t element) override;
    std::string cardName() const override;
    std::int32_t gridCols(std::int32_t element) override;
    std::string gridText(std::int32_t element, std::int32_t row, std::int32_t col) override;
    void setGridCellText(std::int32_t element, std::int32_t row, std::int32_t col, std::string_view text) override;
    void syncGridRow(std::int32_t element) override;
    // SelectGridRow: the whole data part of `row` selected and made the top row.
    void selectGridRow(std::int32_t element, std::int32_t row);
    bool createEnabled() const override;
    void enableStackAdd() override;
    void setBusy(bool busy) override;
    void openCardAtRecord(std::string_view card, std::int32_t record) override;
    void openGridRow(std::int32_t element) override;

    // FontWindow (the card font as GetFontMetrics sets it)
    bool setFontName(std::string_view name) override;
    bool setFontSize(double points) override;
    bool setFontStyle(bool bold, bool italic) override;
    bool fontSize(double& points) const override;
    bool textMetrics(std::int32_t& tmHeight, std::int32_t& tmAveCharWidth) const override;

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    bool onQueryUnload(int mode) override;
    void onUnload() override;
    void onActivate() override;
    void releaseWidget(QWidget* w) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    class Control;
    class Metrics;
    void addEntry(const QString& name, int element, QObject* object);
    void creCommandClick();
    void buildCardLayout();
    void materialise(const cards::CardLayoutPlan& plan);
    void setTag(QWidget* w, const QString& tag);
    void wireEntryControl(QWidget* w);
    void entryLeft();
    void wireGrid(ui::FlexGrid* g);
    void wireTextBox(ui::VbTextBox* box);
    void wireCombo(ui::VbCombo* c);
    void wireSpin(ui::SpinBuddy* spin);
    cards::EditorControl* comboControl(ui::VbCombo* c);
    void pressNextFrom(ui::VbCombo* list);
    void dlClick(ui::VbCombo* c);
    void dlKeyPress(ui::VbCombo* c, int& key);
    void dlLostFocus(ui::VbCombo* c);
    void textGotFocus(ui::VbTextBox* box);
    void textLostFocus(ui::VbTextBox* box);
    bool textBoxEvent(ui::VbTextBox* box, QEvent* e);
    void enableTextEditItems(bool cutCopy, bool paste);
    bool refusing_ = false;
    void wireCodeBox(ui::VbTextBox* box, bool codePage);
    void wireEditMenu(QMenu* edit);
    void setupListCard();
    void refillListGrid(bool codePage);
    void walkToCode(ui::FlexGrid* g, const std::string& text, int lastRow, bool beepPastEnd);
    ui::FlexGrid* listGrid() const;
    void openCardIn(CardWindow* other);
    std::int32_t listWidthChars(std::string_view name, std::string_view kind, std::int32_t start);

    int no_;
    std::unique_ptr<cards::CardEditor> editor_;
    QPointer<QWidget> window_;
    // The frame of the last unloaded window, kept for the next load (its
    // contents go as they would with the frame).
    QPointer<QWidget> parked_;
    QRect freshGeometry_;
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    std::map<QString, QMenu*> menus_;
    std::map<QString, QAction*> actions_;
    std::vector<Entry> entries_;
    int designed_ = 0;
    std::vector<std::unique_ptr<Control>> adaptors_;
    QFont cardFont_;
    cards::SizeLimits limits_;
    // The card's Create/Delete setting: the Edit entries stay hidden, and a
    // hidden QAction always answers disabled.
    bool createOn_ = false;
    ui::KeyHandlers preview_;
    std::unique_ptr<ui::ControlArray<ui::VbLabel>> Label1;
    std::unique_ptr<ui::ControlArray<ui::VbLine>> Line1;
    std::unique_ptr<ui::ControlArray<ui::VbCombo>> DDCombo, SCombo, DLCombo;
    std::unique_ptr<ui::ControlArray<ui::VbTextBox>> Text1, Text2, Text3;
    std::unique_ptr<ui::ControlArray<ui::SpinBuddy>> Spin1;
    std::unique_ptr<ui::ControlArray<QPushButton>> Command0, PLUPageButtom, RecPageButtom;
    std::unique_ptr<ui::ControlArray<ui::FlexGrid>> Grid1;
};

}  // namespace kavora
