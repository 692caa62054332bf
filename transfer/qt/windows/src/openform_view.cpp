/*
 * Offers four tasks and turns clicks and keys into calls on OpenFormLogic, which calls back
 * through the OpenFormPorts overrides to load windows, set the pointer and run the logo tool. The
 * tasks are labels, so eventFilter() supplies what a button would bring: mouse, keys, a focus mark
 * and a red hover colour. createWidget() builds the controls with design texts, and onLoad() puts
 * the configured texts in before it starts the logic.
 */
#include <QApplication>
#include <algorithm>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

#include "form/dialogkeys.h"
#include "cursor/cursor.h"
#include "form/form.h"
#include "kavora/app.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "plat/fs.h"
#include "plaintext/plaintext.h"
#include "transfer/convert.h"
#include "transfer/views.h"
#include "twips/twips.h"

namespace transfer {

using namespace kavora;

namespace {

// These three arrays, choices_ and saved_ share one index, and choose() in eventFilter() ties it
// to an action, so a new order has to be made everywhere: index 2 is ComLogoMake, MakeLogoData and
// logoMakeClick().
const char* const kChoiceNames[4] = {"New_ECR_data", "Update_ECR_data", "ComLogoMake", "SettingCOM"};
const char* const kChoiceKeys[4] = {"NewEcrData", "UpdateEcrData", "MakeLogoData", "Set_COM"};
const char* const kChoiceDesign[4] = {"New ECR data", "Update ECR data", "Make LOGO data", "Communication settings"};
const QColor kRed(255, 0, 0);

using ui::form::placed;

// A null pointer or a widget of another kind is left alone, as qobject_cast gives null for both.
void setCaptionFrom(QWidget* w, const std::string& text)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        ui::setPlainText(l, text);
    else if (auto* b = qobject_cast<QPushButton*>(w))
        ui::setButtonText(b, text);
}

// Gives the text in cp1252, as ButtonCaptionText() is handed it, and an empty string for a widget
// that is neither label nor push button.
std::string captionOf(QWidget* w)
{
    QString t;
    if (auto* l = qobject_cast<QLabel*>(w))
        t = l->text();
    else if (auto* b = qobject_cast<QPushButton*>(w))
        t = b->text();
    return ui::toCp1252(t);
}

}  // namespace

OpenFormWindow::OpenFormWindow(TransferEnv& env)
    : FormHost(QStringLiteral("OpenForm")), env_(env), logic_(env.run, env.DataOrigin, *this)
{
    // Called from the body, when the members declared after logic_, such as logoTool_ and
    // busyCursors_, are initialised too, in case the logic calls back into a port.
    logic_.created();
}

QWidget* OpenFormWindow::createWidget()
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("OpenForm"));
    w->setFixedSize(ui::twips::toPixels(6600), ui::twips::toPixels(5040));
    // Without tracking Qt reports moves only while a button is held. The labels need it to turn
    // red, and the window needs it to turn them back.
    w->setMouseTracking(true);
    w->installEventFilter(this);

    auto* machine = placed<QLabel>(w, "lblMachine", 240, 120, 6120, 360);
    QFont big = machine->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    machine->setFont(big);
    auto* heading = placed<QLabel>(w, "Label1", 240, 600, 6120, 300);
    ui::setPlainText(heading, std::string_view("Select the job:"));
    // Rows are 540 apart, starting at 1080: the last one (i = 3) runs from 2700 to 3060 and so
    // ends above the All RAM button at 3360.
    for (int i = 0; i < 4; ++i) {
        auto* c = placed<QLabel>(w, kChoiceNames[i], 600, 1080 + i * 540, 5400, 360);
        ui::setPlainText(c, std::string_view(kChoiceDesign[i]));
        QFont f = c->font();
        f.setUnderline(true);
        c->setFont(f);
        c->setMouseTracking(true);
        c->installEventFilter(this);
        // A task is reached by Tab like a button and marked while it has the
        // focus; Enter or Space chooses it as a click does.
        c->setFocusPolicy(Qt::StrongFocus);
        c->setFrameShadow(QFrame::Plain);
        c->setCursor(ui::handCursor(globals().ProgramDir));
        QPalette p = c->palette();
        // The text colour doubles as the hover state: a label counts as lit when its WindowText is
        // kRed, so the resting colour must be a different one.
        p.setColor(QPalette::WindowText, QColor(0, 0, 128));
        c->setPalette(p);
        choices_[i] = c;
    }
    auto* ram = placed<QPushButton>(w, "All_RAM_BoR", 240, 3360, 1800, 420);
    ram->setText(QStringLiteral("All RAM"));
    // It has no action: shown disabled, so Tab passes it and a click does
    // not look as if it did something.
    ram->setEnabled(false);
    auto* ok = placed<QPushButton>(w, "comOK", 2520, 4320, 1200, 420);
    ok->setText(QStringLiteral("OK"));
    auto* cancel = placed<QPushButton>(w, "comCancel", 3840, 4320, 1200, 420);
    cancel->setText(QStringLiteral("Cancel"));
    auto* help = placed<QLabel>(w, "Image3", 5880, 4320, 420, 420);
    help->setText(QStringLiteral("?"));
    help->setAlignment(Qt::AlignCenter);
    help->setFrameShape(QFrame::Box);
    help->setCursor(ui::handCursor(globals().ProgramDir));
    help->installEventFilter(this);
    // A Tab stop after Cancel, like the tasks; boxed at rest, so the focus
    // shows as a heavier frame.
    help->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(cancel, help);

    ui::form::setDialogKeys(w, nullptr, nullptr);

    connect(ok, &QPushButton::clicked, this, [this] { logic_.comOKClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { logic_.comCancelClick(); });
    // Set last: eventFilter() goes through choices_ for the window's moves only when o equals w_,
    // so by then all four labels exist.
    w_ = w;
    return w;
}

