/*
 * Builds and runs the main window: one list picks a machine, a second picks an entry for it, and
 * OK runs the matching job. Loading fills both lists while two flags hold back clicks on entries
 * and on OK. A machine change rereads that machine's data and refills the entry list. The picked
 * text is kept in currentChoice, which comOK_Click turns into a job and a slot. Outside
 * stand-alone mode the load itself hides the window and starts the job.
 */
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "logo/app.h"
#include "logo/windows.h"
#include "filedlg/filedlg.h"
#include "form/dialogkeys.h"
#include "placement/placement.h"
#include "plat/qt_ansi.h"
#include "kv/text.h"
#include "kv/vb.h"
#include "plaintext/plaintext.h"
#include "twips/twips.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"

namespace logo {
namespace {

using ui::twips::setTwipsRect;

// The client area at design time, in twips.
constexpr double kClientWidth = 6360;
// A twip is 1/1440 inch, so at 96 dpi the area is 424 by 180 pixels (6360 / 15 and 2700 / 15).
constexpr double kClientHeight = 2700;

// Clicks on the window's background move the focus to OK.
class Background : public QWidget {
public:
    using QWidget::QWidget;
    // May stay empty: a press is then only passed on to QWidget.
    std::function<void()> pressed;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (pressed)
            pressed();
        QWidget::mousePressEvent(e);
    }
};

// When isNull holds for the text looked up, the caption set in createWidget stays as the fallback.
void setMenuText(QMenu* m, const char* key)
{
    std::string t = GetMesText("MENU", key);
    if (!isNull(t))
        m->setTitle(ui::fromCp1252(t));
}
void setMenuText(QAction* a, const char* key)
{
    std::string t = GetMesText("MENU", key);
    if (!isNull(t))
        a->setText(ui::fromCp1252(t));
}
void setButtonCaption(QPushButton* b, const char* key)
{
    std::string t = GetMesText("Command Button", key);
    if (!isNull(t))
        ui::setButtonText(b, t);
}

}  // namespace

OpenFormWindow::OpenFormWindow() : ui::FormHost("OpenForm") {}
OpenFormWindow::~OpenFormWindow() = default;

ui::VbCombo* OpenFormWindow::entryList() const { return Combo ? (*Combo)[0] : nullptr; }

