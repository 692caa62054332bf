/*
 * Keeps pasted text out of a widget with an event filter that is the widget's child. A dynamic
 * property on the widget holds the filter and is the only record of the hook, so Hook, UnHook and
 * isHooked all go by it.
 */
#include "nopaste/nopaste.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariant>
#include <QWidget>

namespace ui {
namespace {
const char* kFilter = "kvNoPasteFilter";
const char* kDrops = "kvNoPasteDrops";

bool isPasteKey(QKeyEvent* k)
{
    if (k->matches(QKeySequence::Paste))
        return true;
    // Shift+Insert is not the paste key on every platform theme.
    return k->key() == Qt::Key_Insert && (k->modifiers() & Qt::ShiftModifier);
}
}  // namespace

bool NoPasteFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        if (isPasteKey(static_cast<QKeyEvent*>(event))) {
            // Accepting a ShortcutOverride makes Qt deliver the key as a KeyPress instead of
            // firing a matching shortcut, such as a menu's; that KeyPress is then swallowed by the
            // true below.
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
            return true;
        break;
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void Hook(QWidget* box)
{
    if (!box || isHooked(box))
        return;
    auto* f = new NoPasteFilter(box);
    box->installEventFilter(f);
    // A scroll area receives mouse, drop and context menu events on its viewport, so a filter on
    // the box alone would miss them.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(box))
        area->viewport()->installEventFilter(f);
    box->setProperty(kFilter, QVariant::fromValue(static_cast<QObject*>(f)));
    // Saved before drops are turned off, so UnHook restores the box's own setting, whether on or
    // off.
    box->setProperty(kDrops, box->acceptDrops());
    box->setAcceptDrops(false);
}

void UnHook(QWidget* box)
{
    if (!box || !isHooked(box))
        return;
    QObject* f = box->property(kFilter).value<QObject*>();
    box->removeEventFilter(f);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(box))
        area->viewport()->removeEventFilter(f);
    delete f;
    box->setAcceptDrops(box->property(kDrops).toBool());
    box->setProperty(kFilter, QVariant());
    box->setProperty(kDrops, QVariant());
}

bool isHooked(const QWidget* box) { return box && box->property(kFilter).value<QObject*>() != nullptr; }

}  // namespace ui