void OpenFormWindow::onLoad()
{
    appState().TemplateToggle = 0;
    QWidget* w = widget();
    ui::setCaption(w, WindowTitleText());
    ui::setPlainText(w->findChild<QLabel*>(QStringLiteral("lblMachine")), GetMesText("SECTION", "MachienName"));
    for (int i = 0; i < 4; ++i)
        setCaptionFrom(choices_[i], ButtonCaptionText(kChoiceKeys[i], captionOf(choices_[i])));
    auto* ram = w->findChild<QPushButton*>(QStringLiteral("All_RAM_BoR"));
    setCaptionFrom(ram, ButtonCaptionText("ECR2PC_BoR", captionOf(ram)));
    // With no text found, the design heading stays.
    if (auto title = GetMesText("Load/Save", "Title"); !isMissing(title))
        ui::setPlainText(w->findChild<QLabel*>(QStringLiteral("Label1")), title);
    if (env_.center)
        env_.center(*w);
    logic_.load();
}

// Only the close box asks; every other mode passes without a question. ExitOnUnload is set after
// the yes, so a refused close leaves it as it was.
bool OpenFormWindow::onQueryUnload(int mode)
{
    if (mode != CloseBox)
        return true;
    if (!ConfirmExit())
        return false;
    appState().ExitOnUnload = true;
    return true;
}

// Runs for unloadSelf() as well as for the close box, with no test of the cause here.
void OpenFormWindow::onUnload() { EndApplication(); }

// Filters for the window, the four tasks and the help label. The choosing keys are consumed here;
// everything else goes on to FormHost::eventFilter() after it has been handled.
bool OpenFormWindow::eventFilter(QObject* o, QEvent* e)
{
    const bool isChoice = std::find(std::begin(choices_), std::end(choices_), o) != std::end(choices_);
    const bool isHelp = !isChoice && o->objectName() == QLatin1String("Image3");
    auto openHelp = [this] {
        if (env_.openDocument)
            (void)env_.openDocument(globals().ProgramDir + "index.htm");
    };
    auto choose = [this](QObject* c) {
        if (c == choices_[0])
            logic_.newEcrDataClick();
        else if (c == choices_[1])
            logic_.updateEcrDataClick();
        else if (c == choices_[2])
            logic_.logoMakeClick();
        else if (c == choices_[3])
            logic_.settingComClick();
    };
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (isChoice)
            choose(o);
        else if (isHelp)
            openHelp();
    } else if ((isChoice || isHelp) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Qt marks the keypad's Enter with KeypadModifier, so that flag is masked out. Shift, Ctrl
        // or Alt held with the key makes plain false, and the key goes on to the base filter.
        const bool plain = (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space)) {
            // A held key chooses once: its repeats are consumed too, but start nothing.
            if (!k->isAutoRepeat()) {
                if (isHelp)
                    openHelp();
                else
                    choose(o);
            }
            return true;
        }
    } else if ((isChoice || isHelp) && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        // A label being destroyed loses its focus once it is no longer a label.
        if (auto* label = qobject_cast<QLabel*>(o)) {
            if (isHelp)
                label->setLineWidth(e->type() == QEvent::FocusIn ? 3 : 1);
            else
                label->setFrameShape(e->type() == QEvent::FocusIn ? QFrame::Box : QFrame::NoFrame);
        }
    } else if (e->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint pos = me->position().toPoint();
        for (QLabel* c : choices_)
            if (o == c)
                highlight(c, pos);
        if (o == w_) {
            const std::string here = std::to_string(pos.x()) + '\t' + std::to_string(pos.y());
            // A red label gets its saved colour back when the window's position differs from the
            // label's tag, for example a tag of 12 and 8 against 300 and 200. Equal text leaves it
            // red.
            for (int i = 0; i < 4; ++i)
                if (choices_[i]->palette().color(QPalette::WindowText) == kRed &&
                    ui::form::tagOf(choices_[i]) != here) {
                    QPalette p = choices_[i]->palette();
                    p.setColor(QPalette::WindowText, saved_[i]);
                    choices_[i]->setPalette(p);
                }
        }
    }
    return FormHost::eventFilter(o, e);
}

