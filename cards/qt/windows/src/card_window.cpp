#include "cards/card_window.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <algorithm>

#include "cards/opencard.h"
#include "cards/values.h"
#include "docopen/docopen.h"
#include "kavora/cardlist.h"
#include "kavora/kavoraini.h"
#include "kavora/linking.h"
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
    explicit ItemComboList(ui::VbCombo* c) : combo(c) {}
    void addItem(std::string_view text) override { combo->addItemCp1252(text); }
    std::int32_t style() const override { return combo->style(); }
    void setText(std::string_view text) override { combo->setText(ui::fromCp1252(text)); }
    ui::VbCombo* combo;
};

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
    QWidget* f = QApplication::focusWidget();
    return f ? ui::controlOf(f) : ui::ControlRef{};
}

void SetApplyButtonState(const CardCollection& controls)
{
    controls.widgetNamed(QStringLiteral("Command1"))->setEnabled(IsApplyOn() == 1);
}

void SetNextButtonState(const CardCollection& controls)
{
    const std::string& card = globals().CurrentCardName;
    QWidget* next = controls.widgetNamed(QStringLiteral("Command4"));
    if (GetNextCardName(card).empty()) {
        next->setEnabled(false);
        return;
    }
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
    WindowEditor(cards::EditorWindow& link, CardWindow& w) : cards::CardEditor(link), w_(w) {}
    std::int32_t validateActiveTextBox() override { return w_.entries().ValidateActiveTextBox(); }

private:
    CardWindow& w_;
};

}  // namespace

