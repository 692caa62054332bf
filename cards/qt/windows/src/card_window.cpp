/*
 * Builds a card window from a fixed table of designed controls, opens the current card's data in
 * it and lays out that card's own controls after them. createWidget makes the frame, the control
 * collection, the page buttons and the menus; OpenCard then reads the card, and buildCardLayout
 * plans, makes and places its controls and sizes the window. The record editor, layout, list page,
 * entries and menus share one collection, and the record logic reaches the window through
 * EditorLink. Two instances take turns, chosen by the toggle and the loaded flags in the
 * application state. A released window parks its top-level frame for the next load.
 */
#include "cards/card_window.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "cards/opencard.h"
#include "cards/values.h"
#include "docopen/docopen.h"
#include "form/design.h"
#include "form/form.h"
#include "kavora/cardlist.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "msgbox/qt_msgbox.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"
#include "twips/twips.h"

namespace cards {

using namespace kavora;

void registerPrintSource(CardWindow& w);  // card_printable.cpp

namespace {

// The list the card items are filled into.
struct ItemComboList : CardListBox {
    // The combo is borrowed, not owned. The callers below make this adaptor on the stack around
    // one RebuildCardItems call, so the combo outlives it.
    explicit ItemComboList(ui::VbCombo* c) : combo(c) {}
    void addItem(std::string_view text) override { combo->addItemCp1252(text); }
    std::int32_t style() const override { return combo->style(); }
    void setText(std::string_view text) override { combo->setText(ui::fromCp1252(text)); }
    ui::VbCombo* combo;
};

// Gives SetGridColumns the column count, the widths and the row of a grid without tying it to the
// widget class. The grid is not owned and must exist already, so this is made after the layout has
// been materialised.
struct GridAdaptor : GridColumns {
    explicit GridAdaptor(ui::FlexGrid* g) : grid(g) {}
    std::int32_t cols() const override { return grid->cols(); }
    std::int32_t colWidth(std::int32_t c) const override { return grid->colWidth(c); }
    void setRow(std::int32_t r) override { grid->setRow(r); }
    ui::FlexGrid* grid;
};

// The control of the window that has the focus ("Text1", 3) and its entry.
ui::ControlRef activeControlRef()
{
    // No widget has the focus while another program is in front; a default reference then stands
    // for no control.
    QWidget* f = QApplication::focusWidget();
    return f ? ui::controlOf(f) : ui::ControlRef{};
}

// Runs inside buildCardLayout and so replaces the state that OpenCard set from the open result a
// moment before.
void SetApplyButtonState(const CardCollection& controls)
{
    controls.widgetNamed(QStringLiteral("Command1"))->setEnabled(IsApplyOn() == 1);
}

// Next is off when no card follows the current one and on the cards that the blank test below
// picks out; otherwise it is on. It is set in both directions, because the button is kept from one
// card to the next.
void SetNextButtonState(const CardCollection& controls)
{
    const std::string& card = globals().CurrentCardName;
    QWidget* next = controls.widgetNamed(QStringLiteral("Command4"));
    if (GetNextCardName(card).empty()) {
        next->setEnabled(false);
        return;
    }
    // Takes the word before the first blank. "Function Item" gives "Function" and turns Next off;
    // "Function List" is let through by name, and a name without a blank skips the test.
    const auto blank = card.find(' ');
    if (blank != std::string::npos && card.substr(0, blank) == "Function" && card != "Function List") {
        next->setEnabled(false);
        return;
    }
    next->setEnabled(true);
}

// The record logic with the window's check of the focused entry.
class WindowEditor : public cards::CardEditor {
public:
    // The base class gets the link and the card data, not the window itself. The window's entries
    // object is made later than this editor, so validateActiveTextBox must not be called before
    // the CardWindow constructor has finished.
    WindowEditor(cards::EditorWindow& link, CardWindow& w, kavora::CardData& card)
        : cards::CardEditor(link, card), w_(w)
    {
    }
    std::int32_t validateActiveTextBox() override { return w_.entries().ValidateActiveTextBox(); }

private:
    CardWindow& w_;
};

// The card window as designed, before a card adds its own controls. The
// order is the controls' order: the collection, and so the record logic's
// control numbers, follow it. An array's row is its element 0.
using ui::form::DesignControl;
using ui::form::DesignRect;
using ui::form::Kind;
// In twips: at 15 twips to the pixel 975 by 375 is 65 by 25 pixels. buildCardLayout places the
// four card buttons with the same size again.
constexpr DesignRect kButton{0, 0, 975, 375};
constexpr bool kHidden = false;
// createWidget matches these names as text. A new row for a control array needs its own branch
// there, otherwise it joins the collection as a single control with element -1. A row put in the
// middle moves the control number of those after it.
const DesignControl kCardDesign[] = {
    {Kind::Button, "Command1", "Apply", kButton},
    {Kind::Button, "Command2", "Home", kButton, nullptr, kHidden},  // never shown
    {Kind::Button, "Command3", "<<", kButton},
    {Kind::Button, "Command4", ">>", kButton},
    {Kind::Button, "CreCommand", "Create", kButton, nullptr, kHidden},
    {Kind::Button, "DelCommacd", "Delete", kButton, nullptr, kHidden},
    {Kind::DropDownList, "ItemCombo", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::DropDownCombo, "DDCombo", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::SimpleCombo, "SCombo", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::DropDownList, "DLCombo", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::TextBox, "Text1", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::TextBox, "Text2", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::TextBox, "Text3", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::Spin, "Spin1", nullptr, DesignRect{0, 0, 255, 345}, nullptr, kHidden},
    {Kind::Label, "Label1", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::Label, "MachineLabel", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::Line, "Line1", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::Grid, "Grid1", nullptr, DesignRect{0, 0, 1215, 1215}, nullptr, kHidden},
    {Kind::TextBox, "txtForEdit", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::TextBox, "CodeInputText", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::TextBox, "RecCodeInputText", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::Button, "PLUPageButtom", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::Button, "RecPageButtom", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::Button, "Command0", nullptr, std::nullopt, nullptr, kHidden},
    {Kind::Panel, "Panel3D1", nullptr, std::nullopt, nullptr, kHidden},
};

}  // namespace

// What the record logic sees of the window.
class CardWindow::EditorLink : public cards::EditorWindow {
public:
    // Keeps a reference and fetches the window's parts at call time, since it is made before the
    // list page and the menus exist. Calls that lead to those parts have to wait until the window
    // is constructed.
    explicit EditorLink(CardWindow& w) : w_(w) {}
    std::int32_t controlCount() const override { return w_.controls_.controlCount(); }
    cards::EditorControl* control(std::int32_t index) override { return w_.controls_.control(index); }
    cards::EditorControl* find(std::string_view name, std::int32_t element) override
    {
        return w_.controls_.find(name, element);
    }
    // Read from the tag that OpenCard puts on the frame, so it names the card this window opened,
    // even if the global current card has since changed.
    std::string cardName() const override { return ui::form::tagOf(w_.window_); }
    std::int32_t gridCols(std::int32_t element) override { return w_.layout_->gridCols(element); }
    std::string gridText(std::int32_t element, std::int32_t row, std::int32_t col) override
    {
        return w_.layout_->gridText(element, row, col);
    }
    void setGridCellText(std::int32_t element, std::int32_t row, std::int32_t col, std::string_view text) override
    {
        w_.layout_->setGridCellText(element, row, col, text);
    }
    // The row comes from the application state, which both window instances share, so a row chosen
    // in one window is found again in the other.
    void syncGridRow(std::int32_t element) override { w_.layout_->selectGridRow(element, appState().GridTopRow); }
    bool createEnabled() const override { return w_.menus_->createEnabled(); }
    void enableStackAdd() override { w_.menus_->enableStackAdd(); }
    // Qt stacks override cursors, so every setBusy(true) needs its own setBusy(false). Nested
    // pairs work; a missing one leaves the wait cursor on for the whole application.
    void setBusy(bool busy) override
    {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    void openCardAtRecord(std::string_view card, std::int32_t record) override { w_.openCardAtRecord(card, record); }
    // Takes the same path as a double click on the grid, so that both ways of opening a row behave
    // alike.
    void openGridRow(std::int32_t element) override { w_.listPage_->gridDblClick(element); }

private:
    CardWindow& w_;
};

// Each part is built from the one before it: the link from the window, the editor from the link,
// the layout from the editor. The list page, the entries and the menus need the layout and so are
// made in the body.
CardWindow::CardWindow(int instance, kavora::CardData& card)
    : TemplateWindow(QStringLiteral("Template%1").arg(instance)), no_(instance),
      link_(std::make_unique<EditorLink>(*this)), editor_(std::make_unique<WindowEditor>(*link_, *this, card)),
      layout_(std::make_unique<CardLayout>(controls_, *editor_))
{
    // A function key put aside while an entry had the focus runs once it is left.
    entryLeft_ = [this] {
        if (editor_->PendingShortcutKey == 0)
            return;
        const int key = editor_->PendingShortcutKey;
        // Cleared before the key runs. ShortCutKeyDown moves the focus, and a further leave caused
        // by that would otherwise run the same key a second time.
        editor_->PendingShortcutKey = 0;
        // The last argument is false, so the key is not put aside again: the button takes the
        // focus and is clicked at once.
        ShortCutKeyDown(QApplication::focusWidget(), key, false);
    };
    // entryLeft_ is assigned above before it is handed on, so the list page and the entries get a
    // function that can be called.
    listPage_ = std::make_unique<CardListPage>(controls_, *layout_, *editor_, *link_, entryLeft_);
    entries_ = std::make_unique<CardEntries>(controls_, *layout_, *editor_, *link_, entryLeft_);
    menus_ = std::make_unique<CardMenus>(controls_, *layout_, *listPage_, *editor_, *link_);
    registerPrintSource(*this);
}

CardWindow::~CardWindow()
{
    // After a release parked_ and window_ hold the same frame, which must be deleted once. They
    // differ when nothing is parked, and deleting a null pointer does nothing.
    if (parked_ != window_)
        delete parked_.data();
    delete window_.data();
}

QWidget* CardWindow::createWidget()
{
    // A reload builds the window's contents afresh: nothing of the old ones is kept.
    controls_.clear();
    // The top-level frame of an earlier load is used again (a new native
    // window and back buffer per card switch cost more than the whole card),
    // emptied and reset to what a new one would be.
    QWidget* w = parked_.data();
    // Emptied as soon as the frame is taken. releaseWidget parks a frame only while this pointer
    // is null, so the next release can park it again.
    parked_ = nullptr;
    if (w) {
        // The old contents were given to deleteLater when the frame was released and may still be
        // waiting for the event loop. Taking them out of the frame keeps them from appearing among
        // the new controls; their pending deletion still runs. Widgets need the cast because
        // QWidget has its own setParent, which is not virtual.
        const QObjectList old = w->children();  // copied: each one leaves the list
        for (QObject* o : old) {
            if (o->isWidgetType())
                static_cast<QWidget*>(o)->setParent(nullptr);
            else
                o->setParent(nullptr);
        }
        // Setting an invalid QVariant removes a dynamic property, so a tag from the earlier card
        // does not carry over. The names come as a copy, so removing them inside the loop does not
        // disturb it.
        for (const QByteArray& name : w->dynamicPropertyNames())
            w->setProperty(name.constData(), QVariant());
        w->setWindowTitle(QString());
        w->setWindowModality(Qt::NonModal);
        w->setWindowState(Qt::WindowNoState);
        // The last card fixed the frame's size by making minimum and maximum equal. Both limits
        // must be opened before setGeometry, which would otherwise be held to the old size.
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w->setGeometry(freshGeometry_);
    } else {
        w = new QWidget;
        // Kept from the first creation, so that a frame used again can be put back to the geometry
        // Qt gives a new one.
        freshGeometry_ = w->geometry();
    }
    window_ = w;
    w->setObjectName(no_ == 1 ? QStringLiteral("Template1") : QStringLiteral("Template2"));
    // The filter on the frame catches Esc, the one on the client area catches mouse presses; both
    // end up in eventFilter.
    w->installEventFilter(this);
    menuBar_ = new QMenuBar(w);
    client_ = new QWidget(w);
    client_->setObjectName(QStringLiteral("client"));
    client_->installEventFilter(this);
    w->setFont(layout_->resetCardFont());

    // Each control joins the collection as it is made, element 0 of an
    // array with its array (the page buttons with their element 1 at once),
    // so that the collection's order is the design's.
    const auto made = [&](const ui::form::DesignControl& row, QWidget* control) {
        const QString name = QString::fromLatin1(row.name);
        // Wraps the designed control as element 0 of its array and registers it under that number.
        // The cast is not checked at run time: the row's Kind must build a T, as Kind::Spin does
        // for Spin1.
        auto array = [&]<class T>(std::unique_ptr<ui::ControlArray<T>>& slot) {
            slot = std::make_unique<ui::ControlArray<T>>(name, static_cast<T*>(control));
            controls_.add(name, 0, control);
        };
        if (name == QStringLiteral("DDCombo"))
            array(layout_->DDCombo);
        else if (name == QStringLiteral("SCombo"))
            array(layout_->SCombo);
        else if (name == QStringLiteral("DLCombo"))
            array(layout_->DLCombo);
        else if (name == QStringLiteral("Text1"))
            array(layout_->Text1);
        else if (name == QStringLiteral("Text2"))
            array(layout_->Text2);
        else if (name == QStringLiteral("Text3"))
            array(layout_->Text3);
        else if (name == QStringLiteral("Spin1"))
            array(layout_->Spin1);
        else if (name == QStringLiteral("Label1"))
            array(layout_->Label1);
        else if (name == QStringLiteral("Line1"))
            array(layout_->Line1);
        else if (name == QStringLiteral("Grid1"))
            array(layout_->Grid1);
        else if (name == QStringLiteral("Command0"))
            array(layout_->Command0);
        else if (name == QStringLiteral("PLUPageButtom") || name == QStringLiteral("RecPageButtom")) {
            // Both page buttons exist before markDesigned is called, so they count among the
            // designed controls and not among those a card adds.
            auto& pages = name == QStringLiteral("PLUPageButtom") ? listPage_->PLUPageButtom : listPage_->RecPageButtom;
            array(pages);
            controls_.add(name, 1, pages->load(1));
        } else {
            // Element -1 marks a control that belongs to no array and keeps it apart from element
            // 0 of an array.
            controls_.add(name, -1, control);
        }
    };
    // From here on the controls can be found by name, which the wiring below relies on: it uses
    // the results of widgetNamed without a null check.
    ui::form::build(client_, kCardDesign, made);

    auto* apply = controls_.widgetNamed(QStringLiteral("Command1"));
    // Holds until the first card is laid out: buildCardLayout gives the four card buttons strong
    // focus.
    apply->setFocusPolicy(Qt::NoFocus);  // designed without a tab stop
    auto* home = controls_.widgetNamed(QStringLiteral("Command2"));
    auto* prev = controls_.widgetNamed(QStringLiteral("Command3"));
    auto* next = controls_.widgetNamed(QStringLiteral("Command4"));
    auto* cre = controls_.widgetNamed(QStringLiteral("CreCommand"));
    // The buttons are new on each load, so the connections are made once per button and do not add
    // up over reloads.
    connect(static_cast<QPushButton*>(apply), &QPushButton::clicked, this, [this] { applyClick(); });
    // CardReady is read when the button is clicked, not when the connection is made.
    connect(static_cast<QPushButton*>(home), &QPushButton::clicked, this,
            [this] { editor_->HomeClick(appState().CardReady); });
    connect(static_cast<QPushButton*>(prev), &QPushButton::clicked, this, [this] { editor_->PrevClick(); });
    connect(static_cast<QPushButton*>(next), &QPushButton::clicked, this, [this] { nextClick(); });
    connect(static_cast<QPushButton*>(cre), &QPushButton::clicked, this, [this] { creCommandClick(); });
    layout_->Text2->at(0)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout_->Text3->at(0)->setEnabled(false);
    layout_->Label1->at(0)->setAutoSize(true);
    // The flag tells the two boxes apart: true for CodeInputText, false for RecCodeInputText.
    for (const char* single : {"CodeInputText", "RecCodeInputText"})
        listPage_->wireCodeBox(static_cast<ui::VbTextBox*>(controls_.widgetNamed(QString::fromLatin1(single))),
                               single == std::string_view("CodeInputText"));
    // The first argument of pageButtonClick names the array, true for PLUPageButtom and false for
    // RecPageButtom; i is the element within it.
    for (int i : {0, 1}) {
        connect(listPage_->PLUPageButtom->at(i), &QPushButton::clicked, this,
                [this, i] { listPage_->pageButtonClick(true, i); });
        connect(listPage_->RecPageButtom->at(i), &QPushButton::clicked, this,
                [this, i] { listPage_->pageButtonClick(false, i); });
    }

    // The menus, in the order of the bar, each entry named as designed.
    menus_->build(menuBar_);
    // Has to follow the menus and come before any card is laid out: the count fixed here goes into
    // the layout plan as designedControls, the point where a card's own controls begin.
    controls_.markDesigned();

    // Function keys without a shift state go to ShortCutKeyDown with the focus check on, so that
    // an entry being edited is checked first. Key 13 ends the spin editing state whatever the
    // shift state.
    preview_.keyDown = [this](int& key, int shift) {
        if (key >= 112 && key <= 127 && shift == 0)
            ShortCutKeyDown(QApplication::focusWidget(), key, true);
        if (key == 13)
            editor_->SpinTextEditing = false;
    };
    // The preview is passed by address, so preview_ has to live as long as the filter.
    // releaseWidget takes the filter off the application before the frame is parked.
    ui::installKeyPreview(w, &preview_);
    return w;
}

// Loads the window first, because the button exists only after createWidget. If that load finds
// both instances marked as loaded, the tag is still empty and onLoad returns without opening a
// card; the press that follows opens it.
void CardWindow::setCreCommandTag(const std::string& tag)
{
    ensureLoaded();
    if (auto* b = controls_.widgetNamed(QStringLiteral("CreCommand")))
        ui::form::setTag(b, tag);
}

// Shows the button and calls its handler directly; the handler hides it again. Nothing happens if
// the button does not exist, as this method does not load the window.
void CardWindow::pressCreCommand()
{
    if (auto* b = qobject_cast<QPushButton*>(controls_.widgetNamed(QStringLiteral("CreCommand")))) {
        b->setVisible(true);
        creCommandClick();
    }
}

// ----------------------------------------------------------------- events

void CardWindow::onLoad()
{
    auto& s = appState();
    ui::setCaption(window_, WindowTitleText());
    menus_->SetMenuCaptions();
    for (auto [name, key] :
         {std::pair{"Command1", "Apply"}, {"Command4", "Next"}, {"Command3", "Prev"}, {"Command2", "Home"}}) {
        auto* b = qobject_cast<QPushButton*>(controls_.widgetNamed(QString::fromLatin1(name)));
        b->setText(ui::fromCp1252(ButtonCaptionText(key, ui::toCp1252(b->text()))));
    }
    // Editing state of the earlier card is put back, so that the fresh controls start without a
    // remembered selection or a change still marked in the grid.
    editor_->SelectorIndex = 0;
    editor_->SelectorClickArmed = true;
    editor_->KeyComboIndex = -1;
    editor_->GridChanged = false;
    s.FirstActivation = 1;
    Forms& f = forms();
    // The flags choose the case. With neither set, this window opens the card as the first
    // instance; with only the first set, it opens as the second and hides the first; with both set
    // it is a reload, and the tag on CreCommand decides whether a card is opened now.
    if (s.Template1Loaded == 1 && s.Template2Loaded == 1) {
        auto* cre = controls_.widgetNamed(QStringLiteral("CreCommand"));
        if (ui::form::tagOf(cre).empty())
            return;  // the reload of an unloaded instance: the trigger follows
        creCommandClick();
    } else if (s.Template1Loaded == 1) {
        OpenCard();
        // Set after the card is open: until then creCommandClick does not choose this instance,
        // since it asks for the loaded flag.
        s.Template2Loaded = 1;
        if (f.Template1)
            f.Template1->hide();
    } else {
        OpenCard();
        s.Template1Loaded = 1;
        if (s.Template2Loaded == 1 && f.Template2)
            f.Template2->hide();
    }
}

void CardWindow::creCommandClick()
{
    // The tag works once. It is read and emptied before anything is opened, so a second call finds
    // it empty and returns after hiding the button.
    auto* cre = controls_.widgetNamed(QStringLiteral("CreCommand"));
    cre->setVisible(false);
    const std::string tag = ui::form::tagOf(cre);
    ui::form::setTag(cre, "");
    if (tag.empty())
        return;
    auto& s = appState();
    Forms& f = forms();
    auto* t1 = static_cast<CardWindow*>(f.Template1.get());
    auto* t2 = static_cast<CardWindow*>(f.Template2.get());
    // The toggle picks the instance, 1 for Template2 and 0 for Template1, whichever of them
    // received the click. With toggle 1 and both loaded, the second drops its old controls, opens
    // the card and is shown, while the first is hidden. OpenCard calls ToggleTemplate itself, so
    // the toggle has to be read before it.
    if (s.TemplateToggle == 1 && s.Template2Loaded == 1 && t2) {
        // The last card's elements go first, because the new card loads elements of the same
        // arrays by number.
        t2->layout_->UnloadCardControls();
        t2->OpenCard();
        if (t1)
            t1->hide();
        t2->show();
    } else if (s.TemplateToggle == 0 && s.Template1Loaded == 1 && t1) {
        t1->layout_->UnloadCardControls();
        t1->OpenCard();
        if (t2)
            t2->hide();
        t1->show();
    }
}

void CardWindow::releaseWidget(QWidget* w)
{
    // Only the current frame is parked, and only one at a time; another widget is simply deleted
    // later.
    if (w != window_ || parked_) {
        w->deleteLater();
        return;
    }
    // Everything in the frame goes as it would with the frame; the key
    // preview stops at once, so that it never sees a key of the next load.
    w->removeEventFilter(this);
    // deleteLater leaves the children alive until control is back in the event loop, so a handler
    // of one of them that led to this release can still finish.
    const QObjectList contents = w->children();
    for (QObject* o : contents) {
        if (o->objectName() == QStringLiteral("kvKeyPreview"))
            qApp->removeEventFilter(o);
        o->deleteLater();
    }
    // window_ goes on pointing at the same frame, which is why the destructor compares the two.
    parked_ = w;
}

// Returning false keeps the window open. The check applies when the close box was used and a card
// is fully open; in the other cases CardWindowQueryUnload alone decides.
bool CardWindow::onQueryUnload(int mode)
{
    // The quit's save question speaks of the data open in the cards: an edit
    // not yet applied is stored or knowingly dropped first, as Prev does.
    if (mode == ui::FormHost::CloseBox && appState().CardReady == 1 && !editor_->SettleChanges(3))
        return false;
    return CardWindowQueryUnload(mode);
}

// Unloading a card window ends the whole application. The change between the two instances
// therefore hides a window instead of unloading it.
void CardWindow::onUnload() { EndApplication(); }

void CardWindow::onActivate()
{
    auto& s = appState();
    const std::string& card = globals().CurrentCardName;
    static const std::vector<std::string> itemCards = {"Department Item", "PLU Item", "Clerk",
                                                       "Function Item",   "Cashier",  "Message_Text"};
    // The Function List is a list card of the same kind: its grid takes the
    // focus, so Enter opens the selected row's card at once.
    static const std::vector<std::string> listCards = {"PLU List",   "Department List",   "D_JAN List",
                                                       "R_PLU List", "Stack_Report List", "Function List"};
    if (std::find(itemCards.begin(), itemCards.end(), card) != itemCards.end()) {
        // On the item cards, a focus that sits in an element numbered 4 moves on to the next
        // widget of the focus chain, as if Tab had been pressed.
        if (activeControlRef().index == 4 && window_)
            if (QWidget* f = QApplication::focusWidget())
                f->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    } else if (std::find(listCards.begin(), listCards.end(), card) != listCards.end()) {
        // CodePageRow is the number of the Grid1 element that holds the list. The plan gives -1
        // for no list grid, and element 0 is the hidden design grid, so a number above 0 is
        // required.
        if (auto* g = layout_->Grid1->at(editor_->CodePageRow); g && editor_->CodePageRow > 0) {
            g->setCol(1);
            // Row 0 holds the headers. A remembered row outside the data is put back to 1: with 10
            // rows, 0 and 12 both become 1, while 9 is kept.
            if (card == "Function List" && (s.GridTopRow < 1 || s.GridTopRow >= g->rows()))
                s.GridTopRow = 1;
            g->setRow(s.GridTopRow);
            g->setFocus();
            if (card == "Function List")
                layout_->selectGridRow(editor_->CodePageRow, g->row());
        }
    }
    // A print run advances by activation: the next step starts when a window becomes active,
    // provided no print card is up and the card is completely open.
    if (s.PrintRunActive == 1 && s.PrintRunCardActive != 1 && s.CardReady == 1)
        RunPrintStep(*this);
}

namespace {
// Shift, Ctrl or Alt with Esc do not count; the keypad flag is masked out, as it says only where
// the key sits.
bool isPlainEscape(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    return k->key() == Qt::Key_Escape && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
}  // namespace

bool CardWindow::eventFilter(QObject* o, QEvent* e)
{
    if (o == client_ && e->type() == QEvent::MouseButtonPress) {
        // The window's background sends the focus to Home, which is never
        // shown: nothing changes.
        if (auto* home = controls_.widgetNamed(QStringLiteral("Command2")); home && home->isVisible())
            home->setFocus();
    }
    if (o == window_ && isPlainEscape(e)) {
        // An Esc no control took: the close box's question and exit.
        window_->close();
        // Reported as handled, so the key is not passed on after the close.
        return true;
    }
    return TemplateWindow::eventFilter(o, e);
}

// ----------------------------------------------------------------- opening

void CardWindow::OpenCard()
{
    // CardReady is 0 from here until one of the three ways out, each of which calls ToggleTemplate
    // and sets it back to 1. Code that asks for CardReady, such as the print step in onActivate,
    // holds off meanwhile.
    auto& s = appState();
    auto& c = editor_->card();
    ensureLoaded();
    s.CardReady = 0;
    ui::form::setTag(window_, globals().CurrentCardName);
    const auto r = cards::OpenCardData(c, s.PrintRunActive == 1);
    // No layout is built after a failed open, but the toggle still moves on, as it does after a
    // successful one.
    if (r.outcome == cards::OpenCardResult::Failed) {
        cards::ToggleTemplate();
        s.CardReady = 1;
        return;
    }
    auto* dl0 = layout_->DLCombo->at(0);
    // A card passed over in a print run gets no layout. Its item list is rebuilt and its display
    // items are emptied, so that nothing is left over as if it were on the window.
    if (r.outcome == cards::OpenCardResult::SkippedInPrintRun) {
        dl0->clearList();
        s.FirstListComboIndex = 0;
        ItemComboList items(qobject_cast<ui::VbCombo*>(controls_.widgetNamed(QStringLiteral("ItemCombo"))));
        RebuildCardItems(items);
        c.DisplayItemCount = 0;
        c.DisplayItems.clear();
        cards::ToggleTemplate();
        s.CardReady = 1;
        SetNextButtonState(controls_);
        return;
    }
    controls_.widgetNamed(QStringLiteral("Command1"))->setEnabled(r.applyEnabled);
    buildCardLayout();
    cards::ToggleTemplate();
    s.CardReady = 1;
    // Runs once the card is laid out and ready, as if the user had chosen the entry. Qt ignores
    // the trigger of a disabled action.
    if (s.StackAddPending)
        controls_.menuEntry(QStringLiteral("menuEditStackAdd"))->trigger();
    if (s.CodeEntryActive) {
        controls_.menuEntry(QStringLiteral("menuEditCreate"))->trigger();
        // Reset after the trigger, so that whatever the entry runs still sees the flag set.
        s.CodeEntryActive = false;
    }
    dl0->setVisible(false);
}

// The order matters. The plan is computed first, materialise then makes its controls, the grid
// columns are set on a grid that now exists, and the buttons and the window take their size from
// the plan. The record data and the list page come last, as they fill finished controls.
void CardWindow::buildCardLayout()
{
    auto& c = editor_->card();
    auto& g = globals();
    auto& s = appState();
    cards::SetStackMenuState(c);
    SetApplyButtonState(controls_);
    SetNextButtonState(controls_);
    menus_->SetCreateDeleteMenus();
    menus_->SetOptionMenuVisibility();
    GetFontMetrics(editor_->card(), *layout_);
    cards::CardLayoutInput in;
    in.designedControls = controls_.designedCount();
    in.cardFontSize = g.CardFontSize;
    in.cardBold = g.CardFontBold;
    in.cardItalic = g.CardFontItalic;
    in.recordCount = GetRecordCount(editor_->card());
    in.fileCode = c.CurrentFileCode;
    in.controlFieldAvailable = [this](std::string_view tag) { return IsControlFieldAvailable(editor_->card(), tag); };
    // Looks up one numbered definition: column 2 and row 0 ask for "Grid2-0". A missing entry
    // gives the text "NULL", which stands for no value.
    in.gridDefinition = [&](std::int32_t col, std::int32_t row) {
        auto hit =
            findNumbered(DefSet::DispPgm, g.CurrentCardName, "Grid" + std::to_string(col) + "-" + std::to_string(row));
        return hit ? hit->value : std::string("NULL");
    };
    // The hidden element 0 serves as the size template for the card's grids.
    const auto grid0 = ui::twips::twipsRect(layout_->Grid1->at(0));
    in.gridTemplateWidth = grid0.width;
    in.gridTemplateHeight = grid0.height;
    auto plan = layout_->plan(c.DisplayItems, c.LayoutMax1, c.LayoutMax2, in);
    s.FirstListComboIndex = plan.firstListCombo;
    editor_->CodePageRow = plan.codePageRow;
    auto* items = qobject_cast<ui::VbCombo*>(controls_.widgetNamed(QStringLiteral("ItemCombo")));
    // A plan without a combo gives -1, and ItemCombo then keeps its list and its tag.
    if (plan.firstCombo != -1) {
        ui::form::setTag(items, plan.itemComboTag);
        items->clearList();
        ItemComboList list(items);
        RebuildCardItems(list);
    }
    const int tpp = ui::twips::twipsPerPixel();
    limits_ = cards::MeasureButtonArea(
        plan, c.DisplayItems, tpp,
        static_cast<std::int32_t>(ui::twips::twipsRect(controls_.widgetNamed(QStringLiteral("Command1"))).width));
    auto buttons = cards::PlaceCardButtons(plan, c.DisplayItems, limits_);
    // These callbacks let the layout make controls without knowing the entries or the list page.
    // The type of the widget decides who wires it.
    CardLayout::Wiring wiring;
    wiring.spin = [this](ui::SpinBuddy* spin) { entries_->wireSpin(spin); };
    wiring.entry = [this](QWidget* w) {
        if (auto* t = qobject_cast<ui::VbTextBox*>(w)) {
            entries_->wireTextBox(t);  // its leave runs the pending key after the check
        } else if (auto* combo = qobject_cast<ui::VbCombo*>(w)) {
            entries_->wireCombo(combo);
        } else if (auto* grid = qobject_cast<ui::FlexGrid*>(w)) {
            // A grid has no text check on leaving, so a key put aside runs directly when it loses
            // the focus.
            connect(grid, &ui::FlexGrid::lostFocus, this, [this] { entryLeft_(); });
            listPage_->wireGrid(grid);
        }
    };
    layout_->materialise(plan, wiring);
    // The columns are set after materialise, which loads the grid that at() returns.
    if (plan.codePageRow != -1) {
        auto* grid = layout_->Grid1->at(plan.codePageRow);
        GridAdaptor a(grid);
        SetGridColumns(editor_->card(), a);
        grid->setHighLight(0);
    }
    // The names follow the order of buttons.tops and buttons.tabs: Apply, Next, Prev, Home.
    // Changing one without the others would give a button the place and tab number of another.
    const char* names[4] = {"Command1", "Command4", "Command3", "Command2"};
    QWidget* lastTab = nullptr;
    for (int i = 0; i < 4; ++i) {
        QWidget* b = controls_.widgetNamed(QString::fromLatin1(names[i]));
        ui::twips::setTwipsRect(b, buttons.left, buttons.tops[i], 975, 375);
        b->setProperty("TabIndex", buttons.tabs[i]);
        b->setFocusPolicy(Qt::StrongFocus);
        if (lastTab)
            QWidget::setTabOrder(lastTab, b);
        lastTab = b;
    }
    // The bar has no geometry yet, so its height is taken from its size hint.
    const int menuH = menuBar_->sizeHint().height();
    // The card's own area has its size whatever the frame: before a first
    // show the frame is not known, and the outer size would give the first
    // opening a larger window than every later one.
    window_->resize(ui::twips::toPixels(buttons.windowWidth), ui::twips::toPixels(buttons.windowHeight));
    // The card is laid out for this size: a fixed frame, so the window
    // manager adds no resize handle along the bottom edge.
    window_->setFixedSize(window_->size());
    // Recorded after the size is fixed, so a frame known from an earlier
    // show cannot take its share off the card: centring then goes by the
    // card's own size in both window instances, shown before or not.
    ui::twips::setTwipsRect(window_, 0, 0, buttons.windowWidth, buttons.windowHeight);
    ui::CenterForm(*window_);
    menuBar_->setGeometry(0, 0, window_->width(), menuH);
    // The client area fills what the menu bar leaves: with 400 pixels and a bar of 22 it gets 378.
    // The lower bound keeps the height from going negative.
    client_->setGeometry(0, menuH, window_->width(), std::max(0, window_->height() - menuH));
    if (c.RecordsLoaded != 1)
        editor_->ShowRecordData();
    listPage_->setupListCard();
}

void CardWindow::applyClick() { editor_->ApplyClick(); }

void CardWindow::nextClick() { editor_->NextClick(); }

// Runs the button that belongs to a function key. With the focus in Text1 and key 113, the first
// call stores the key and moves the focus to Command1; the leave of Text1 checks the entry, and
// entryLeft_ then calls again with focusCheck false, which clicks.
void CardWindow::ShortCutKeyDown(QWidget* active, int keyCode, bool focusCheck)
{
    static const QStringList entryNames = {
        "Text1", "Text2", "Text3", "CodeInputText", "DDCombo", "DLCombo", "Grid1", "RecCodeInputText", "SCombo"};
    const bool defer = focusCheck && active && entryNames.contains(ui::controlOf(active).name);
    const char* button = keyCode == 113   ? "Command1"
                         : keyCode == 116 ? "Command4"
                         : keyCode == 117 ? "Command3"
                         : keyCode == 114 ? "Command2"
                                          : nullptr;
    if (!button)
        return;
    auto* b = qobject_cast<QPushButton*>(controls_.widgetNamed(QString::fromLatin1(button)));
    // isHidden asks whether the button itself was hidden, not whether its window is on screen. Key
    // 114 ends here as long as Command2 is hidden.
    if (!b || !b->isEnabled() || b->isHidden())
        return;
    if (defer) {
        // Stored before the focus moves: the entry's leave handler finds it.
        editor_->PendingShortcutKey = keyCode;
        b->setFocus(Qt::OtherFocusReason);
        return;
    }
    b->setFocus(Qt::OtherFocusReason);
    b->click();
}

// The record index is stored before the reload, so that it is in place when the card is opened
// again. Both setBusy calls belong together; a return added between them would leave the wait
// cursor on.
void CardWindow::openCardAtRecord(std::string_view card, std::int32_t record)
{
    link_->setBusy(true);
    editor_->card().CurrentRecordIndex = record;
    ReloadTemplates(card);
    link_->setBusy(false);
}

}  // namespace cards