QWidget* OpenFormWindow::createWidget()
{
    auto* w = new QWidget;
    w->setObjectName("OpenForm");
    w->setWindowTitle("EMBLEMOR");
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(w);
    // The layout holds the menu bar apart from its contents, so the twips positions below count
    // from the client area under the bar.
    layout->setMenuBar(menuBar_);
    menuFileItem = menuBar_->addMenu("&File");
    menuFileExit = menuFileItem->addAction("E&xit");
    menuHelpItem = menuBar_->addMenu("&Help");
    menuHelpContents = menuHelpItem->addAction("&Contents");
    menuHelpSearch = menuHelpItem->addAction("Search For Help On...");
    menuHelpItem->addSeparator();
    menuHelpAbout = menuHelpItem->addAction("&EMBLEMOR...");
    menuFileExit->setObjectName("menuFileExit");
    menuHelpContents->setObjectName("menuHelpContents");
    menuHelpSearch->setObjectName("menuHelpSearch");
    menuHelpAbout->setObjectName("menuHelpAbout");

    auto* client = new Background(w);
    // comOK is read when the press comes, not here, since the button is created further down.
    client->pressed = [this] {
        if (comOK)
            comOK->setFocus();
    };
    client_ = client;
    client_->setFixedSize(ui::twips::toPixels(kClientWidth), ui::twips::toPixels(kClientHeight));
    layout->addWidget(client_);

    Label1 = new ui::VbLabel(client_);
    Label1->setObjectName("Label1");
    Label1->setCaption("Data Load / Save");
    setTwipsRect(Label1, 240, 120, 5880, 255);
    MachineNameCombo = new ui::VbCombo(client_, 2);
    MachineNameCombo->setObjectName("MachineNameCombo");
    setTwipsRect(MachineNameCombo, 240, 420, 5880, 330);
    Label5 = new ui::VbLabel(client_);
    Label5->setObjectName("Label5");
    Label5->setCaption("Save Image LOGO on Hard Disk of Floppy Disk");
    setTwipsRect(Label5, 240, 960, 5880, 255);
    auto* list = new ui::VbCombo(client_, 2);
    setTwipsRect(list, 240, 1260, 5880, 330);
    Combo = std::make_unique<ui::ControlArray<ui::VbCombo>>("Combo", list);
    comOK = new QPushButton("OK", client_);
    comOK->setObjectName("comOK");
    // The two buttons stand evenly in the 6360 wide area: 1560 is free left of OK, and 3465 + 1335
    // = 4800 leaves 1560 right of Cancel.
    setTwipsRect(comOK, 1560, 2040, 1335, 375);
    comCancel = new QPushButton("Cancel", client_);
    comCancel->setObjectName("comCancel");
    setTwipsRect(comCancel, 3465, 2040, 1335, 375);

    QObject::connect(MachineNameCombo, &ui::VbCombo::click, this, [this] { MachineNameCombo_Click(); });
    Combo->onEachElement([this](ui::VbCombo& c, int index) {
        QObject::connect(&c, &ui::VbCombo::click, this, [this, index] { Combo_Click(index); });
        c.keys.keyPress = [this, index](int& key) {
            ui::VbCombo* e = (*Combo)[index];
            // Enter (13) starts the job only with an entry selected. The text is stored first,
            // because comOK_Click works from currentChoice and does not look at the list.
            if (key == 13 && e && e->listIndex() >= 0) {
                currentChoice = kv::trimBlanks(plat::toAnsi(e->text()));
                comOK_Click();
            }
            // Enter in a list is the list's own: it never reaches OK as well.
            if (key == 13)
                key = 0;
        };
    });
    QObject::connect(comOK, &QPushButton::clicked, this, [this] { comOK_Click(); });
    QObject::connect(comCancel, &QPushButton::clicked, this, [this] { comCancel_Click(); });
    ui::form::setDialogKeys(w, comOK, comCancel);
    QObject::connect(menuFileExit, &QAction::triggered, this, [this] { unload(); });
    QObject::connect(menuHelpAbout, &QAction::triggered, this, [] { ShowAboutForm(); });
    QObject::connect(menuHelpContents, &QAction::triggered, this, [] { openHelp(glyphex().HelpFileName); });
    QObject::connect(menuHelpSearch, &QAction::triggered, this, [] { openHelp(glyphex().HelpFileName); });
    w->adjustSize();
    return w;
}

// MainWindowReady at 0 makes comOK_Click return at once, and listReady at false does the same for
// Combo_Click. Both are raised only when the lists and captions are complete, and before the
// automatic run below, which calls these same two methods.
void OpenFormWindow::onLoad()
{
    auto& g = glyphex();
    g.MainWindowReady = 0;
    listReady = false;
    ui::setCaption(widget(), windowTitle());
    setButtonCaption(comOK, "OK");
    setButtonCaption(comCancel, "Cancel");
    // Must come before SetMachineNameComboBox: this fills entries, from which SetImageComboBox
    // builds the second list.
    SetSlotCaptions();
    SetMachineNameComboBox();
    widget()->adjustSize();
    ui::CenterForm(*widget());
    SetMenuCaptions();
    listReady = true;
    g.MainWindowReady = 1;
    // Without a user to click, the first list's entry is taken and the job run from here, so
    // comOK_Click returns before onLoad does.
    if (mode() != Mode::StandAlone) {
        widget()->hide();
        Combo_Click(0);
        comOK_Click();
    }
}

void OpenFormWindow::SetSlotCaptions()
{
    std::string t = GetMesText("Load/Save", "Title");
    if (!isNull(t))
        Label1->setCaptionCp1252(t);
    t = GetMesText("Load/Save", "SaveImageTitle");
    if (!isNull(t))
        Label5->setCaptionCp1252(t);
    entries = logo::SlotCaptions();
}

void OpenFormWindow::SetMenuCaptions()
{
    setMenuText(menuFileItem, "FileItem");
    setMenuText(menuFileExit, "FileExit");
    setMenuText(menuHelpItem, "HelpItem");
    setMenuText(menuHelpContents, "HelpContents");
    setMenuText(menuHelpSearch, "HelpSearch");
    setMenuText(menuHelpAbout, "HelpAbout");
}