// What the record logic sees of the window.
class CardWindow::EditorLink : public cards::EditorWindow {
public:
    explicit EditorLink(CardWindow& w) : w_(w) {}
    std::int32_t controlCount() const override { return w_.controls_.controlCount(); }
    cards::EditorControl* control(std::int32_t index) override { return w_.controls_.control(index); }
    cards::EditorControl* find(std::string_view name, std::int32_t element) override
    {
        return w_.controls_.find(name, element);
    }
    std::string cardName() const override
    {
        return w_.window_ ? ui::toCp1252(w_.window_->property("Tag").toString()) : std::string();
    }
    std::int32_t gridCols(std::int32_t element) override { return w_.layout_->gridCols(element); }
    std::string gridText(std::int32_t element, std::int32_t row, std::int32_t col) override
    {
        return w_.layout_->gridText(element, row, col);
    }
    void setGridCellText(std::int32_t element, std::int32_t row, std::int32_t col, std::string_view text) override
    {
        w_.layout_->setGridCellText(element, row, col, text);
    }
    void syncGridRow(std::int32_t element) override { w_.layout_->selectGridRow(element, appState().GridTopRow); }
    bool createEnabled() const override { return w_.menus_->createEnabled(); }
    void enableStackAdd() override { w_.menus_->enableStackAdd(); }
    void setBusy(bool busy) override
    {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    void openCardAtRecord(std::string_view card, std::int32_t record) override { w_.openCardAtRecord(card, record); }
    void openGridRow(std::int32_t element) override { w_.listPage_->gridDblClick(element); }

private:
    CardWindow& w_;
};

CardWindow::CardWindow(int instance)
    : TemplateWindow(QStringLiteral("Template%1").arg(instance)), no_(instance),
      link_(std::make_unique<EditorLink>(*this)), editor_(std::make_unique<WindowEditor>(*link_, *this)),
      layout_(std::make_unique<CardLayout>(controls_))
{
    // A function key put aside while an entry had the focus runs once it is left.
    entryLeft_ = [this] {
        if (editor_->PendingShortcutKey == 0)
            return;
        const int key = editor_->PendingShortcutKey;
        editor_->PendingShortcutKey = 0;
        ShortCutKeyDown(QApplication::focusWidget(), key, false);
    };
    listPage_ = std::make_unique<CardListPage>(controls_, *layout_, *editor_, *link_, entryLeft_);
    entries_ = std::make_unique<CardEntries>(controls_, *layout_, *editor_, *link_, entryLeft_);
    menus_ = std::make_unique<CardMenus>(controls_, *layout_, *listPage_, *editor_, *link_);
    registerPrintSource(*this);
}

CardWindow::~CardWindow()
{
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
    parked_ = nullptr;
    if (w) {
        const QObjectList old = w->children();  // copied: each one leaves the list
        for (QObject* o : old) {
            if (o->isWidgetType())
                static_cast<QWidget*>(o)->setParent(nullptr);
            else
                o->setParent(nullptr);
        }
        for (const QByteArray& name : w->dynamicPropertyNames())
            w->setProperty(name.constData(), QVariant());
        w->setWindowTitle(QString());
        w->setWindowModality(Qt::NonModal);
        w->setWindowState(Qt::WindowNoState);
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w->setGeometry(freshGeometry_);
    } else {
        w = new QWidget;
        freshGeometry_ = w->geometry();
    }
    window_ = w;
    w->setObjectName(no_ == 1 ? QStringLiteral("Template1") : QStringLiteral("Template2"));
    w->installEventFilter(this);
    menuBar_ = new QMenuBar(w);
    client_ = new QWidget(w);
    client_->setObjectName(QStringLiteral("client"));
    client_->installEventFilter(this);
    w->setFont(layout_->resetCardFont());

    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), client_);
        b->setObjectName(QString::fromLatin1(name));
        ui::twips::setTwipsRect(b, 0, 0, 975, 375);
        controls_.add(b->objectName(), -1, b);
        return b;
    };
    QPushButton* apply = button("Command1", "Apply");
    apply->setFocusPolicy(Qt::NoFocus);  // designed without a tab stop
    QPushButton* home = button("Command2", "Home");
    home->setVisible(false);  // never shown
    QPushButton* prev = button("Command3", "<<");
    QPushButton* next = button("Command4", ">>");
    QPushButton* cre = button("CreCommand", "Create");
    cre->setVisible(false);
    QPushButton* del = button("DelCommacd", "Delete");
    del->setVisible(false);
    connect(apply, &QPushButton::clicked, this, [this] { applyClick(); });
    connect(home, &QPushButton::clicked, this, [this] { editor_->HomeClick(appState().CardReady); });
    connect(prev, &QPushButton::clicked, this, [this] { editor_->PrevClick(); });
    connect(next, &QPushButton::clicked, this, [this] { nextClick(); });
    connect(cre, &QPushButton::clicked, this, [this] { creCommandClick(); });

    auto* items = new ui::VbCombo(client_, 2);
    items->setObjectName(QStringLiteral("ItemCombo"));
    items->setVisible(false);
    controls_.add(items->objectName(), -1, items);

    auto hidden = [](QWidget* t) {
        t->setVisible(false);
        return t;
    };
    auto combo = [&](const char* name, int style) {
        auto* c = new ui::VbCombo(client_, style);
        hidden(c);
        auto a = std::make_unique<ui::ControlArray<ui::VbCombo>>(QString::fromLatin1(name), c);
        controls_.add(a->name(), 0, c);
        return a;
    };
    layout_->DDCombo = combo("DDCombo", 0);
    layout_->SCombo = combo("SCombo", 1);
    layout_->DLCombo = combo("DLCombo", 2);
    auto text = [&](const char* name) {
        auto* t = new ui::VbTextBox(client_);
        hidden(t);
        auto a = std::make_unique<ui::ControlArray<ui::VbTextBox>>(QString::fromLatin1(name), t);
        controls_.add(a->name(), 0, t);
        return a;
    };
    layout_->Text1 = text("Text1");
    layout_->Text2 = text("Text2");
    layout_->Text2->at(0)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout_->Text3 = text("Text3");
    layout_->Text3->at(0)->setEnabled(false);
    auto* spin = new ui::SpinBuddy(client_);
    hidden(spin);
    ui::twips::setTwipsRect(spin, 0, 0, 255, 345);
    layout_->Spin1 = std::make_unique<ui::ControlArray<ui::SpinBuddy>>(QStringLiteral("Spin1"), spin);
    controls_.add(QStringLiteral("Spin1"), 0, spin);
    auto* label = new ui::VbLabel(client_);
    hidden(label);
    label->setAutoSize(true);
    layout_->Label1 = std::make_unique<ui::ControlArray<ui::VbLabel>>(QStringLiteral("Label1"), label);
    controls_.add(QStringLiteral("Label1"), 0, label);
    auto* machine = new ui::VbLabel(client_);
    machine->setObjectName(QStringLiteral("MachineLabel"));
    hidden(machine);
    controls_.add(machine->objectName(), -1, machine);
    auto* line = new ui::VbLine(client_);
    hidden(line);
    layout_->Line1 = std::make_unique<ui::ControlArray<ui::VbLine>>(QStringLiteral("Line1"), line);
    controls_.add(QStringLiteral("Line1"), 0, line);
    auto* grid = new ui::FlexGrid(client_);
    hidden(grid);
    ui::twips::setTwipsRect(grid, 0, 0, 1215, 1215);
    layout_->Grid1 = std::make_unique<ui::ControlArray<ui::FlexGrid>>(QStringLiteral("Grid1"), grid);
    controls_.add(QStringLiteral("Grid1"), 0, grid);
    for (const char* single : {"txtForEdit", "CodeInputText", "RecCodeInputText"}) {
        auto* t = new ui::VbTextBox(client_);
        t->setObjectName(QString::fromLatin1(single));
        hidden(t);
        controls_.add(t->objectName(), -1, t);
        if (t->objectName() != QStringLiteral("txtForEdit"))
            listPage_->wireCodeBox(t, t->objectName() == QStringLiteral("CodeInputText"));
    }
    auto pageButtons = [&](const char* name) {
        auto* b0 = new QPushButton(client_);
        hidden(b0);
        auto a = std::make_unique<ui::ControlArray<QPushButton>>(QString::fromLatin1(name), b0);
        controls_.add(a->name(), 0, b0);
        QPushButton* b1 = a->load(1);
        controls_.add(a->name(), 1, b1);
        return a;
    };
    listPage_->PLUPageButtom = pageButtons("PLUPageButtom");
    listPage_->RecPageButtom = pageButtons("RecPageButtom");
    for (int i : {0, 1}) {
        connect(listPage_->PLUPageButtom->at(i), &QPushButton::clicked, this,
                [this, i] { listPage_->pageButtonClick(true, i); });
        connect(listPage_->RecPageButtom->at(i), &QPushButton::clicked, this,
                [this, i] { listPage_->pageButtonClick(false, i); });
    }
    auto* cmd0 = new QPushButton(client_);
    hidden(cmd0);
    layout_->Command0 = std::make_unique<ui::ControlArray<QPushButton>>(QStringLiteral("Command0"), cmd0);
    controls_.add(QStringLiteral("Command0"), 0, cmd0);
    auto* panel = new QFrame(client_);
    panel->setObjectName(QStringLiteral("Panel3D1"));
    hidden(panel);
    controls_.add(panel->objectName(), -1, panel);

    // The menus, in the order of the bar, each entry named as designed.
    menus_->build(menuBar_);
    controls_.markDesigned();

    preview_.keyDown = [this](int& key, int shift) {
        if (key >= 112 && key <= 127 && shift == 0)
            ShortCutKeyDown(QApplication::focusWidget(), key, true);
        if (key == 13)
            editor_->SpinTextEditing = false;
    };
    ui::installKeyPreview(w, &preview_);
    return w;
}

