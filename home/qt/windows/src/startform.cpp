/*
 * Shows the list of program cards and opens the one the user picks. A pick in the list, Enter, the
 * Next button and the shortcut key all end in nextClick, which turns the title into a card name,
 * checks its display definition and calls ShowCard. Two shared flags steer the list:
 * StartFormLoaded at 0 mutes clicks caused by code, and FirstActivation at 0 swallows the one
 * click that follows a key press. Exit and Prev share exitClick, which brings back the opening
 * window before it unloads the card windows, this one last.
 */
#include "startform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QPushButton>

#include "docopen/docopen.h"
#include "kavora/carddata.h"
#include "kavora/cardlist.h"
#include "kavora/filelist.h"
#include "home/homelogic.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/print.h"
#include "kavora/print_qt.h"
#include "kavora/runtime.h"
#include "cursor/cursor.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbline/vbline.h"
#include "winparts.h"

namespace home {

using namespace kavora;

namespace {

// Lets the shared list-filling code write to the combo box through the CardListBox interface. It
// does not own the combo, so it must not be used after the window's widget is gone.
class ComboList : public CardListBox {
public:
    explicit ComboList(ui::VbCombo* c) : c_(c) {}
    void addItem(std::string_view text) override { c_->addItemCp1252(text); }
    std::int32_t style() const override { return c_->style(); }
    void setText(std::string_view text) override { c_->setText(ui::fromCp1252(text)); }

private:
    ui::VbCombo* c_;
};

}  // namespace

StartFormWindow::StartFormWindow() : HomeWindow(QStringLiteral("StartForm")) {}

// combo_ is not reset to null when the window goes, so widget() is tested as well; a window that
// is not built counts as an empty list.
int StartFormWindow::combo2ListCount() const { return combo_ && widget() ? combo_->listCount() : 0; }

void StartFormWindow::setCombo2ListIndex(int index)
{
    // combo_ exists only after createWidget has run, so a call from another card may have to load
    // this window first.
    ensureLoaded();
    combo_->setListIndex(index);
}

QWidget* StartFormWindow::createWidget()
{
    // The window object can outlive its widget, so a mark left over from an earlier showing is
    // dropped with each new build.
    nextFromList_ = false;
    WindowShell s = makeWindow("StartForm", 7920, 4440, true,
                               Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QWidget* c = s.client;
    s.window->setFont(designFont("Arial", 8.25));
    ui::form::setTag(s.window, "StartForm");
    auto* title = place(new ui::VbLabel(c), "Label1", 120, 120, 6090, 1020);
    title->setCaption(QStringLiteral("Home Card"));
    title->setFont(designFont("Arial Black", 18, true));
    auto* line = new ui::VbLine(c);
    line->setObjectName(QStringLiteral("Line1"));
    line->setPoints(120, 1200, 6000, 1200);
    auto* panel = place(new QFrame(c), "Panel3D2", 120, 1320, 5895, 855);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto* sub = place(new ui::VbLabel(panel), "Label3", 120, 120, 1665, 240);
    sub->setCaption(QStringLiteral("PGM Programming"));
    combo_ = place(new ui::VbCombo(c, 2), "Combo2", 240, 1680, 5655, 345);
    exit_ = place(new QPushButton(QStringLiteral("Exit"), c), "Command1", 6360, 840, 1335, 375);
    next_ = place(new QPushButton(QStringLiteral(">>"), c), "Command4", 6360, 1620, 1335, 375);
    prev_ = place(new QPushButton(QStringLiteral("<<"), c), "Command3", 6360, 2400, 1335, 375);

    QMenu* edit = addMenu(s.bar, "menuEditItem", "&Edit");
    addEntry(edit, "menuEditCut", "Cu&t");
    addEntry(edit, "menuEditCopy", "&Copy");
    addEntry(edit, "menuEditPast", "Paste");
    addOptionAndHelpMenus(s.bar, "menuOptionItem", "menuHelpItem", "S1");
    QWidget* win = s.window;

    connect(combo_, &ui::VbCombo::click, this, [this] { comboClick(); });
    connect(combo_, &ui::VbCombo::gotFocus, this, [this] {
        // When the list gets the focus with nothing chosen, row 0 is selected. StartFormLoaded is
        // 0 meanwhile, so comboClick ignores a click this causes and no card opens.
        if (combo_->listCount() > 0 && combo_->listIndex() < 0) {
            appState().StartFormLoaded = 0;
            combo_->setListIndex(0);
            appState().StartFormLoaded = 1;
        }
    });
    // Browsing with keys never opens a card: the click it causes only re-arms.
    combo_->keys.keyDown = [](int&, int) { appState().FirstActivation = 0; };
    // Enter sets the display mode here because the nextFromList_ branch of nextClick leaves
    // DispMode as it finds it.
    combo_->keys.keyPress = [this](int& key) {
        if (key != 13)
            return;
        cardData().DispMode = kDispModeProgram;
        nextFromList_ = true;
        nextClick();
    };
    connect(next_, &QPushButton::clicked, this, [this] { nextClick(); });
    connect(exit_, &QPushButton::clicked, this, [this] { exitClick(false); });
    connect(prev_, &QPushButton::clicked, this, [this] { exitClick(true); });
    preview_.keyDown = [this](int& code, int shift) {
        if (shift != 0)
            return;
        // The shortcuts test the buttons' enabled state, so they are dead while nextClick has the
        // buttons disabled around ShowCard.
        if (code == 116 && next_->isEnabled())
            nextClick();
        else if (code == 117 && prev_->isEnabled())
            exitClick(true);
    };
    ui::installKeyPreview(win, &preview_);
    c->installEventFilter(this);
    setClientSize(s, 7920, 4440);  // the menu bar now has its entries
    return win;
}

bool StartFormWindow::eventFilter(QObject* o, QEvent* e)
{
    // A press on the bare background moves the focus to Next. The event still goes on to the base
    // class, so nothing is swallowed.
    if (e->type() == QEvent::MouseButtonPress && o->objectName() == QLatin1String("client") && next_ &&
        next_->isEnabled())
        next_->setFocus(Qt::MouseFocusReason);
    return HomeWindow::eventFilter(o, e);
}

void StartFormWindow::SetMenuCaptions() { captionOptionAndHelpMenus(widget(), "menuOptionItem", "menuHelpItem"); }

void StartFormWindow::SetHomeCardTitle()
{
    const std::string t = GetMesText("Home Card", "Title");
    if (t != "NULL")
        widget()->findChild<ui::VbLabel*>(QStringLiteral("Label1"))->setCaptionCp1252(t);
}

void StartFormWindow::onLoad()
{
    QWidget* w = widget();
    AppState& s = appState();
    Globals& g = globals();
    CardData& c = cardData();
    WindowShell shell{w, w->findChild<QMenuBar*>(QStringLiteral("menuBar")),
                      w->findChild<QWidget*>(QStringLiteral("client"))};
    if (GetMesText("Home Card", "ImageLogo") == "NULL" || g.DataOrigin == kDataOriginTransfer)
        setOuterHeight(shell, 4100);
    // Stays 0 until the list is filled and the old templates are unloaded, so that comboClick does
    // nothing during the load.
    s.StartFormLoaded = 0;
    c.PluCurrentRecord = c.PluRecordNo = c.RecordPosition = c.RecordNo = 1;
    ui::setCaption(w, WindowTitleText());
    ui::setButtonText(exit_, ButtonCaptionText("Exit", ui::toCp1252(exit_->text())));
    ui::setButtonText(next_, ButtonCaptionText("Next", ui::toCp1252(next_->text())));
    ui::setButtonText(prev_, ButtonCaptionText("Prev", ui::toCp1252(prev_->text())));
    SetHomeCardTitle();
    SetMenuCaptions();
    if (QAction* a = menuEntry(w, "menuEditItem"))
        a->setVisible(false);
    SetOptionMenuVisibility(w);
    ui::PositionHomeCard(*w);
    LoadFileInfo();
    c.CurrentFileCode = "StartForm";
    const CardLists& lists = cardLists();
    ComboList list(combo_);
    FillDataTypeList(list, lists.CardList, lists.CardListCount, lists.CardGroup2Count);
    Forms& f = forms();
    // The flag is cleared right after the unload, so that exitClick, which goes by the same flags,
    // does not unload a template a second time.
    if (s.Template2Loaded == 1) {
        SwapUnload(f.Template2);
        s.Template2Loaded = 0;
    }
    if (s.Template1Loaded == 1) {
        SwapUnload(f.Template1);
        s.Template1Loaded = 0;
    }
    s.StartFormLoaded = 1;
    s.FirstActivation = 1;
    ClearPrintFlags();
    if (combo_->listCount() > 0) {
        // Row 0 is selected before the focus is set. The gotFocus handler then finds a valid index
        // and has nothing to do, and the muted flag keeps the selection from opening a card.
        s.StartFormLoaded = 0;
        combo_->setListIndex(0);
        s.StartFormLoaded = 1;
        combo_->setFocus();
    } else {
        combo_->setEnabled(false);
    }
    ClearFileSelection(transferLists().TransferFileList);
}

void StartFormWindow::SetComboListRows(int rows)
{
    // An empty list has no row to measure, so the font height stands in for the row height.
    const int itemPx = combo_->view() && combo_->view()->sizeHintForRow(0) > 0 ? combo_->view()->sizeHintForRow(0)
                                                                               : combo_->fontMetrics().height();
    const int fitted =
        fitComboRows(rows, itemPx, combo_->width(), combo_->height(), int(ui::twips::twipsRect(combo_).top),
                     ui::twips::screenHeightPixels(), ui::twips::twipsPerPixel());
    // A result of 0 or less leaves the former row limit in force.
    if (fitted > 0)
        combo_->setMaxVisibleItems(fitted);
}

void StartFormWindow::printAll() { PrintAll(); }

void StartFormWindow::DeleteTempDat() { RunDeleteTempDat(); }

void StartFormWindow::onActivate()
{
    appState().GridTopRow = 1;
    SetComboListRows(combo_->listCount());
}

bool StartFormWindow::onQueryUnload(int mode) { return CardWindowQueryUnload(mode); }

void StartFormWindow::onUnload() { EndApplication(); }

void StartFormWindow::comboClick()
{
    AppState& s = appState();
    if (s.StartFormLoaded == 0)
        return;
    // A key press has set FirstActivation to 0, so the click it causes stops here and sets it back
    // to 1. Moving down one row and then clicking with the mouse therefore gives one ignored click
    // and one that opens the card.
    if (s.FirstActivation == 0) {
        s.FirstActivation = 1;
        return;
    }
    if (combo_->listIndex() < 0)
        return;
    cardData().DispMode = kDispModeProgram;
    next_->setEnabled(true);
    prev_->setEnabled(true);
    nextFromList_ = true;
    nextClick();
}

void StartFormWindow::nextClick()
{
    Globals& g = globals();
    AppState& s = appState();
    CardData& c = cardData();
    {
        ui::BusyCursor busy;
        // The name goes back to the home card first, so if nothing gets chosen below, "StartForm"
        // is what ShowCard receives.
        g.CurrentCardName = "StartForm";
        ClearCardHistory();
        PushCardHistory("StartForm");
        std::string chosen;
        // The print-all run asks for the first service card through the Tag;
        // it asks once.
        const bool service = ui::form::tagOf(next_) == "Goto SRV";
        // Cleared before the request is acted on, so the next press of the button is an ordinary
        // one.
        ui::form::setTag(next_, "");
        const CardLists& lists = cardLists();
        if (service) {
            nextFromList_ = false;
            // The index may be negative or past the end of the list. Then no title is looked up
            // and chosen stays empty.
            if (lists.SrvCardIndex >= 0 && std::size_t(lists.SrvCardIndex) < lists.CardList.size()) {
                std::string title = lists.CardList[std::size_t(lists.SrvCardIndex)].Title;
                chosen = CardNameFromTitle(title);
            }
            c.DispMode = kDispModeService;
        } else if (nextFromList_) {
            // The mark serves one call. It is set by comboClick and Enter, which have already set
            // DispMode; a plain press of Next takes the branch below and sets it there.
            nextFromList_ = false;
            std::string title = ui::toCp1252(combo_->text());
            chosen = CardNameFromTitle(title);
        } else if (combo_->listIndex() >= 0) {
            std::string title = ui::toCp1252(combo_->text());
            chosen = CardNameFromTitle(title);
            c.DispMode = kDispModeProgram;
        }
        if (!chosen.empty())
            SetCurrentCard(chosen);
        // A card without a usable display definition gives its box and the
        // home card stays as it is: no card window opens empty.
        if (!chosen.empty() && g.CurrentCardName != "TAX Table" && !DispDefsUsable(cardData(), g.CurrentCardName)) {
            g.CurrentCardName = "StartForm";
            RestoreScreenPointer();
            return;
        }
        c.CurrentRecordIndex = 1;
        c.PluPageNo = 0;
        // ShowCard runs with the three buttons disabled, so a further press cannot start a second
        // opening on top of this one.
        exit_->setEnabled(false);
        prev_->setEnabled(false);
        next_->setEnabled(false);
        ShowCard(g.CurrentCardName);
        exit_->setEnabled(true);
        prev_->setEnabled(true);
        next_->setEnabled(true);
    }
    // Whatever hourglass the screen still shows ends here, opened or not.
    RestoreScreenPointer();
    if (s.CardOpenState != kCardOpenNormal) {
        // The chosen card did not open: the home card takes over again.
        Forms& f = forms();
        // The tax card sets TaxFormLoaded to 1 even when its data fails to load, which is how this
        // branch knows to unload it. Otherwise the toggle names the template to hide: nonzero is
        // Template1, 0 is Template2.
        if (s.TaxFormLoaded == 1) {
            SwapUnload(f.TaxForm);
            s.TaxFormLoaded = 0;
        } else {
            ui::FormHost* host = s.TemplateToggle != 0 ? static_cast<ui::FormHost*>(f.Template1) : f.Template2;
            if (host)
                host->hide();
        }
        // Selecting row 0 must not open a card again straight after a failed opening, so
        // comboClick is muted around it.
        s.StartFormLoaded = 0;
        if (combo_->listCount() > 0)
            combo_->setListIndex(0);
        s.StartFormLoaded = 1;
        show();
        // Reset here, or the next card that opens well would still be handled as a failure.
        s.CardOpenState = kCardOpenNormal;
    }
}

void StartFormWindow::exitClick(bool prev)
{
    AppState& s = appState();
    if (prev)
        s.transfer.SkipSendQuestion = true;
    hide();
    // The opening window loads anew and asks its questions while the cards still exist.
    if (forms().OpenForm)
        forms().OpenForm->show();
    Forms& f = forms();
    // The array gives the unload order. This window stands last because after its own unload the
    // code touches shared state alone, none of its controls.
    const std::pair<ui::FormHost*, std::int32_t*> windows[] = {{f.Template2, &s.Template2Loaded},
                                                               {f.Template1, &s.Template1Loaded},
                                                               {f.TaxForm, &s.TaxFormLoaded},
                                                               {this, &s.StartFormLoaded}};
    // Windows whose flag is not 1 are skipped, so a card that was not loaded is left alone.
    for (auto [form, flag] : windows)
        if (*flag == 1) {
            SwapUnload(form);
            *flag = 0;
        }
    s.transfer.EditorStarted = false;
    ClearWorkArrays(cardData());
}

}  // namespace home
