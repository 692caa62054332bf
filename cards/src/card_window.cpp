/*
 * Runs a card window that is itself the control registry, the layout target, the font source and
 * the record logic's view of the screen. createWidget registers the designed controls and menus in
 * entries_; OpenCard reads the current card, and buildCardLayout plans it and has materialise
 * append its controls after them. UnloadCardControls cuts the registry back to the designed part
 * before the next card. The record logic addresses controls by number or by name and gets
 * short-lived adaptors for them. Two instances take turns under the shared toggle and loaded
 * flags.
 */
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

namespace kavora {

void registerPrintSource(CardWindow& w);  // card_printable.cpp

namespace {

const QString kTag = QStringLiteral("Tag");

// Text inside the record logic is Windows-1252 bytes, while Qt holds Unicode; q and s8 are the two
// directions. Despite its name s8 does not give UTF-8.
QString q(std::string_view s) { return ui::fromCp1252(s); }

std::string s8(const QString& s) { return ui::toCp1252(s); }

// The list the card items are filled into.
struct ItemComboList : CardListBox {
    // Holds the combo without owning it; it lives for one RebuildCardItems call.
    explicit ItemComboList(ui::VbCombo* c) : combo(c) {}
    void addItem(std::string_view text) override { combo->addItemCp1252(text); }
    std::int32_t style() const override { return combo->style(); }
    void setText(std::string_view text) override { combo->setText(q(text)); }
    ui::VbCombo* combo;
};

// The view of a grid that SetGridColumns works on. The grid must already be loaded and stays the
// property of its parent widget.
struct GridAdaptor : GridColumns {
    explicit GridAdaptor(ui::FlexGrid* g) : grid(g) {}
    std::int32_t cols() const override { return grid->cols(); }
    std::int32_t colWidth(std::int32_t c) const override { return grid->colWidth(c); }
    void setRow(std::int32_t r) override { grid->setRow(r); }
    ui::FlexGrid* grid;
};

}  // namespace

// ----------------------------------------------------------------- adaptors

class CardWindow::Control : public cards::EditorControl {
public:
    // One registry entry as the record logic sees it. The name and the element are copies, the
    // object is only watched: once it is deleted the casts below give null, and the calls return
    // empty values or do nothing.
    Control(QString name, int element, QObject* o) : name_(std::move(name)), element_(element), o_(o) {}
    std::string name() const override { return s8(name_); }
    std::int32_t element() const override { return element_; }
    std::string tag() const override { return o_ ? s8(o_->property("Tag").toString()) : std::string(); }
    std::string text() const override
    {
        // The types are tried in turn. An entry of another type, such as a menu action, a grid or
        // a line, has empty text.
        if (auto* t = qobject_cast<ui::VbTextBox*>(o_))
            return t->textCp1252();
        if (auto* c = qobject_cast<ui::VbCombo*>(o_))
            return s8(c->text());
        if (auto* l = qobject_cast<ui::VbLabel*>(o_))
            return l->captionCp1252();
        if (auto* b = qobject_cast<QPushButton*>(o_))
            return s8(b->text());
        return {};
    }
    void setText(std::string_view text) override
    {
        // Covers the same four types as text(); for other objects the call is ignored.
        if (auto* t = qobject_cast<ui::VbTextBox*>(o_))
            t->setTextCp1252(text);
        else if (auto* c = qobject_cast<ui::VbCombo*>(o_))
            c->setText(q(text));
        else if (auto* l = qobject_cast<ui::VbLabel*>(o_))
            l->setCaptionCp1252(text);
        else if (auto* b = qobject_cast<QPushButton*>(o_))
            b->setText(q(text));
    }
    bool isCombo() const override { return combo() != nullptr; }
    // 0 is also the style of a real combo, DDCombo for one, so isCombo has to be asked first.
    std::int32_t style() const override { return combo() ? combo()->style() : 0; }
    void clearList() override
    {
        if (auto* c = combo())
            c->clearList();
    }
    void addItem(std::string_view text, std::int32_t index) override
    {
        if (auto* c = combo())
            c->addItemCp1252(text, index);
    }
    void removeItem(std::int32_t index) override
    {
        if (auto* c = combo())
            c->removeItemAt(index);
    }
    std::int32_t listCount() const override { return combo() ? combo()->listCount() : 0; }
    std::string itemText(std::int32_t index) const override { return combo() ? s8(combo()->list(index)) : ""; }
    // -1 stands both for no selection and for a control that has no list.
    std::int32_t listIndex() const override { return combo() ? combo()->listIndex() : -1; }
    void setListIndex(std::int32_t index) override
    {
        if (auto* c = combo())
            c->setListIndex(index);
    }
    bool isTextBox() const override { return qobject_cast<ui::VbTextBox*>(o_) != nullptr; }
    void setMaxLength(std::int32_t n) override
    {
        if (auto* t = qobject_cast<ui::VbTextBox*>(o_))
            t->setVbMaxLength(n);
    }

private:
    ui::VbCombo* combo() const { return qobject_cast<ui::VbCombo*>(o_); }
    QString name_;
    int element_;
    // A QPointer turns null when its object is deleted, so an adaptor kept past its control does
    // not reach freed memory.
    QPointer<QObject> o_;
};

class CardWindow::Metrics : public cards::LayoutMetrics {
public:
    // Answers the layout's questions about sizes. Text is measured in pixels and multiplied by the
    // twips per pixel, since the plan counts in twips; the methods with Pixels in their name
    // return plain pixels.
    explicit Metrics(CardWindow& w) : w_(w) {}
    QFont font(double points, bool bold, bool italic)
    {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(points);
        f.setBold(bold);
        f.setItalic(italic);
        return f;
    }
    double labelWidth(std::string_view text, double points, bool bold, bool italic) override
    {
        // Text is drawn at fractional advances, up to half a pixel past the
        // whole-pixel measure: the room keeps a label from wrapping and sets
        // it off from the control beside it.
        constexpr int kRoom = 2;
        // A text 40 pixels wide at 15 twips to the pixel gives (40 + 2) * 15 = 630 twips.
        return double(ui::twips::textWidthPixels(font(points, bold, italic), q(text)) + kRoom) *
               ui::twips::twipsPerPixel();
    }
    double labelHeight(double points, bool bold, bool italic) override
    {
        return double(ui::twips::textMetrics(font(points, bold, italic)).height) * ui::twips::twipsPerPixel();
    }
    double comboHeight(double points, bool bold, bool italic) override
    {
        return double(ui::twips::comboHeightPixels(font(points, bold, italic))) * ui::twips::twipsPerPixel();
    }
    double spinWidth() override
    {
        // The designed spin, element 0, is the measure for the others; 255 twips is the width it
        // is designed with.
        auto* s = w_.Spin1->at(0);
        return s ? ui::twips::twipsRect(s).width : 255;
    }
    std::int32_t scrollBarPixels() override { return ui::twips::scrollBarExtentPixels(); }
    std::int32_t twipsPerPixel() override { return ui::twips::twipsPerPixel(); }
    std::int32_t headerPixels(std::string_view text) override
    {
        // Headers are measured in the window's current card font, while the label and combo
        // methods use the font passed to them.
        return ui::twips::textWidthPixels(w_.cardFont_, q(text));
    }
    std::int32_t listWidthChars(std::string_view name, std::string_view kind, std::int32_t start) override
    {
        return w_.listWidthChars(name, kind, start);
    }

private:
    CardWindow& w_;
};

// ----------------------------------------------------------------- the window

namespace {
// The record logic with the window's check of the focused entry.
class WindowEditor : public cards::CardEditor {
public:
    // Made in the CardWindow initialiser list, when the window is not complete yet; the check of
    // the focused entry may be asked for only after that.
    explicit WindowEditor(CardWindow& w) : cards::CardEditor(w), w_(w) {}
    std::int32_t validateActiveTextBox() override { return w_.ValidateActiveTextBox(); }

private:
    CardWindow& w_;
};
}  // namespace

CardWindow::CardWindow(int instance)
    : TemplateWindow(QStringLiteral("Template%1").arg(instance)), no_(instance),
      editor_(std::make_unique<WindowEditor>(*this))
{
    registerPrintSource(*this);
}

CardWindow::~CardWindow()
{
    // The released frame is held by both pointers, so it is deleted through one of them only. When
    // they differ, parked_ is null or a frame of its own.
    if (parked_ != window_)
        delete parked_.data();
    delete window_.data();
}

// The place in entries_ is the control number the record logic uses, so the order of the calls
// matters. Single controls and menu entries use element -1, array members their index. The objects
// belong to their Qt parents, not to the registry.
void CardWindow::addEntry(const QString& name, int element, QObject* object)
{
    entries_.push_back(Entry{name, element, object});
}

QWidget* CardWindow::createWidget()
{
    // A reload builds the window's contents afresh: nothing of the old ones is kept.
    entries_.clear();
    // Pointers handed out by control() end here. The menu and action maps are emptied too, as they
    // point into the contents of the earlier load.
    adaptors_.clear();
    menus_.clear();
    actions_.clear();
    // The top-level frame of an earlier load is used again (a new native
    // window and back buffer per card switch cost more than the whole card),
    // emptied and reset to what a new one would be.
    QWidget* w = parked_.data();
    // Taken out at once, because releaseWidget parks a frame only when none is parked.
    parked_ = nullptr;
    if (w) {
        // These children are already due for deleteLater but may still exist. They are detached so
        // that the emptied frame does not show them again, and are deleted when the event loop
        // gets to them.
        const QObjectList old = w->children();  // copied: each one leaves the list
        for (QObject* o : old) {
            if (o->isWidgetType())
                static_cast<QWidget*>(o)->setParent(nullptr);
            else
                o->setParent(nullptr);
        }
        // An invalid QVariant removes the property; the Tag of the last card goes this way.
        for (const QByteArray& name : w->dynamicPropertyNames())
            w->setProperty(name.constData(), QVariant());
        w->setWindowTitle(QString());
        w->setWindowModality(Qt::NonModal);
        w->setWindowState(Qt::WindowNoState);
        // The frame was fixed to the size of its last card, with minimum equal to maximum. Without
        // opening both limits the geometry below would be clamped to that size.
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
    // The starting font. GetFontMetrics can change it afterwards through the setFont calls at the
    // end, and the frame passes it on to children that have no font of their own.
    cardFont_ = QFont(QStringLiteral("Arial"));
    cardFont_.setPointSize(8);
    cardFont_.setBold(true);
    w->setFont(cardFont_);

    // Makes a single button in the common size, 975 by 375 twips or 65 by 25 pixels at 15 twips to
    // the pixel, and registers it at once, so the order of these calls is the order of the control
    // numbers.
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), client_);
        b->setObjectName(QString::fromLatin1(name));
        ui::twips::setTwipsRect(b, 0, 0, 975, 375);
        addEntry(b->objectName(), -1, b);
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
    // The connections belong to buttons made in this load and vanish with them, so a reload does
    // not connect a handler twice.
    connect(apply, &QPushButton::clicked, this, [this] { applyClick(); });
    connect(home, &QPushButton::clicked, this, [this] { homeClick(); });
    connect(prev, &QPushButton::clicked, this, [this] { prevClick(); });
    connect(next, &QPushButton::clicked, this, [this] { nextClick(); });
    connect(cre, &QPushButton::clicked, this, [this] { creCommandClick(); });