// Turns a label red and keeps its former colour in saved_. The tag is rewritten on every move,
// ahead of the early return, because eventFilter() compares the window's moves with the latest
// one.
void OpenFormWindow::highlight(QLabel* label, QPoint pos)
{
    ui::setPlainToolTip(label, GetToolTipText("click"));
    ui::form::setTag(label, std::to_string(pos.x()) + '\t' + std::to_string(pos.y()));
    // Going on with a label that is already red would store red in saved_, and its resting colour
    // would be lost.
    if (label->palette().color(QPalette::WindowText) == kRed)
        return;
    // Any other red label is put back first, so one at most is lit. Going from label 0 straight to
    // label 1 restores 0 from saved_[0] and fills saved_[1].
    for (int i = 0; i < 4; ++i) {
        if (choices_[i] != label && choices_[i]->palette().color(QPalette::WindowText) == kRed) {
            QPalette p = choices_[i]->palette();
            p.setColor(QPalette::WindowText, saved_[i]);
            choices_[i]->setPalette(p);
        }
        if (choices_[i] == label)
            saved_[i] = label->palette().color(QPalette::WindowText);
    }
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, kRed);
    label->setPalette(p);
}

// --- what the logic opens ---

void OpenFormWindow::loadDriver()
{
    // Loading is what runs the transfer step, in CrTempFormWindow::onLoad(); unloadDriver() has to
    // come between two steps for the form to load again.
    if (forms().CrTempForm)
        forms().CrTempForm->ensureLoaded();
}

void OpenFormWindow::unloadDriver()
{
    if (forms().CrTempForm)
        forms().CrTempForm->unload();
}

void OpenFormWindow::showHomeCard()
{
    // The name is in place before the window shows, and it changes even when there is no
    // StartForm.
    globals().CurrentCardName = "StartForm";
    if (forms().StartForm)
        forms().StartForm->show();
}

bool OpenFormWindow::homeCardLoaded() { return appState().StartFormLoaded == 1; }

void OpenFormWindow::unloadHomeCard()
{
    if (forms().StartForm)
        forms().StartForm->unload();
    // Cleared even without a form, so homeCardLoaded() answers false from here on.
    appState().StartFormLoaded = 0;
}

// The tests go from form to widget to list, each guarding the next. A Combo2 that is not found
// counts as disabled, as does one whose parent is disabled.
bool OpenFormWindow::homeCardListEnabled()
{
    HomeWindow* home = forms().StartForm;
    if (!home || !home->isLoaded() || !home->widget())
        return false;
    QWidget* list = home->widget()->findChild<QWidget*>(QStringLiteral("Combo2"));
    return list && list->isEnabled();
}

void OpenFormWindow::unloadSelf() { unload(); }

void OpenFormWindow::setVisible(bool visible)
{
    if (visible)
        show();
    else
        hide();
}

void OpenFormWindow::setBusyPointer(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyCursors_;
    } else {
        // One false undoes every true before it: after three true calls busyCursors_ is 3 and
        // three cursors are popped. The count limits this to as many as this window pushed.
        while (busyCursors_ > 0) {
            QApplication::restoreOverrideCursor();
            --busyCursors_;
        }
        // The start-up leaves its hourglass to the first window's load.
        RestoreScreenPointer();
    }
}

void OpenFormWindow::suspendExitOnUnload() { SuspendExitOnUnload(); }

void OpenFormWindow::showSettingsDialog()
{
    if (forms().CreateCMDForm)
        forms().CreateCMDForm->showModal();
}

bool OpenFormWindow::scrambleDataFile() { return ScrambleDataFile(); }

void OpenFormWindow::deleteTempFiles() { DeleteTempFiles(); }

bool OpenFormWindow::startLogoTool()
{
    plat::StartResult r = plat::startProcess(globals().ProgramDir + "glyphex.exe ChildSendUncndMT", plat::Show::Show,
                                             {}, plat::Lifetime::EndsWithStarter);
    // A pid of 0 means the start failed; logoTool_ is then left as it was. On success the process
    // moves into logoTool_, where waitLogoTool() finds it.
    if (r.process.pid() == 0)
        return false;
    logoTool_ = std::move(r.process);
    return true;
}

void OpenFormWindow::waitLogoTool()
{
    // Needs a startLogoTool() that returned true. The callback lets the windows take input during
    // the wait, whereas the fallback blocks this thread with no time limit. The process is closed
    // after either one.
    if (env_.waitForProcess)
        env_.waitForProcess(logoTool_);
    else
        logoTool_.wait(plat::kInfinite);
    logoTool_.close();
}

void OpenFormWindow::decipherMRS() { RunScrambleMRS(); }

bool OpenFormWindow::makeLogoData(std::int32_t logoIsHeader)
{
    // An unset callback gives the same false as a failed build.
    return env_.makeLogoData && env_.makeLogoData(logoIsHeader);
}

}  // namespace transfer
