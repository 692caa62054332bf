// An entry box that refuses pasted text: Ctrl+V, Shift+Insert, a middle
// click, a drop and the context menu are swallowed; typing is unaffected.
#pragma once

#include <QObject>

class QWidget;

namespace ui {

class NoPasteFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs / removes the filter on a text box. Both are idempotent: a second
// Hook keeps the one filter, UnHook without Hook does nothing.
void Hook(QWidget* textBox);
void UnHook(QWidget* textBox);
bool isHooked(const QWidget* textBox);

}  // namespace ui
