/*
 * Connects the Qt widgets to the program logic: the main form forwards menu choices, edits and
 * window events to Program, and the status dialog drives one CommStsRun with timer ticks and
 * cancel requests. The logic answers through hooks and the ProgramView overrides. Its texts are
 * ANSI strings, converted at this border. runStatus() blocks until the run closes, and meanwhile
 * status_ points to the dialog, so that an outside close cancels the run instead of ending the
 * program.
 */
#include "app/views.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "windows/dial_windows.h"
#include "plat/path.h"
#include "plat/qt_ansi.h"
#include "plat/winmsg.h"
#include "placement/placement.h"
#include "program/shared_procs.h"

namespace comm {

// Waits in a local event loop that the timer ends after ms milliseconds. Input events are held
// back rather than lost; they are delivered once a normal loop runs again.
void QtSleeper::sleep(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// ---- status window ----

CommStsView::CommStsView(CommState& st, MeltrinIni& ini, LinkApi& link, Sleeper& sleeper, QWidget* parent)
    : QDialog(parent), run_(st, ini, link, sleeper,
                            CommStsRun::Hooks{[this](bool on) {
                                                  // run_ is declared ahead of the timer and the
                                                  // labels, so these hooks may be called only after
                                                  // the constructor has finished.
                                                  if (on)
                                                      timer1_.start(500);
                                                  else
                                                      timer1_.stop();
                                              },
                                              [this] { closeByProgram(); },
                                              [this](const std::string& s) { lblCommSts_->setText(plat::fromAnsi(s)); },
                                              [this] {
                                                  // The parent is null when the main form was not
                                                  // visible at the start of the run.
                                                  if (parentWidget() && parentWidget()->isMinimized())
                                                      parentWidget()->showNormal();
                                              },
                                              [this](bool on) {
                                                  // The optional's content is the busy state:
                                                  // emplace() creates the cursor object and reset()
                                                  // destroys it.
                                                  if (on)
                                                      busy_.emplace();
                                                  else
                                                      busy_.reset();
                                              }})
{
    setModal(true);
    lblTermNo_ = new QLabel(this);
    lblCommSts_ = new QLabel(this);
    cmdCan_ = new QPushButton(this);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lblTermNo_, 0, Qt::AlignHCenter);
    lay->addWidget(lblCommSts_, 0, Qt::AlignHCenter);
    lay->addWidget(cmdCan_, 0, Qt::AlignHCenter);
    // The terminal label stays hidden; the window is the shorter for it.
    lblTermNo_->hide();
    connect(cmdCan_, &QPushButton::clicked, this, [this] { run_.cancel(); });
    connect(&timer1_, &QTimer::timeout, this, [this] { run_.tick(); });
}

CommStsView::~CommStsView()
{
    // Zero means that run() has created no port window.
    if (wnd_)
        plat::WindowPort::destroy(wnd_);
}

// Loads the texts, queues the activation and then blocks in one of two loops, the dialog's own or
// an unseen one. Both end through closeByProgram().
void CommStsView::run()
{
    bool ok = run_.load();
    setWindowTitle(plat::fromAnsi(run_.caption));
    ui::FitTitle(*this);
    lblTermNo_->setText(plat::fromAnsi(run_.termLabel));
    lblCommSts_->setText(plat::fromAnsi(run_.status));
    cmdCan_->setText(plat::fromAnsi(run_.button));
    // The callback ignores its messages; the handle is what counts, as activate() takes it.
    wnd_ = plat::WindowPort::create("CommForm", run_.caption, [](std::uint32_t, std::uint32_t, std::int32_t) {});
    hidden_ = ok && run_.hiddenRun();
    // Queued, not called: it fires from the loop started below, so the run begins with events
    // already being handled.
    QTimer::singleShot(0, this, [this] { run_.activate(wnd_); });
    // A failed load also takes the unseen road, so the dialog is not shown for it.
    if (hidden_ || !ok) {
        // Nothing to show: run the logic in a loop of its own.
        QEventLoop loop;
        hiddenLoop_ = &loop;
        // A quit() sent before exec() has no effect, so a close that came during load() has to be
        // caught here or the loop would wait for another one.
        if (!closing_)
            loop.exec();
        hiddenLoop_ = nullptr;
    } else {
        exec();
    }
    // Drops a busy cursor that the run left on.
    busy_.reset();
}

void CommStsView::closeByProgram()
{
    // Set first, so that a close event or reject() arriving from here on does not cancel a run
    // that has already ended.
    closing_ = true;
    timer1_.stop();
    if (hiddenLoop_)
        hiddenLoop_->quit();
    else
        done(QDialog::Accepted);
}

void CommStsView::cancelFromOutside() { run_.cancel(); }

// Closing the window by hand counts as a cancel; a close after closeByProgram() does not.
void CommStsView::closeEvent(QCloseEvent* e)
{
    if (!closing_)
        run_.cancel();
    e->accept();
}

// Escape arrives here through QDialog's key handling. During a run it only asks for the cancel,
// and the dialog stays up until the logic closes it.
void CommStsView::reject()
{
    if (!closing_)
        run_.cancel();
    else
        QDialog::reject();
}

void CommStsView::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+Break can be reported as either key.
    if ((e->key() == Qt::Key_Pause || e->key() == Qt::Key_Cancel) && (e->modifiers() & Qt::ControlModifier)) {
        run_.cancel();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---- main window ----

MeltrinForm::MeltrinForm(Program& p, QWidget* parent) : QMainWindow(parent), prog_(p)
{
    txtFileCmd_ = new QPlainTextEdit(this);
    txtFileCmd_->setObjectName("txtFileCmd");
    txtFileCmd_->setLineWrapMode(QPlainTextEdit::NoWrap);
    setCentralWidget(txtFileCmd_);
    resize(640, 420);
    // Reports the user's edits to the program with CR LF line ends, the reverse of the change in
    // setEditorText(). Text set by the program itself is skipped through settingText_.
    connect(txtFileCmd_, &QPlainTextEdit::textChanged, this, [this] {
        if (settingText_)
            return;
        QString t = txtFileCmd_->toPlainText();
        t.replace("\n", "\r\n");
        prog_.textEdited(plat::toAnsi(t));
    });
}

// Defined here because the unique_ptr needs the complete DialWindows type, which the header only
// declares.
MeltrinForm::~MeltrinForm() = default;

DialWindows& MeltrinForm::dialWindows()
{
    // Built on first use and kept, so later calls reach the same windows.
    if (!dial_) {
        DialWindows::EditorHooks h;
        h.runStatus = [this] { runStatus(); };
        h.setText = [this](const std::string& t) {
            // setEditorText() suppresses the change signal, so the program has to be told
            // separately.
            prog_.textEdited(t);
            setEditorText(t);
        };
        h.setCaption = [this](const std::string& c) { prog_.setCaptionText(*this, c); };
        h.wizardClosed = [this] {
            // Enabled first, since a disabled window cannot take the focus given below.
            setEnabled(true);
            // The hand-over text is the editor's now, activated or not.
            prog_.laterActivation(*this);
            activateWindow();
            txtFileCmd_->setFocus();
        };
        dial_ = std::make_unique<DialWindows>(prog_, steadyClock(), std::move(h), this);
    }
    return *dial_;
}

void MeltrinForm::showWizard() { dialWindows().wizard(); }

void MeltrinForm::showInitial() { dialWindows().initial(); }

void MeltrinForm::showDialPad() { dialWindows().dialOn(); }

void MeltrinForm::showAbout() { dialWindows().about(); }

QAction* MeltrinForm::action(int menu, int member) const
{
    const auto& a = actions_[std::size_t(menu)];
    // Member 1 is the first entry; 0 or a number past the end gives null. The menu index is not
    // checked and must be 0 to 3.
    return member >= 1 && std::size_t(member) <= a.size() ? a[std::size_t(member - 1)] : nullptr;
}

void MeltrinForm::setCaption(const std::string& caption) { setWindowTitle(plat::fromAnsi(caption)); }

void MeltrinForm::setEditorText(const std::string& cp1252)
{
    QString t = plat::fromAnsi(cp1252);
    t.replace("\r\n", "\n");
    // setPlainText() emits textChanged at once; the flag keeps that from counting as a user edit.
    settingText_ = true;
    txtFileCmd_->setPlainText(t);
    settingText_ = false;
}

void MeltrinForm::applyMenus(const MainScreenTexts& texts)
{
    menuBar()->clear();
    using Fn = std::function<void()>;
    // Handlers are matched to menu texts by position alone, so the order here must follow the
    // order of the members in MainScreenTexts.
    std::array<std::vector<Fn>, 4> handlers = {
        std::vector<Fn>{[this] { prog_.Open(*this); }, [this] { prog_.Close(*this); }, [this] { prog_.Save(*this); },
                        [this] { prog_.SaveAs(*this); }, [this] { prog_.Communication(*this); },
                        [this] { prog_.OpenAndComm(*this); }, [this] { prog_.CommandWizard(*this); },
                        [this] { showInitial(); }, [this] { prog_.EROff(*this); },
                        [this] {
                            if (prog_.Exit(*this))
                                unloadAndQuit();
                        }},
        std::vector<Fn>{[this] { editCommand(0); }, [this] { editCommand(1); }, [this] { editCommand(2); },
                        [this] { editCommand(3); }, [this] { editCommand(4); }, [this] { txtFileCmd_->selectAll(); }},
        std::vector<Fn>{[this] { showDialPad(); }, [this] { dialWindows().dialOff(); }},
        std::vector<Fn>{[this] { showAbout(); }}};
    for (std::size_t m = 0; m < 4; ++m) {
        menus_[m] = menuBar()->addMenu(plat::fromAnsi(texts.menus[m].title));
        actions_[m].clear();
        // Stops at the shorter list: a text without a handler gets no entry.
        for (std::size_t i = 0; i < texts.menus[m].members.size() && i < handlers[m].size(); ++i) {
            QAction* a = menus_[m]->addAction(plat::fromAnsi(texts.menus[m].members[i]));
            connect(a, &QAction::triggered, this, handlers[m][i]);
            actions_[m].push_back(a);
            // Separators follow the fourth, sixth and ninth entries of the first menu.
            if (m == 0 && (i == 3 || i == 5 || i == 8))
                menus_[m]->addSeparator();
        }
    }
    menus_[2]->setEnabled(texts.dialEnabled);
}

// Acts on whichever text field has the focus, not just the main editor; with the focus elsewhere
// nothing happens. The codes 0 to 4 are undo, cut, copy, paste and delete.
void MeltrinForm::editCommand(int which)
{
    QWidget* w = QApplication::focusWidget();
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        switch (which) {
        case 0: le->undo(); break;
        case 1: le->cut(); break;
        case 2: le->copy(); break;
        case 3: le->paste(); break;
        case 4: le->del(); break;
        }
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        switch (which) {
        case 0: pe->undo(); break;
        case 1: pe->cut(); break;
        case 2: pe->copy(); break;
        case 3: pe->paste(); break;
        // textCursor() returns a copy, but removing through it still changes the document.
        case 4: pe->textCursor().removeSelectedText(); break;
        }
    }
}

void MeltrinForm::moveOffScreen()
{
    // On a 1920 by 1080 primary screen the window goes to 2020, 1180.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().width() + 100, s->geometry().height() + 100);
}

void MeltrinForm::processEvents() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void MeltrinForm::runStatus()
{
    CommStsView view(prog_.st, prog_.ini, prog_.link, prog_.sleeper, isVisible() ? this : nullptr);
    // Points to a local object, so it must be cleared as soon as run() returns.
    status_ = &view;
    view.run();
    status_ = nullptr;
}

void MeltrinForm::firstActivation(const std::string& tail)
{
    if (prog_.firstActivation(*this, tail) == Program::After::Unload)
        unloadAndQuit();
}

void MeltrinForm::unloadAndQuit()
{
    if (unloading_)
        return;
    // Set before events are processed: a close event delivered meanwhile is accepted without
    // asking, and a second call returns at once.
    unloading_ = true;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    prog_.unload();
    hide();
    QApplication::exit(0);
}

void MeltrinForm::outsideClose()
{
    // The cancel ends only the run; the program goes on from runStatus().
    if (status_) {
        status_->cancelFromOutside();
        return;
    }
    // Before the first activation the request is ignored.
    if (!prog_.ActivatedOnce)
        return;
    unloadAndQuit();
}

void MeltrinForm::closeEvent(QCloseEvent* e)
{
    if (unloading_) {
        e->accept();
        return;
    }
    // The close box asks before unsaved edits go.
    if (!prog_.CloseBox(*this)) {
        e->ignore();
        return;
    }
    e->accept();
    unloadAndQuit();
}

bool MeltrinForm::event(QEvent* e)
{
    // The first activation is left to firstActivation(); only later ones are passed on here.
    if (e->type() == QEvent::WindowActivate && prog_.ActivatedOnce)
        prog_.laterActivation(*this);
    return QMainWindow::event(e);
}

}  // namespace comm