    // Style 2 is the list without an edit field, as for DLCombo below; 0 is the drop-down with an
    // edit field and 1 the simple combo.
    auto* items = new ui::VbCombo(client_, 2);
    items->setObjectName(QStringLiteral("ItemCombo"));
    items->setVisible(false);
    addEntry(items->objectName(), -1, items);

    auto hidden = [](QWidget* t) {
        t->setVisible(false);
        return t;
    };
    // The hidden element 0 is registered as a designed control. The elements that a card needs are
    // loaded from the array later, in materialise.
    auto combo = [&](const char* name, int style) {
        auto* c = new ui::VbCombo(client_, style);
        hidden(c);
        auto a = std::make_unique<ui::ControlArray<ui::VbCombo>>(QString::fromLatin1(name), c);
        addEntry(a->name(), 0, c);
        return a;
    };
    DDCombo = combo("DDCombo", 0);
    SCombo = combo("SCombo", 1);
    DLCombo = combo("DLCombo", 2);
    auto text = [&](const char* name) {
        auto* t = new ui::VbTextBox(client_);
        hidden(t);
        auto a = std::make_unique<ui::ControlArray<ui::VbTextBox>>(QString::fromLatin1(name), t);
        addEntry(a->name(), 0, t);
        return a;
    };
    Text1 = text("Text1");
    Text2 = text("Text2");
    Text2->at(0)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text3 = text("Text3");
    // Disabled on element 0; materialise sets the enabled state of the loaded elements from the
    // plan.
    Text3->at(0)->setEnabled(false);
    auto* spin = new ui::SpinBuddy(client_);
    hidden(spin);
    ui::twips::setTwipsRect(spin, 0, 0, 255, 345);
    Spin1 = std::make_unique<ui::ControlArray<ui::SpinBuddy>>(QStringLiteral("Spin1"), spin);
    addEntry(QStringLiteral("Spin1"), 0, spin);
    auto* label = new ui::VbLabel(client_);
    hidden(label);
    label->setAutoSize(true);
    Label1 = std::make_unique<ui::ControlArray<ui::VbLabel>>(QStringLiteral("Label1"), label);
    addEntry(QStringLiteral("Label1"), 0, label);
    auto* machine = new ui::VbLabel(client_);
    machine->setObjectName(QStringLiteral("MachineLabel"));
    hidden(machine);
    addEntry(machine->objectName(), -1, machine);
    auto* line = new ui::VbLine(client_);
    hidden(line);
    Line1 = std::make_unique<ui::ControlArray<ui::VbLine>>(QStringLiteral("Line1"), line);
    addEntry(QStringLiteral("Line1"), 0, line);
    auto* grid = new ui::FlexGrid(client_);
    hidden(grid);
    ui::twips::setTwipsRect(grid, 0, 0, 1215, 1215);
    Grid1 = std::make_unique<ui::ControlArray<ui::FlexGrid>>(QStringLiteral("Grid1"), grid);
    addEntry(QStringLiteral("Grid1"), 0, grid);
    for (const char* single : {"txtForEdit", "CodeInputText", "RecCodeInputText"}) {
        auto* t = new ui::VbTextBox(client_);
        t->setObjectName(QString::fromLatin1(single));
        hidden(t);
        addEntry(t->objectName(), -1, t);
        // txtForEdit gets no code wiring; the flag tells CodeInputText (true) from
        // RecCodeInputText (false).
        if (t->objectName() != QStringLiteral("txtForEdit"))
            wireCodeBox(t, t->objectName() == QStringLiteral("CodeInputText"));
    }
    // Loads element 1 at once and registers it next to element 0, ahead of designed_, so that
    // UnloadCardControls leaves both buttons in place.
    auto pageButtons = [&](const char* name) {
        auto* b0 = new QPushButton(client_);
        hidden(b0);
        auto a = std::make_unique<ui::ControlArray<QPushButton>>(QString::fromLatin1(name), b0);
        addEntry(a->name(), 0, b0);
        QPushButton* b1 = a->load(1);
        addEntry(a->name(), 1, b1);
        return a;
    };
    PLUPageButtom = pageButtons("PLUPageButtom");
    RecPageButtom = pageButtons("RecPageButtom");
    for (int i : {0, 1}) {
        connect(PLUPageButtom->at(i), &QPushButton::clicked, this, [this, i] { pageButtonClick(true, i); });
        connect(RecPageButtom->at(i), &QPushButton::clicked, this, [this, i] { pageButtonClick(false, i); });
    }
    auto* cmd0 = new QPushButton(client_);
    hidden(cmd0);
    Command0 = std::make_unique<ui::ControlArray<QPushButton>>(QStringLiteral("Command0"), cmd0);
    addEntry(QStringLiteral("Command0"), 0, cmd0);
    auto* panel = new QFrame(client_);
    panel->setObjectName(QStringLiteral("Panel3D1"));
    hidden(panel);
    addEntry(panel->objectName(), -1, panel);

