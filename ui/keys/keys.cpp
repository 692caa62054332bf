#include "keys/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "plat/qt_ansi.h"

namespace ui {
namespace {
const std::pair<int, int> kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Backtab, 9},   {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},      {Qt::Key_Pause, 19},  {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},    {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},     {Qt::Key_Up, 38},      {Qt::Key_Right, 39},    {Qt::Key_Down, 40},   {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
};
}  // namespace

int vbKeyCode(int qtKey)
{
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16)
        return 112 + (qtKey - Qt::Key_F1);
    for (auto [q, v] : kKeys)
        if (q == qtKey)
            return v;
    return 0;
}

int qtKeyFromVb(int vbKey)
{
    if ((vbKey >= '0' && vbKey <= '9') || (vbKey >= 'A' && vbKey <= 'Z'))
        return vbKey;
    if (vbKey >= 112 && vbKey <= 127)
        return Qt::Key_F1 + (vbKey - 112);
    for (auto [q, v] : kKeys)
        if (v == vbKey)
            return q;
    return 0;
}

int vbShiftMask(const QKeyEvent* e)
{
    int m = 0;
    if (e->modifiers() & Qt::ShiftModifier)
        m |= 1;
    if (e->modifiers() & Qt::ControlModifier)
        m |= 2;
    if (e->modifiers() & Qt::AltModifier)
        m |= 4;
    return m;
}

int vbKeyAscii(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    QString t = e->text();
    if (t.isEmpty())
        return 0;
    std::string b = plat::toAnsi(t.left(1));
    return b.empty() ? 0 : static_cast<unsigned char>(b[0]);
}

bool dispatchKey(const KeyHandlers& h, QKeyEvent* e, const std::function<void(QKeyEvent*)>& base)
{
    int code = vbKeyCode(e->key());
    if (h.keyDown && code != 0) {
        h.keyDown(code, vbShiftMask(e));
        if (code == 0) {
            e->accept();
            return false;
        }
    }
    int ascii = vbKeyAscii(e);
    if (h.keyPress && ascii != 0) {
        int changed = ascii;
        h.keyPress(changed);
        if (changed == 0) {
            e->accept();
            return false;
        }
        if (changed != ascii) {
            char c = static_cast<char>(changed);
            QString text =
                changed == 13 || changed == 8 || changed == 27 ? QString() : plat::fromAnsi(std::string_view(&c, 1));
            int key = changed == 13   ? Qt::Key_Return
                      : changed == 8  ? Qt::Key_Backspace
                      : changed == 27 ? Qt::Key_Escape
                                      : (text.isEmpty() ? 0 : text.at(0).toUpper().unicode());
            QKeyEvent replaced(e->type(), key, e->modifiers() & ~Qt::ShiftModifier, text);
            base(&replaced);
            e->setAccepted(replaced.isAccepted());
            return true;
        }
    }
    base(e);
    return true;
}

void dispatchKeyUp(const KeyHandlers& h, QKeyEvent* e, const std::function<void(QKeyEvent*)>& base)
{
    int code = vbKeyCode(e->key());
    if (h.keyUp && code != 0) {
        h.keyUp(code, vbShiftMask(e));
        if (code == 0) {
            e->accept();
            return;
        }
    }
    base(e);
}

namespace {

// Sees every key on its way to a widget of the window, once: Qt hands an
// ignored key on to the parents, and those steps are not new keys.
//
// Keys are told apart by address, and a new key often comes at the address
// of the last one (events live on the stack). So a key counts as seen again
// only when it goes to a strict parent of the last target (handed on), or to
// the last target itself before that target was reached: Qt calls the
// application's filters again for the same delivery when a filter was
// installed meanwhile (a window loaded by a key handler installs its own
// preview). A marker filter on the target notes that the delivery got past
// the application's filters.
class KeyPreview : public QObject {
public:
    KeyPreview(QWidget* window, KeyHandlers* h) : QObject(window), handlers_(h), window_(window), mark_(this)
    {
        setObjectName(QStringLiteral("kvKeyPreview"));
        qApp->installEventFilter(this);
    }
    ~KeyPreview() override { qApp->removeEventFilter(this); }
    KeyHandlers* handlers_;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        if (!handlers_ || !o->isWidgetType())
            return false;
        auto* target = static_cast<QWidget*>(o);
        if (target->window() != window_)
            return false;
        if (e == replacement_)
            return false;
        if (e == last_ && last_target_) {
            if (target != last_target_ && target->isAncestorOf(last_target_))
                return false;
            if (target == last_target_ && !reached_)
                return false;
        }
        last_ = e;
        last_target_ = target;
        reached_ = false;
        target->installEventFilter(&mark_);
        const bool swallowed = handle(target, static_cast<QKeyEvent*>(e));
        if (swallowed)
            reached_ = true;  // no filter runs again for it
        return swallowed;
    }

private:
    bool handle(QWidget* target, QKeyEvent* k)
    {
        if (k->type() == QEvent::KeyRelease) {
            int code = vbKeyCode(k->key());
            if (handlers_->keyUp && code != 0) {
                handlers_->keyUp(code, vbShiftMask(k));
                if (code == 0)
                    return true;
            }
            return false;
        }
        int code = vbKeyCode(k->key());
        if (handlers_->keyDown && code != 0) {
            handlers_->keyDown(code, vbShiftMask(k));
            if (code == 0)
                return true;
        }
        int ascii = vbKeyAscii(k);
        if (handlers_->keyPress && ascii != 0) {
            int changed = ascii;
            handlers_->keyPress(changed);
            if (changed == 0)
                return true;
            if (changed != ascii) {
                // The control sees the new character under the same key, so
                // its own KeyDown keeps the key that was pressed.
                char c = static_cast<char>(changed);
                const bool special = changed == 13 || changed == 8 || changed == 27;
                QString text = special ? QString() : plat::fromAnsi(std::string_view(&c, 1));
                int key = changed == 13   ? Qt::Key_Return
                          : changed == 8  ? Qt::Key_Backspace
                          : changed == 27 ? Qt::Key_Escape
                                          : k->key();
                QKeyEvent replaced(k->type(), key, k->modifiers(), text, k->isAutoRepeat());
                replacement_ = &replaced;
                QApplication::sendEvent(target, &replaced);
                replacement_ = nullptr;
                return true;
            }
        }
        return false;
    }

    // Runs among the target's own filters, after every application filter.
    class Mark : public QObject {
    public:
        explicit Mark(KeyPreview* p) : p_(p) {}

    protected:
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e == p_->last_ && o == p_->last_target_)
                p_->reached_ = true;
            return false;
        }

    private:
        KeyPreview* p_;
    };

    QWidget* window_;
    const QEvent* last_ = nullptr;
    QPointer<QWidget> last_target_;
    bool reached_ = false;
    const QEvent* replacement_ = nullptr;
    Mark mark_;
};

}  // namespace

void installKeyPreview(QWidget* window, KeyHandlers* handlers)
{
    if (!window)
        return;
    auto* p = dynamic_cast<KeyPreview*>(
        window->findChild<QObject*>(QStringLiteral("kvKeyPreview"), Qt::FindDirectChildrenOnly));
    if (!handlers) {
        delete p;
        return;
    }
    if (p)
        p->handlers_ = handlers;
    else
        new KeyPreview(window, handlers);
}

}  // namespace ui
