/*
 * Takes a window through load, show, activation and unload, and ends the process when asked.
 * Showing goes through ensureLoaded(), which installs the host as event filter on the widget; from
 * there a close event becomes unload() and a programmatic hide ends a running modal loop.
 * Activation can arrive from the filter or from the event queue, and activationDue_ lets one of
 * them through per show.
 */
#include "formhost/formhost.h"

#include <QCloseEvent>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "plat/init.h"

namespace ui {
namespace {
std::function<void(FormHost&)>& modalHook()
{
    static std::function<void(FormHost&)> hook;
    return hook;
}
std::vector<std::function<void()>>& endHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

FormHost::FormHost(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

FormHost::~FormHost()
{
    // A showModal() still on the stack gets its loop ended here and notices through its QPointer
    // that the host is gone.
    endModal();
    if (widget_) {
        widget_->removeEventFilter(this);
        widget_->deleteLater();
    }
}

QWidget* FormHost::ensureLoaded()
{
    if (loaded_)
        return widget_;
    QWidget* w = createWidget();
    widget_ = w;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->installEventFilter(this);
    // Flagged before the handler runs: a Load handler that touches its own
    // window must not load it a second time.
    loaded_ = true;
    ++loads_;
    onLoad();
    emit loaded();
    return widget_;
}

bool FormHost::unload(int mode)
{
    // A nested call gets false while the query is still being asked, and true from inside
    // onUnload(), where loaded_ is already cleared.
    if (!loaded_ || unloading_)
        return !loaded_;
    unloading_ = true;
    if (!onQueryUnload(mode)) {
        unloading_ = false;
        return false;
    }
    QWidget* w = widget_;
    // State is cleared before onUnload() so that a handler touching the window loads a fresh one;
    // w keeps hold of the old widget.
    loaded_ = false;
    widget_ = nullptr;
    activationDue_ = false;
    endModal();
    if (w) {
        w->removeEventFilter(this);
        w->hide();
    }
    onUnload();
    unloading_ = false;
    if (w)
        releaseWidget(w);
    emit unloaded();
    return true;
}

void FormHost::show()
{
    QWidget* w = ensureLoaded();
    if (!w)
        return;
    // A program started hidden keeps its first window hidden.
    static bool firstDecided = false;
    if (!firstDecided && w->isWindow()) {
        firstDecided = true;
        if (!plat::consumeFirstWindowShow())
            return;
    }
    if (w->isVisible())
        return;
    // Set before the show, since the activation event may arrive during it.
    activationDue_ = true;
    w->show();
    // Offscreen and some window managers never activate the window: the
    // activation then comes from the queue, once.
    QMetaObject::invokeMethod(
        this, [this] { runActivation(); }, Qt::QueuedConnection);
}

void FormHost::showModal()
{
    QWidget* w = ensureLoaded();
    if (!w || modalLoop_)
        return;
    // Qt applies a changed modality only when the window is next shown, so a visible one is hidden
    // first.
    if (w->isVisible() && w->windowModality() != Qt::ApplicationModal)
        w->hide();
    w->setWindowModality(Qt::ApplicationModal);
    show();
    // Without a visible window no hide would come to end the loop, so it is not entered.
    if (!widget_ || !widget_->isVisible()) {
        if (widget_)
            widget_->setWindowModality(Qt::NonModal);
        return;
    }
    QPointer<FormHost> self(this);
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    // The host may have been destroyed during the loop; no member may be touched before this
    // check.
    if (!self)
        return;
    modalLoop_ = nullptr;
    if (widget_ && !widget_->isVisible())
        widget_->setWindowModality(Qt::NonModal);
}

void FormHost::endModal()
{
    if (modalLoop_) {
        modalLoop_->quit();
        modalLoop_ = nullptr;
    }
}

void FormHost::runActivation()
{
    if (!activationDue_ || !widget_ || !widget_->isVisible())
        return;
    activationDue_ = false;
    onActivate();
    emit activated();
    // Checked again because the activation handlers may have hidden or unloaded the window.
    if (modalLoop_ && widget_ && modalHook())
        modalHook()(*this);
}

void setModalActivationHook(std::function<void(FormHost&)> hook) { modalHook() = std::move(hook); }

void FormHost::hide()
{
    if (widget_)
        widget_->hide();
}

void FormHost::raise()
{
    QWidget* w = ensureLoaded();
    if (!w)
        return;
    w->raise();
    w->activateWindow();
}

bool FormHost::eventFilter(QObject* o, QEvent* e)
{
    if (o == widget_ && e->type() == QEvent::Close) {
        // The close is refused to Qt in either case: unload() hides the widget itself, or the
        // query keeps it open.
        e->ignore();
        unload(CloseBox);
        return true;
    }
    if (o == widget_ && e->type() == QEvent::WindowActivate)
        runActivation();
    // A minimised window gets a spontaneous hide but stays shown.
    if (o == widget_ && e->type() == QEvent::Hide && !e->spontaneous()) {
        activationDue_ = false;
        endModal();
    }
    return QObject::eventFilter(o, e);
}

bool swapUnload(FormHost& form, const std::function<void()>& suspend, const std::function<void()>& rearm)
{
    if (!form.isLoaded())
        return true;
    if (suspend)
        suspend();
    if (form.unload(FormHost::FromCode))
        return true;
    if (rearm)
        rearm();
    return false;
}

void addEndProcessHook(std::function<void()> hook) { endHooks().push_back(std::move(hook)); }

void endProcess(int code)
{
    for (auto& h : endHooks())
        h();
    // _Exit skips the usual flushing of streams, so it is done here, after the hooks have written.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace ui