    // The menus, in the order of the bar, each entry named as designed.
    auto addMenu = [&](const char* name, const char* caption) {
        // The name goes on the menu and on its action, and the registry holds the action. A menu
        // can therefore be shown, hidden or renamed through menuEntry like any of its entries.
        QMenu* m = menuBar_->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        menus_[m->objectName()] = m;
        actions_[m->objectName()] = m->menuAction();
        addEntry(m->objectName(), -1, m->menuAction());
        return m;
    };
    auto addAction = [&](QMenu* m, const char* name, const char* caption) {
        // A caption of "-" makes a separator. Separators get a name as well, so that
        // SetMenuCaptions can hide them together with the entries they set off.
        QAction* a = QString::fromLatin1(caption) == QStringLiteral("-") ? m->addSeparator()
                                                                         : m->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        actions_[a->objectName()] = a;
        addEntry(a->objectName(), -1, a);
        return a;
    };
    QMenu* edit = addMenu("menuEditItem", "&Edit");
    addAction(edit, "menuEditCut", "Cu&t");
    addAction(edit, "menuEditCopy", "&Copy");
    addAction(edit, "menuEditPast", "&Paste");
    addAction(edit, "S7", "-");
    addAction(edit, "menuEditCreate", "C&reate");
    addAction(edit, "menuEditDelete", "&Delete");
    addAction(edit, "S3", "-");
    addAction(edit, "menuEditStackAdd", "Add Stack");
    addAction(edit, "menuEditStackDelete", "Delete Stack");
    addAction(edit, "S5", "-");
    addAction(edit, "menuEditCharacter", "Character Pad...")->setEnabled(false);
    QMenu* option = addMenu("menuOptionItem", "&Option");
    connect(addAction(option, "menuOptionSettings", "&Settings..."), &QAction::triggered, this,
            [this] { optionSettings(); });
    connect(addAction(option, "menuOptionPLUText", "&Plu Text Size..."), &QAction::triggered, this,
            [this] { optionPluText(); });
    // Hidden and disabled, but still registered, so it takes a control number like the other
    // entries.
    QAction* fonts = addAction(option, "menuOptionFonts", "&Fonts...");
    fonts->setVisible(false);
    fonts->setEnabled(false);
    QMenu* help = addMenu("menuHelpItem", "&Help");
    connect(addAction(help, "menuHelpContents", "&Contents"), &QAction::triggered, this, [this] { helpContents(); });
    addAction(help, "menuHelpSearch", "&Search For Help On");
    addAction(help, "S4", "-");
    connect(addAction(help, "menuHelpAbout", "&About ECR/Kavora"), &QAction::triggered, this, [] { ShowAboutForm(); });
    // Opening Help or Option checks the focused entry; the menu opens all the same.
    connect(option, &QMenu::aboutToShow, this, [this] { editor_->validateActiveTextBox(); });
    connect(help, &QMenu::aboutToShow, this, [this] { editor_->validateActiveTextBox(); });
    wireEditMenu(edit);
    // The border between what stays and what a card adds: entries below this index are designed
    // controls and menus, those from it on are removed by UnloadCardControls. It must be taken
    // after the last designed entry.
    designed_ = static_cast<int>(entries_.size());

    // Function keys without a shift state go to ShortCutKeyDown with the focus check on; key 13
    // ends the spin editing state with or without a shift state.
    preview_.keyDown = [this](int& key, int shift) {
        if (key >= 112 && key <= 127 && shift == 0)
            ShortCutKeyDown(QApplication::focusWidget(), key, true);
        if (key == 13)
            editor_->SpinTextEditing = false;
    };
    ui::installKeyPreview(w, &preview_);
    return w;
}

// Null for an index outside the registry, and also for a menu entry, since an action is not a
// widget.
QWidget* CardWindow::widgetAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return nullptr;
    return qobject_cast<QWidget*>(entries_[static_cast<std::size_t>(index)].object);
}

// Searches from the front, so of two entries with the same name and element the earlier one is
// found. Both must match: Command1 is registered under -1, the designed Text1 under 0.
QWidget* CardWindow::widgetNamed(const QString& name, int element) const
{
    for (const auto& e : entries_)
        if (e.name == name && e.element == element)
            return qobject_cast<QWidget*>(e.object);
    return nullptr;
}