void OpenFormWindow::SetMachineNameComboBox()
{
    MachineList list = ReadMachineList();
    MachineNameCombo->clearList();
    for (const auto& n : list.names)
        MachineNameCombo->addItemCp1252(n);
    // With no machine to read, the entry list stays unfilled and currentChoice is left as it was.
    if (!list.infoFor)
        return;
    MachineNameCombo->setListIndex(list.selectIndex);
    ReadMachineInfo(glyphex().Machine, glyphex().ProgramDir, GetMachineInfoFilePath(*list.infoFor));
    SetImageComboBox(*list.infoFor);
}

void OpenFormWindow::MachineNameCombo_Click()
{
    // Machine numbers count from 1 and list positions from 0, so the first name (position 0) is
    // machine 1.
    const int n = MachineNameCombo->listIndex() + 1;
    ReadMachineInfo(glyphex().Machine, glyphex().ProgramDir, GetMachineInfoFilePath(n));
    SetImageComboBox(n);
    SetHelpFileName(n);
}

// Expects entries to be filled already. n is the 1-based machine number; it decides ImageLogoNum,
// and with that which entries are listed.
void OpenFormWindow::SetImageComboBox(int n)
{
    auto& g = glyphex();
    g.ImageLogoNum = imageLogoNumOf(n);
    ui::VbCombo* list = entryList();
    if (list->listCount() > 0)
        list->clearList();
    for (const auto& e : logo::entryList(entries, g.ImageLogoNum))
        list->addItemCp1252(e);
    list->setListIndex(0);
    list->setVisible(true);
    // Combo_Click ignores clicks during the load, so the starting choice is set by hand. OK then
    // has something to resolve before the user touches the list.
    currentChoice = kv::trimBlanks(entries.send);
}

void OpenFormWindow::SetHelpFileName(int)
{
    // A machine shown as "ABC" gives "E_M_ABC.hlp", which openHelp looks up as "E_M_ABC.htm" in
    // the program folder.
    glyphex().HelpFileName = "E_M_" + plat::toAnsi(MachineNameCombo->text()) + ".hlp";
}

void OpenFormWindow::Combo_Click(int index)
{
    if (!listReady)
        return;
    comOK->setEnabled(true);
    if (ui::VbCombo* c = (*Combo)[index])
        currentChoice = kv::trimBlanks(plat::toAnsi(c->text()));
}

void OpenFormWindow::comOK_Click()
{
    auto& g = glyphex();
    if (g.MainWindowReady != 1)
        return;
    // A text that resolveChoice cannot match to an entry gives no job: LogoJob and LogoSlot keep
    // their former values.
    auto choice = resolveChoice(currentChoice, entries);
    if (!choice)
        return;
    g.LogoJob = choice->job;
    g.LogoSlot = choice->slot;
    QtJobViews views;
    RunLogoJob(views, *ui::fileDialogService());
}

// While a send is busy the window must stay, so the click only leaves a request in
// CancelRequested; otherwise it closes the window.
void OpenFormWindow::comCancel_Click()
{
    auto& g = glyphex();
    if (!g.SendBusy)
        unload();
    else
        g.CancelRequested = true;
}

// Calls must come in pairs, lock then unlock. A second lock in a row would save the enabled state
// the first one set, and the unlock would then restore that. Main disables Cancel after loading,
// so a lock from there saves false, enables Cancel for the job, and the unlock disables it again.
void OpenFormWindow::LockMainWindow(bool flag)
{
    auto& g = glyphex();
    if (flag) {
        g.SavedCancelEnabled = comCancel->isEnabled();
        comOK->setEnabled(false);
        comCancel->setEnabled(true);
        entryList()->setEnabled(false);
    } else {
        comOK->setEnabled(true);
        comCancel->setEnabled(g.SavedCancelEnabled);
        entryList()->setEnabled(true);
    }
}

bool OpenFormWindow::onQueryUnload(int)
{
    // Only a start without a mode word asks the user; with one, the window closes without a
    // question, as when Main unloads it after an automatic run.
    if (glyphex().ModeWord.empty())
        return ConfirmExit();
    return true;
}

// Runs the hook that main installs; as Qt's own quit on the last closed window is off there, this
// is what ends the event loop.
void OpenFormWindow::onUnload() { lastWindowGone(); }

}  // namespace logo