void CardWindow::setCreCommandTag(const std::string& tag)
{
    ensureLoaded();
    if (auto* b = controls_.widgetNamed(QStringLiteral("CreCommand")))
        b->setProperty("Tag", ui::fromCp1252(tag));
}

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
    editor_->SelectorIndex = 0;
    editor_->SelectorClickArmed = true;
    editor_->KeyComboIndex = -1;
    editor_->GridChanged = false;
    s.FirstActivation = 1;
    Forms& f = forms();
    if (s.Template1Loaded == 1 && s.Template2Loaded == 1) {
        auto* cre = controls_.widgetNamed(QStringLiteral("CreCommand"));
        if (cre->property("Tag").toString().isEmpty())
            return;  // the reload of an unloaded instance: the trigger follows
        creCommandClick();
    } else if (s.Template1Loaded == 1) {
        OpenCard();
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
    auto* cre = controls_.widgetNamed(QStringLiteral("CreCommand"));
    cre->setVisible(false);
    const QString tag = cre->property("Tag").toString();
    cre->setProperty("Tag", QString());
    if (tag.isEmpty())
        return;
    auto& s = appState();
    Forms& f = forms();
    auto* t1 = static_cast<CardWindow*>(f.Template1.get());
    auto* t2 = static_cast<CardWindow*>(f.Template2.get());
    if (s.TemplateToggle == 1 && s.Template2Loaded == 1 && t2) {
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
    if (w != window_ || parked_) {
        w->deleteLater();
        return;
    }
    // Everything in the frame goes as it would with the frame; the key
    // preview stops at once, so that it never sees a key of the next load.
    w->removeEventFilter(this);
    const QObjectList contents = w->children();
    for (QObject* o : contents) {
        if (o->objectName() == QStringLiteral("kvKeyPreview"))
            qApp->removeEventFilter(o);
        o->deleteLater();
    }
    parked_ = w;
}

bool CardWindow::onQueryUnload(int mode)
{
    // The quit's save question speaks of the data open in the cards: an edit
    // not yet applied is stored or knowingly dropped first, as Prev does.
    if (mode == ui::FormHost::CloseBox && appState().CardReady == 1 && !editor_->SettleChanges(3))
        return false;
    return CardWindowQueryUnload(mode);
}

void CardWindow::onUnload() { EndApplication(); }

void CardWindow::onActivate()
{
    auto& s = appState();
    const std::string& card = globals().CurrentCardName;
    static const std::vector<std::string> itemCards = {"Department Item", "PLU Item", "Clerk",
                                                       "Function Item",   "Cashier",  "Message_Text"};
    static const std::vector<std::string> listCards = {"PLU List", "Department List", "D_JAN List", "R_PLU List",
                                                       "Stack_Report List"};
    if (std::find(itemCards.begin(), itemCards.end(), card) != itemCards.end()) {
        if (activeControlRef().index == 4 && window_)
            if (QWidget* f = QApplication::focusWidget())
                f->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    } else if (std::find(listCards.begin(), listCards.end(), card) != listCards.end()) {
        if (auto* g = layout_->Grid1->at(editor_->CodePageRow); g && editor_->CodePageRow > 0) {
            g->setCol(1);
            g->setRow(s.GridTopRow);
            g->setFocus();
        }
    }
    if (s.PrintRunActive == 1 && s.PrintRunCardActive != 1 && s.CardReady == 1)
        RunPrintStep(*this);
}

bool CardWindow::eventFilter(QObject* o, QEvent* e)
{
    if (o == client_ && e->type() == QEvent::MouseButtonPress) {
        // The window's background sends the focus to Home, which is never
        // shown: nothing changes.
        if (auto* home = controls_.widgetNamed(QStringLiteral("Command2")); home && home->isVisible())
            home->setFocus();
    }
    return TemplateWindow::eventFilter(o, e);
}

// ----------------------------------------------------------------- opening

void CardWindow::OpenCard()
{
    auto& s = appState();
    auto& c = cardData();
    ensureLoaded();
    s.CardReady = 0;
    window_->setProperty("Tag", ui::fromCp1252(globals().CurrentCardName));
    const auto r = cards::OpenCardData(s.PrintRunActive == 1);
    if (r.outcome == cards::OpenCardResult::Failed) {
        cards::ToggleTemplate();
        s.CardReady = 1;
        return;
    }
    auto* dl0 = layout_->DLCombo->at(0);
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
    if (s.StackAddPending)
        controls_.menuEntry(QStringLiteral("menuEditStackAdd"))->trigger();
    if (s.CodeEntryActive) {
        controls_.menuEntry(QStringLiteral("menuEditCreate"))->trigger();
        s.CodeEntryActive = false;
    }
    dl0->setVisible(false);
}

void CardWindow::buildCardLayout()
{
    auto& c = cardData();
    auto& g = globals();
    auto& s = appState();
    cards::SetStackMenuState();
    SetApplyButtonState(controls_);
    SetNextButtonState(controls_);
    menus_->SetCreateDeleteMenus();
    menus_->SetOptionMenuVisibility();
    GetFontMetrics(*layout_);
    cards::CardLayoutInput in;
    in.designedControls = controls_.designedCount();
    in.cardFontSize = g.CardFontSize;
    in.cardBold = g.CardFontBold;
    in.cardItalic = g.CardFontItalic;
    in.recordCount = GetRecordCount();
    in.fileCode = c.CurrentFileCode;
    in.controlFieldAvailable = [](std::string_view tag) { return IsControlFieldAvailable(tag); };
    in.gridDefinition = [&](std::int32_t col, std::int32_t row) {
        auto hit =
            findNumbered(DefSet::DispPgm, g.CurrentCardName, "Grid" + std::to_string(col) + "-" + std::to_string(row));
        return hit ? hit->value : std::string("NULL");
    };
    const auto grid0 = ui::twips::twipsRect(layout_->Grid1->at(0));
    in.gridTemplateWidth = grid0.width;
    in.gridTemplateHeight = grid0.height;
    auto plan = layout_->plan(c.DisplayItems, c.LayoutMax1, c.LayoutMax2, in);
    s.FirstListComboIndex = plan.firstListCombo;
    editor_->CodePageRow = plan.codePageRow;
    auto* items = qobject_cast<ui::VbCombo*>(controls_.widgetNamed(QStringLiteral("ItemCombo")));
    if (plan.firstCombo != -1) {
        CardLayout::setTag(items, ui::fromCp1252(plan.itemComboTag));
        items->clearList();
        ItemComboList list(items);
        RebuildCardItems(list);
    }
    const int tpp = ui::twips::twipsPerPixel();
    limits_ = cards::MeasureButtonArea(
        plan, c.DisplayItems, tpp,
        static_cast<std::int32_t>(ui::twips::twipsRect(controls_.widgetNamed(QStringLiteral("Command1"))).width));
    auto buttons = cards::PlaceCardButtons(plan, c.DisplayItems, limits_);
    CardLayout::Wiring wiring;
    wiring.spin = [this](ui::SpinBuddy* spin) { entries_->wireSpin(spin); };
    wiring.entry = [this](QWidget* w) {
        if (auto* t = qobject_cast<ui::VbTextBox*>(w)) {
            entries_->wireTextBox(t);  // its leave runs the pending key after the check
        } else if (auto* combo = qobject_cast<ui::VbCombo*>(w)) {
            entries_->wireCombo(combo);
        } else if (auto* grid = qobject_cast<ui::FlexGrid*>(w)) {
            connect(grid, &ui::FlexGrid::lostFocus, this, [this] { entryLeft_(); });
            listPage_->wireGrid(grid);
        }
    };
    layout_->materialise(plan, wiring);
    if (plan.codePageRow != -1) {
        auto* grid = layout_->Grid1->at(plan.codePageRow);
        GridAdaptor a(grid);
        SetGridColumns(a);
        grid->setHighLight(0);
    }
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
    const int menuH = menuBar_->sizeHint().height();
    // The card's own area has its size whatever the frame: before a first
    // show the frame is not known, and the outer size would give the first
    // opening a larger window than every later one.
    ui::twips::setTwipsRect(window_, 0, 0, buttons.windowWidth, buttons.windowHeight);
    window_->resize(ui::twips::toPixels(buttons.windowWidth), ui::twips::toPixels(buttons.windowHeight));
    // The card is laid out for this size: a fixed frame, so the window
    // manager adds no resize handle along the bottom edge.
    window_->setFixedSize(window_->size());
    ui::CenterForm(*window_);
    menuBar_->setGeometry(0, 0, window_->width(), menuH);
    client_->setGeometry(0, menuH, window_->width(), std::max(0, window_->height() - menuH));
    if (c.RecordsLoaded != 1)
        editor_->ShowRecordData();
    listPage_->setupListCard();
}

void CardWindow::applyClick() { editor_->ApplyClick(); }

void CardWindow::nextClick() { editor_->NextClick(); }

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

void CardWindow::openCardAtRecord(std::string_view card, std::int32_t record)
{
    link_->setBusy(true);
    cardData().CurrentRecordIndex = record;
    ReloadTemplates(card);
    link_->setBusy(false);
}

}  // namespace cards