// Gives null for an unknown name. Many callers below use the result unchecked, so their names must
// match those given in createWidget letter for letter.
QAction* CardWindow::menuEntry(const QString& name) const
{
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* CardWindow::menu(const QString& name) const
{
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

ui::ControlRef CardWindow::activeControlRef() const
{
    QWidget* f = QApplication::focusWidget();
    return f ? ui::controlOf(f) : ui::ControlRef{};
}

// The load comes first because it creates the button. With both instances marked as loaded, onLoad
// then sees an empty tag and returns, and the press that follows opens the card.
void CardWindow::setCreCommandTag(const std::string& tag)
{
    ensureLoaded();
    if (auto* b = widgetNamed(QStringLiteral("CreCommand")))
        b->setProperty("Tag", q(tag));
}

// Calls the handler itself instead of clicking the button. It does not load the window, so without
// a button nothing happens.
void CardWindow::pressCreCommand()
{
    if (auto* b = qobject_cast<QPushButton*>(widgetNamed(QStringLiteral("CreCommand")))) {
        b->setVisible(true);
        creCommandClick();
    }
}

// ----------------------------------------------------------------- events

void CardWindow::onLoad()
{
    auto& s = appState();
    ui::setCaption(window_, WindowTitleText());
    SetMenuCaptions();
    for (auto [name, key] :
         {std::pair{"Command1", "Apply"}, {"Command4", "Next"}, {"Command3", "Prev"}, {"Command2", "Home"}}) {
        auto* b = qobject_cast<QPushButton*>(widgetNamed(QString::fromLatin1(name)));
        b->setText(q(ButtonCaptionText(key, s8(b->text()))));
    }
    // The editor outlives the controls, so what it remembers of the earlier card's selection and
    // changes is reset by hand.
    editor_->SelectorIndex = 0;
    editor_->SelectorClickArmed = true;
    editor_->KeyComboIndex = -1;
    editor_->GridChanged = false;
    s.FirstActivation = 1;
    Forms& f = forms();
    // Three cases: both flags set is a reload, which opens a card only if CreCommand carries a
    // tag; only the first set makes this window the second instance, which hides the first;
    // otherwise it opens as Template1.
    if (s.Template1Loaded == 1 && s.Template2Loaded == 1) {
        auto* cre = widgetNamed(QStringLiteral("CreCommand"));
        if (cre->property("Tag").toString().isEmpty())
            return;  // the reload of an unloaded instance: the trigger follows
        creCommandClick();
    } else if (s.Template1Loaded == 1) {
        OpenCard();
        // Set only once the card is open; creCommandClick passes over an instance without its
        // loaded flag.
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
    auto* cre = widgetNamed(QStringLiteral("CreCommand"));
    cre->setVisible(false);
    // Read and emptied before the card is opened, so one tag opens one card and a repeated click
    // does nothing.
    const QString tag = cre->property("Tag").toString();
    cre->setProperty("Tag", QString());
    if (tag.isEmpty())
        return;
    auto& s = appState();
    Forms& f = forms();
    auto* t1 = static_cast<CardWindow*>(f.Template1.get());
    auto* t2 = static_cast<CardWindow*>(f.Template2.get());
    // Works on the instance that the toggle names, not necessarily on this one: 1 is Template2, 0
    // is Template1. For 1, the second window is cleared, filled and shown and the first hidden. If
    // the flag or the window is missing, nothing is opened.
    if (s.TemplateToggle == 1 && s.Template2Loaded == 1 && t2) {
        t2->UnloadCardControls();
        t2->OpenCard();
        if (t1)
            t1->hide();
        t2->show();
    } else if (s.TemplateToggle == 0 && s.Template1Loaded == 1 && t1) {
        t1->UnloadCardControls();
        t1->OpenCard();
        if (t2)
            t2->hide();
        t1->show();
    }
}

void CardWindow::releaseWidget(QWidget* w)
{
    // Only the present frame is kept, and one at most; any other widget is deleted when the event
    // loop gets to it.
    if (w != window_ || parked_) {
        w->deleteLater();
        return;
    }
    // Everything in the frame goes as it would with the frame; the key
    // preview stops at once, so that it never sees a key of the next load.
    w->removeEventFilter(this);
    // The children are deleted later and not at once, since the release can be started from a
    // handler of one of them.
    const QObjectList contents = w->children();
    for (QObject* o : contents) {
        if (o->objectName() == QStringLiteral("kvKeyPreview"))
            qApp->removeEventFilter(o);
        o->deleteLater();
    }
    // The frame itself survives with its native window; createWidget empties it fully before it is
    // used again.
    parked_ = w;
}

bool CardWindow::onQueryUnload(int mode) { return CardWindowQueryUnload(mode); }

// Ends the application, not just this window, so going from card to card relies on hide and show.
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
        // On the item cards the focus is moved on by one place when it rests in an element
        // numbered 4.
        if (activeControlRef().index == 4 && window_)
            if (QWidget* f = QApplication::focusWidget())
                f->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    } else if (std::find(listCards.begin(), listCards.end(), card) != listCards.end()) {
        // Element 0 is the hidden design grid and -1 means that the card has no list grid, so only
        // a number above 0 is used.
        if (auto* g = Grid1->at(editor_->CodePageRow); g && editor_->CodePageRow > 0) {
            // The cell is set before the focus arrives, so the grid becomes active on the
            // remembered row.
            g->setCol(1);
            g->setRow(s.GridTopRow);
            g->setFocus();
        }
    }
    // Each activation can carry a print run one step further. It waits while a print card is up or
    // a card is still being opened.
    if (s.PrintRunActive == 1 && s.PrintRunCardActive != 1 && s.CardReady == 1)
        RunPrintStep(*this);
}

bool CardWindow::eventFilter(QObject* o, QEvent* e)
{
    // Text boxes get the first look at their own events; when textBoxEvent returns true the event
    // goes no further.
    if (auto* box = qobject_cast<ui::VbTextBox*>(o); box && textBoxEvent(box, e))
        return true;
    if (o == client_ && e->type() == QEvent::MouseButtonPress) {
        // The window's background sends the focus to Home, which is never
        // shown: nothing changes.
        if (auto* home = widgetNamed(QStringLiteral("Command2")); home && home->isVisible())
            home->setFocus();
    }
    return TemplateWindow::eventFilter(o, e);
}

// ----------------------------------------------------------------- opening

void CardWindow::OpenCard()
{
    // CardReady stays 0 while the card is read and laid out. All three ways out set it back to 1
    // after calling ToggleTemplate, so the toggle advances on a failed or skipped card too.
    auto& s = appState();
    auto& c = cardData();
    // Makes the frame and the designed controls if the window is not loaded yet; the lines below
    // use them without a check.
    ensureLoaded();
    s.CardReady = 0;
    // cardName() reads this back, so the record logic learns which card the window was opened for.
    window_->setProperty("Tag", q(globals().CurrentCardName));
    const auto r = cards::OpenCardData(s.PrintRunActive == 1);
    if (r.outcome == cards::OpenCardResult::Failed) {
        cards::ToggleTemplate();
        s.CardReady = 1;
        return;
    }
    auto* dl0 = DLCombo->at(0);
    // The skipped card is not laid out. The list combo and the display items are emptied and the
    // item list rebuilt, so that no entries remain from a layout that does not exist.
    if (r.outcome == cards::OpenCardResult::SkippedInPrintRun) {
        dl0->clearList();
        s.FirstListComboIndex = 0;
        ItemComboList items(qobject_cast<ui::VbCombo*>(widgetNamed(QStringLiteral("ItemCombo"))));
        RebuildCardItems(items);
        c.DisplayItemCount = 0;
        c.DisplayItems.clear();
        cards::ToggleTemplate();
        s.CardReady = 1;
        SetNextButtonState();
        return;
    }
    // buildCardLayout sets this button again from IsApplyOn, so the value given here lasts until
    // that call.
    widgetNamed(QStringLiteral("Command1"))->setEnabled(r.applyEnabled);
    buildCardLayout();
    cards::ToggleTemplate();
    s.CardReady = 1;
    // The two requests were left by an earlier step and wait for a finished card. They are carried
    // out through the menu entries and so do what a choice by the user does.
    if (s.StackAddPending)
        menuEntry(QStringLiteral("menuEditStackAdd"))->trigger();
    if (s.CodeEntryActive) {
        menuEntry(QStringLiteral("menuEditCreate"))->trigger();
        // Cleared after the trigger, so that the code behind the entry can still see it.
        s.CodeEntryActive = false;
    }
    dl0->setVisible(false);
}

// Finds how wide a list must be, counted in average characters, by measuring its texts. The result
// is never below start; an unknown field or an unusable character width gives start itself.
std::int32_t CardWindow::listWidthChars(std::string_view name, std::string_view kind, std::int32_t start)
{
    auto& c = cardData();
    std::int32_t best = start;
    const int tpp = ui::twips::twipsPerPixel();
    auto measure = [&](const std::string& text) {
        if (c.CharWidth <= 0)
            return;
        const double px = ui::twips::textWidthPixels(cardFont_, q(text));
        // Converts pixels to characters and adds one for room: 60 pixels at 15 twips are 900
        // twips, and with a CharWidth of 90 that makes 10 + 1 = 11.
        best = std::max(best, roundToInt(px * tpp / c.CharWidth) + 1);
    };
    // The kind "Combo" measures card titles instead of field values, and only those of the group
    // to which the current card belongs.
    if (kind == "Combo") {
        const auto& lists = cardLists();
        const bool group1 = IsSecondGroupCard(globals().CurrentCardName) == 0;
        // The first group starts at SrvCardIndex, the second at CardListCount. The loop also stops
        // at the end of the list, in case the counts reach past it.
        const std::int32_t from = group1 ? lists.SrvCardIndex : lists.CardListCount;
        const std::int32_t n = group1 ? lists.CardGroup1Count : lists.CardGroup2Count;
        for (std::int32_t i = from; i < from + n && i < static_cast<std::int32_t>(lists.CardList.size()); ++i)
            measure(lists.CardList[static_cast<std::size_t>(i)].Title);
        return best;
    }
    const std::int32_t f = FindFieldIndex(name);
    if (f < 0)
        return start;
    const FieldDef& fd = c.FieldTable[static_cast<std::size_t>(f)];
    // Type "B" takes its texts from the option list: FirstOption 5 with OptionTotal 3 measures
    // options 5, 6 and 7. Indexes outside the list are skipped.
    if (fd.TypeCode == "B") {
        for (std::int32_t k = fd.FirstOption; k < fd.FirstOption + fd.OptionTotal; ++k)
            if (k >= 0 && k < static_cast<std::int32_t>(c.OptionList.size()))
                measure(c.OptionList[static_cast<std::size_t>(k)].Caption);
    } else if (!fd.ColumnName.empty() && fd.ColumnName[0] == '[') {
        // For a column name in brackets the texts are the record values themselves. Rows run from
        // 1 to the first "NULL" or to the last row, and are measured as they are displayed.
        const std::int32_t col = cards::GroupColumnOf(f);
        for (std::int32_t r = 1; r <= c.RecordData.lastRow() && c.RecordData.rtrimmed(col, r) != "NULL"; ++r)
            measure(cards::FormatFieldForDisplay(name, r));
    }
    return best;
}

// The tag is kept twice, as the Qt property that the adaptors read and as the member of the
// control classes. Both are written here so that they agree; setting only one would let them drift
// apart. A push button has just the property.
void CardWindow::setTag(QWidget* w, const QString& tag)
{
    w->setProperty("Tag", tag);
    if (auto* t = qobject_cast<ui::VbTextBox*>(w))
        t->tag = tag;
    else if (auto* c = qobject_cast<ui::VbCombo*>(w))
        c->tag = tag;
    else if (auto* l = qobject_cast<ui::VbLabel*>(w))
        l->tag = tag;
    else if (auto* l2 = qobject_cast<ui::VbLine*>(w))
        l2->tag = tag;
    else if (auto* g = qobject_cast<ui::FlexGrid*>(w))
        g->tag = tag;
}

void CardWindow::wireEntryControl(QWidget* w)
{
    // A function key put aside while an entry had the focus runs once it is left.
    if (auto* t = qobject_cast<ui::VbTextBox*>(w))
        wireTextBox(t);  // its leave runs the pending key after the check
    else if (auto* c = qobject_cast<ui::VbCombo*>(w))
        wireCombo(c);
    else if (auto* g = qobject_cast<ui::FlexGrid*>(w)) {
        // A grid has no text to check, so its leave runs the waiting key directly.
        connect(g, &ui::FlexGrid::lostFocus, this, [this] { entryLeft(); });
        wireGrid(g);
    }
}

void CardWindow::entryLeft()
{
    if (editor_->PendingShortcutKey == 0)
        return;
    const int key = editor_->PendingShortcutKey;
    // Emptied before the key is run, as the focus change it causes may lead back here; the key
    // would then be carried out twice.
    editor_->PendingShortcutKey = 0;
    ShortCutKeyDown(QApplication::focusWidget(), key, false);
}

// Turns the plan into widgets. Each planned control is loaded into its array by number, filled,
// given font, tag and place, wired if it is an entry, and registered. An unknown array name or an
// element that cannot be loaded is skipped and gets no control number.
void CardWindow::materialise(const cards::CardLayoutPlan& plan)
{
    // Collected first and linked at the end, because the plan's order need not be the tab order.
    std::vector<std::pair<int, QWidget*>> tabbed;
    for (const auto& p : plan.controls) {
        QWidget* w = nullptr;
        const int n = p.element;
        if (p.array == "Label1") {
            auto* l = Label1->load(n);
            if (!l)
                continue;
            QFont f = l->font();
            f.setPointSizeF(p.fontSize);
            f.setBold(p.bold);
            f.setItalic(p.italic);
            l->setFont(f);
            // Turned off before the caption is set, so that the label keeps the size from the plan
            // and does not shrink to its text.
            l->setAutoSize(false);
            l->setCaptionCp1252(p.text);
            w = l;
        } else if (p.array == "Line1") {
            auto* l = Line1->load(n);
            if (!l)
                continue;
            // A line without a place keeps the points and the width it was loaded with.
            if (p.placed) {
                l->setPoints(p.x1, p.y1, p.x2, p.y2);
                l->setBorderWidth(p.borderWidth);
            }
            w = l;
        } else if (p.array == "DDCombo" || p.array == "SCombo" || p.array == "DLCombo") {
            auto& a = p.array == "DDCombo" ? DDCombo : p.array == "SCombo" ? SCombo : DLCombo;
            auto* c = a->load(n);
            if (!c)
                continue;
            // The list starts empty; its items come later with the record data or the item list.
            c->clearList();
            w = c;
        } else if (p.array == "Text1" || p.array == "Text2" || p.array == "Text3") {
            auto& a = p.array == "Text1" ? Text1 : p.array == "Text2" ? Text2 : Text3;
            auto* t = a->load(n);
            if (!t)
                continue;
            t->setEnabled(p.enabled);
            w = t;
        } else if (p.array == "Spin1") {
            auto* s = Spin1->load(n);
            if (!s)
                continue;
            // Ties the spin to the text box with the same number. It is looked up at this moment,
            // so the plan has to list that Text3 before its Spin1.
            s->setBuddy(Text3->at(n));
            wireSpin(s);
            w = s;
        } else if (p.array == "Command0") {
            auto* b = Command0->load(n);
            if (!b)
                continue;
            b->setText(q(p.text));
            w = b;
        } else if (p.array == "Grid1") {
            auto* g = Grid1->load(n);
            if (!g)
                continue;
            g->setRows(p.gridRows);
            g->setCols(p.gridCols);
            g->setFixedRows(1);
            // A grid without columns gets no fixed column; from one column on, the first is fixed.
            g->setFixedCols(std::min(1, p.gridCols));
            // Widths beyond gridCols are left out. Every width used needs a header at the same
            // index, as the two lists are read in step.
            for (std::size_t c = 0; c < p.colWidths.size() && static_cast<int>(c) < p.gridCols; ++c) {
                g->setColWidth(static_cast<int>(c), p.colWidths[c]);
                // Writes the header into row 0. It finds the grid through the array, which works
                // because the element has just been loaded.
                setGridCellText(n, 0, static_cast<int>(c), p.headers[c]);
            }
            g->setTopRow(1);
            // Scrolls to the first column after the fixed one: three columns give 1, a single
            // column gives 0.
            g->setLeftCol(std::min(1, p.gridCols - 1));
            w = g;
        }
        if (!w)
            continue;
        // Labels got their font above, and lines and spins take none. A size of 0 or less leaves
        // the control with the font it has.
        if (p.array != "Label1" && p.array != "Line1" && p.array != "Spin1" && p.fontSize > 0) {
            QFont f = w->font();
            f.setPointSizeF(p.fontSize);
            f.setBold(p.bold);
            f.setItalic(p.italic);
            w->setFont(f);
        }
        setTag(w, q(p.tag));
        // A line is placed by its points, and a spin is given no rectangle here. A control without
        // a place keeps its left and top but takes the planned size.
        if (p.array != "Line1" && p.array != "Spin1") {
            if (p.placed)
                ui::twips::setTwipsRect(w, p.left, p.top, p.width, p.height);
            else
                ui::twips::setTwipsRect(w, ui::twips::twipsRect(w).left, ui::twips::twipsRect(w).top, p.width,
                                        p.height);
        }
        w->setVisible(p.visible);
        // A negative tab index keeps a control out of the tab chain built below.
        if (p.tabIndex >= 0)
            tabbed.emplace_back(p.tabIndex, w);
        // The arrays whose controls take input and can hold up a function key. Spins were wired
        // above, along with their text box.
        if (p.array == "Text1" || p.array == "Text2" || p.array == "Text3" || p.array == "DDCombo" ||
            p.array == "SCombo" || p.array == "DLCombo" || p.array == "Grid1")
            wireEntryControl(w);
        // Appended behind the designed entries, which is where UnloadCardControls looks for them.
        addEntry(q(p.array), n, w);
    }
    // Equal tab indexes may come out in either order, since std::sort does not keep the original
    // one.
    std::sort(tabbed.begin(), tabbed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    QWidget* prev = nullptr;
    for (auto& [i, w] : tabbed) {
        w->setProperty("TabIndex", i);
        // Qt links tab order in pairs, so each widget is tied to the one before it; the first has
        // none.
        if (prev)
            QWidget::setTabOrder(prev, w);
        prev = w;
    }
}

// Goes from states to plan to widgets: the buttons and menus are set for the card, the font is
// settled, the plan is computed and materialised, then the buttons and the window are sized from
// it. ShowRecordData and setupListCard need the finished controls and so come last.
void CardWindow::buildCardLayout()
{
    auto& c = cardData();
    auto& g = globals();
    auto& s = appState();
    cards::SetStackMenuState();
    SetApplyButtonState();
    SetNextButtonState();
    SetCreateDeleteMenus();
    SetOptionMenuVisibility();
    // Has to come before the plan. It gets the window as its font source, and the measuring of
    // headers and lists then uses the cardFont_ that it leaves behind.
    GetFontMetrics(*this);
    Metrics metrics(*this);
    cards::CardLayoutInput in;
    in.designedControls = designed_;
    in.cardFontSize = g.CardFontSize;
    in.cardBold = g.CardFontBold;
    in.cardItalic = g.CardFontItalic;
    in.recordCount = GetRecordCount();
    in.fileCode = c.CurrentFileCode;
    in.controlFieldAvailable = [](std::string_view tag) { return IsControlFieldAvailable(tag); };
    // Column 2 and row 0 give the key "Grid2-0". Where no such definition exists the text "NULL"
    // is returned, the sign for no value.
    in.gridDefinition = [&](std::int32_t col, std::int32_t row) {
        auto hit =
            findNumbered(DefSet::DispPgm, g.CurrentCardName, "Grid" + std::to_string(col) + "-" + std::to_string(row));
        return hit ? hit->value : std::string("NULL");
    };
    // Element 0 is never shown on a card; its designed size, 1215 by 1215 twips, is the template
    // for the real grids.
    const auto grid0 = ui::twips::twipsRect(Grid1->at(0));
    in.gridTemplateWidth = grid0.width;
    in.gridTemplateHeight = grid0.height;
    auto plan = cards::BuildCardLayoutPlan(c.DisplayItems, c.LayoutMax1, c.LayoutMax2, in, metrics);
    // Both values are used beyond this call: onActivate finds the list grid by CodePageRow.
    s.FirstListComboIndex = plan.firstListCombo;
    editor_->CodePageRow = plan.codePageRow;
    auto* items = qobject_cast<ui::VbCombo*>(widgetNamed(QStringLiteral("ItemCombo")));
    // Without a combo on the card the plan says -1, and the item list is left alone.
    if (plan.firstCombo != -1) {
        setTag(items, q(plan.itemComboTag));
        items->clearList();
        ItemComboList list(items);
        RebuildCardItems(list);
    }
    const int tpp = ui::twips::twipsPerPixel();
    limits_ = cards::MeasureButtonArea(
        plan, c.DisplayItems, tpp,
        static_cast<std::int32_t>(ui::twips::twipsRect(widgetNamed(QStringLiteral("Command1"))).width));
    auto buttons = cards::PlaceCardButtons(plan, c.DisplayItems, limits_);
    materialise(plan);
    // The grid is loaded by materialise, so its columns cannot be set any earlier.
    if (plan.codePageRow != -1) {
        auto* grid = Grid1->at(plan.codePageRow);
        GridAdaptor a(grid);
        SetGridColumns(a);
        grid->setHighLight(0);
    }
    // In step with the tops and tabs of the button plan. Top to bottom is not implied, as each
    // button has its own top value.
    const char* names[4] = {"Command1", "Command4", "Command3", "Command2"};
    QWidget* lastTab = nullptr;
    for (int i = 0; i < 4; ++i) {
        QWidget* b = widgetNamed(QString::fromLatin1(names[i]));
        ui::twips::setTwipsRect(b, buttons.left, buttons.tops[i], 975, 375);
        b->setProperty("TabIndex", buttons.tabs[i]);
        // Replaces the focus policy given at creation, so Apply can now take the focus as well;
        // ShortCutKeyDown depends on that to make an entry lose it.
        b->setFocusPolicy(Qt::StrongFocus);
        if (lastTab)
            QWidget::setTabOrder(lastTab, b);
        lastTab = b;
    }
    const int menuH = menuBar_->sizeHint().height();
    // Sets the size in twips first; setFixedSize below then fixes the pixel size that came of it.
    ui::twips::setTwipsRect(window_, 0, 0, buttons.windowWidth, buttons.windowHeight);
    // The card is laid out for this size: a fixed frame, so the window
    // manager adds no resize handle along the bottom edge.
    window_->setFixedSize(window_->size());
    ui::CenterForm(*window_);
    menuBar_->setGeometry(0, 0, window_->width(), menuH);
    // The client area gets the height below the bar, 378 pixels for a window of 400 and a bar of
    // 22, and never less than 0.
    client_->setGeometry(0, menuH, window_->width(), std::max(0, window_->height() - menuH));
    // With RecordsLoaded at 1 the record data is not shown a second time.
    if (c.RecordsLoaded != 1)
        editor_->ShowRecordData();
    setupListCard();
}

void CardWindow::UnloadCardControls()
{
    // Generated controls only: the designed ones and the menus stay.
    for (std::size_t i = entries_.size(); i-- > static_cast<std::size_t>(designed_);) {
        // Runs from the end down to the border: with 80 entries and designed_ at 60 it visits 79
        // to 60. Each entry is unloaded from its own array by its element number.
        const Entry& e = entries_[i];
        const int n = e.element;
        if (e.name == "Label1")
            Label1->unload(n);
        else if (e.name == "Line1")
            Line1->unload(n);
        else if (e.name == "DDCombo")
            DDCombo->unload(n);
        else if (e.name == "SCombo")
            SCombo->unload(n);
        else if (e.name == "DLCombo")
            DLCombo->unload(n);
        else if (e.name == "Text1")
            Text1->unload(n);
        else if (e.name == "Text2")
            Text2->unload(n);
        else if (e.name == "Text3")
            Text3->unload(n);
        else if (e.name == "Spin1")
            Spin1->unload(n);
        else if (e.name == "Command0")
            Command0->unload(n);
        else if (e.name == "Grid1")
            Grid1->unload(n);
    }
    // Cut back only after the loop, which still reads the names. The next card's controls then
    // begin at the same number again.
    entries_.resize(static_cast<std::size_t>(designed_));
    // The adaptors may stand for controls that have just been unloaded, so pointers got from
    // control() or find() must not be used beyond this point.
    adaptors_.clear();
}

// ----------------------------------------------------------------- the frame

void CardWindow::SetMenuCaptions()
{
    // A missing message comes back as "NULL"; the entry then keeps the caption it was designed
    // with.
    auto caption = [&](const char* entry, const char* key) {
        const std::string text = GetMesText("MENU", key);
        if (text != "NULL")
            if (QAction* a = menuEntry(QString::fromLatin1(entry)))
                a->setText(q(text));
    };
    for (auto [e, k] : {std::pair{"menuEditItem", "EditItem"},
                        {"menuEditCut", "EditCut"},
                        {"menuEditCopy", "EditCopy"},
                        {"menuEditPast", "EditPast"},
                        {"menuEditCreate", "EditCreate"},
                        {"menuEditDelete", "EditDelete"}})
        caption(e, k);
    // The Function List has no clipboard entries, so they go together with the separator S7.
    if (globals().CurrentCardName == "Function List")
        for (const char* e : {"menuEditCut", "menuEditCopy", "menuEditPast", "S7"})
            menuEntry(QString::fromLatin1(e))->setVisible(false);
    // Hidden with their separator after the captions are set, so the texts are right if an entry
    // is shown later.
    for (const char* e : {"menuEditCreate", "menuEditDelete", "S3"})
        menuEntry(QString::fromLatin1(e))->setVisible(false);
    caption("menuEditStackAdd", "EditStackAdd");
    caption("menuEditStackDelete", "EditSatckDelete");
    for (const char* e : {"menuEditStackAdd", "menuEditStackDelete", "S5"})
        menuEntry(QString::fromLatin1(e))->setVisible(false);
    for (auto [e, k] : {std::pair{"menuEditCharacter", "EditCharacter"},
                        {"menuOptionItem", "OptionItem"},
                        {"menuOptionFonts", "OptionFonts"},
                        {"menuOptionPLUText", "OptionPLUText"},
                        {"menuOptionSettings", "OptionSettings"},
                        {"menuHelpItem", "HelpItem"},
                        {"menuHelpContents", "HelpContents"},
                        {"menuHelpSearch", "HelpSearch"}})
        caption(e, k);
    menuEntry(QStringLiteral("menuHelpSearch"))->setVisible(false);
    caption("menuHelpAbout", "HelpAbout");
}

void CardWindow::SetApplyButtonState() { widgetNamed(QStringLiteral("Command1"))->setEnabled(IsApplyOn() == 1); }

// Switches the two menu entries and, when creation is possible, readies the link data of the key
// field. createOn_ keeps the answer for the record logic, which asks through createEnabled().
void CardWindow::SetCreateDeleteMenus()
{
    auto& c = cardData();
    const bool on = IsCreateDeleteOn() == 1;
    createOn_ = on;
    menuEntry(QStringLiteral("menuEditCreate"))->setEnabled(on);
    menuEntry(QStringLiteral("menuEditDelete"))->setEnabled(on);
    // With creation off the link values stay as they were; only the enabled case fills them.
    if (!on)
        return;
    // Goes from the key display item to its field and from there to the column name, which names
    // the link section. A missing item or an index outside the field table gives no field.
    const std::int32_t k = FindKeyDisplayItem();
    const std::int32_t f = k >= 0 ? c.DisplayItems[static_cast<std::size_t>(k)].FieldIndex : -1;
    if (f < 0 || f >= static_cast<std::int32_t>(c.FieldTable.size())) {
        // Without a key item there is no file to link: creation is refused as full.
        c.LinkSection.clear();
        c.LinkRecordLimit = c.LinkRecordCount = 0;
    } else {
        c.LinkSection = c.FieldTable[static_cast<std::size_t>(f)].ColumnName;
        ReadLinkDataType(c.LinkSection, c.LinkRecordLimit, c.LinkRecordCount);
    }
    c.LinkMode = 0;
}

// With settings on, the entry is shown and enabled; with only the option menu on, it is hidden;
// with the option menu off, the whole menu goes, whatever its entries say.
void CardWindow::SetOptionMenuVisibility()
{
    const OptionMenuStates st = ReadOptionMenuStates();
    // Sets both properties together, so that a hidden entry cannot be triggered either.
    auto set = [&](const char* name, bool on) {
        QAction* a = menuEntry(QString::fromLatin1(name));
        a->setEnabled(on);
        a->setVisible(on);
    };
    set("menuOptionPLUText", st.pluText);
    if (st.settings)
        set("menuOptionSettings", true);
    else if (st.optionMenu)
        set("menuOptionSettings", false);
    if (!st.optionMenu)
        set("menuOptionItem", false);
    // The clipboard entries start disabled for every card laid out.
    for (const char* e : {"menuEditCopy", "menuEditCut", "menuEditPast"})
        menuEntry(QString::fromLatin1(e))->setEnabled(false);
}

// Next is off on the last card and on the "Function" cards apart from "Function List". It is also
// switched on again explicitly, because the button survives the change of card.
void CardWindow::SetNextButtonState()
{
    const std::string& card = globals().CurrentCardName;
    QWidget* next = widgetNamed(QStringLiteral("Command4"));
    if (GetNextCardName(card).empty()) {
        next->setEnabled(false);
        return;
    }
    // For "Function Item" the blank is at 8 and the word before it is "Function", so Next is off.
    // A name without a blank never gets that far.
    const auto blank = card.find(' ');
    if (blank != std::string::npos && card.substr(0, blank) == "Function" && card != "Function List") {
        next->setEnabled(false);
        return;
    }
    next->setEnabled(true);
}

// The file name is appended directly, so ProgramDir has to end with its separator.
void CardWindow::helpContents() { OpenHelpDocument(globals().ProgramDir + "index.htm"); }

// The form is optional: where none is installed, the entry does nothing.
void CardWindow::optionSettings()
{
    if (forms().SettingsForm)
        forms().SettingsForm->showModal();
}

void CardWindow::optionPluText()
{
    if (forms().PLUTextSizeForm)
        forms().PLUTextSizeForm->showModal();
}

void CardWindow::applyClick() { editor_->ApplyClick(); }

void CardWindow::homeClick() { editor_->HomeClick(appState().CardReady); }

void CardWindow::prevClick() { editor_->PrevClick(); }

void CardWindow::nextClick() { editor_->NextClick(); }

// Maps four key codes to buttons. With the focus in an entry the work takes two passes: the first
// stores the key and moves the focus to the button, the entry is checked as it is left, and
// entryLeft then calls again without the focus check, which clicks.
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
    auto* b = qobject_cast<QPushButton*>(widgetNamed(QString::fromLatin1(button)));
    // Tests the button's own hidden flag, so a window not yet on screen does not count as hidden.
    // Command2 is hidden from the start, so key 114 ends here.
    if (!b || !b->isEnabled() || b->isHidden())
        return;
    if (defer) {
        // Stored before the focus moves: the entry's leave handler finds it.
        editor_->PendingShortcutKey = keyCode;
        b->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Takes the focus before the click, so that the control that had it has been left by the time
    // the handler runs.
    b->setFocus(Qt::OtherFocusReason);
    b->click();
}

// ----------------------------------------------------------------- EditorWindow

std::int32_t CardWindow::controlCount() const { return static_cast<std::int32_t>(entries_.size()); }

// Makes a new adaptor on each call and keeps ownership of it. Callers may use the pointer for a
// while but must not store or delete it; an index outside the registry gives null.
cards::EditorControl* CardWindow::control(std::int32_t index)
{
    if (index < 0 || index >= controlCount())
        return nullptr;
    const Entry& e = entries_[static_cast<std::size_t>(index)];
    adaptors_.push_back(std::make_unique<Control>(e.name, e.element, e.object));
    // Limits the store: the 257th adaptor drops the oldest 128 and leaves 129. A pointer therefore
    // stays good for at least 128 further calls, unless the registry is cleared.
    if (adaptors_.size() > 256)
        adaptors_.erase(adaptors_.begin(), adaptors_.begin() + 128);
    return adaptors_.back().get();
}

// Returns the first entry that matches in name and element, or null. A hit goes through control(),
// so its pointer has the same limited life.
cards::EditorControl* CardWindow::find(std::string_view name, std::int32_t element)
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == q(name) && entries_[i].element == element)
            return control(static_cast<std::int32_t>(i));
    return nullptr;
}

std::string CardWindow::cardName() const { return window_ ? s8(window_->property("Tag").toString()) : std::string(); }

// A missing grid counts as one without columns, so loops over the columns simply do not run.
std::int32_t CardWindow::gridCols(std::int32_t element)
{
    auto* g = Grid1->at(element);
    return g ? g->cols() : 0;
}

std::string CardWindow::gridText(std::int32_t element, std::int32_t row, std::int32_t col)
{
    auto* g = Grid1->at(element);
    return g ? s8(g->textMatrix(row, col)) : std::string();
}

// Moves the grid's current cell to the target and leaves it there, since alignment and text apply
// to the current cell. Code that needs the earlier row has to select it again.
void CardWindow::setGridCellText(std::int32_t element, std::int32_t row, std::int32_t col, std::string_view text)
{
    auto* g = Grid1->at(element);
    if (!g)
        return;
    g->setRow(row);
    g->setCol(col);
    g->setCellAlignment(1);
    g->setText(q(text));
}

void CardWindow::syncGridRow(std::int32_t element) { selectGridRow(element, appState().GridTopRow); }

// Selects a whole data row and scrolls to it. In a grid of 10 rows, row 3 is selected and scrolled
// to; row 12 leaves the selection alone and scrolls to 9, the last row.
void CardWindow::selectGridRow(std::int32_t element, std::int32_t row)
{
    auto* g = Grid1->at(element);
    auto& s = appState();
    if (!g)
        return;
    if (g->rows() > row && row >= 1) {
        g->setRow(row);
        g->setRowSel(row);
        // The selection starts after the fixed first column and runs to the last one; a grid with
        // a single column uses column 0.
        g->setCol(std::min(1, g->cols() - 1));
        g->setColSel(g->cols() - 1);
    }
    // Row 0 is the header, so the remembered row is raised to 1 even if nothing was selected.
    if (s.GridTopRow < 1)
        s.GridTopRow = 1;
    // Keeps the top row within the data rows so that the grid stays usable.
    g->setTopRow(std::clamp(row, 1, std::max(1, g->rows() - 1)));
}

bool CardWindow::createEnabled() const { return createOn_; }

void CardWindow::enableStackAdd() { menuEntry(QStringLiteral("menuEditStackAdd"))->setEnabled(true); }

// The calls must come in pairs, because Qt keeps the override cursors on a stack.
void CardWindow::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Sets the record index before the reload, so that it already stands when the card opens again.
// The two setBusy calls enclose the work and both must be reached.
void CardWindow::openCardAtRecord(std::string_view card, std::int32_t record)
{
    setBusy(true);
    cardData().CurrentRecordIndex = record;
    ReloadTemplates(card);
    setBusy(false);
}

void CardWindow::openGridRow(std::int32_t element) { gridDblClick(element); }

// ----------------------------------------------------------------- FontWindow

bool CardWindow::setFontName(std::string_view name)
{
    cardFont_.setFamily(q(name));
    return true;
}

// A size of 0 or below is refused and the font stays as it was; false tells the caller so.
bool CardWindow::setFontSize(double points)
{
    if (points <= 0)
        return false;
    cardFont_.setPointSizeF(points);
    return true;
}

bool CardWindow::setFontStyle(bool bold, bool italic)
{
    cardFont_.setBold(bold);
    cardFont_.setItalic(italic);
    return true;
}

// Gives back the size as Qt holds it, fractions included, so a size set through setFontSize can be
// read back.
bool CardWindow::fontSize(double& points) const
{
    points = cardFont_.pointSizeF();
    return true;
}

// Measures the current card font in pixels, so a change of name, size or style has to be made
// before this is asked.
bool CardWindow::textMetrics(std::int32_t& tmHeight, std::int32_t& tmAveCharWidth) const
{
    const auto m = ui::twips::textMetrics(cardFont_);
    tmHeight = m.height;
    tmAveCharWidth = m.aveCharWidth;
    return true;
}

}  // namespace kavora
