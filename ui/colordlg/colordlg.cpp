/*
 * Routes a colour request to the set service, or to QColorDialog when there is none, and
 * implements the scripted service that answers from a queue.
 */
#include "colordlg/colordlg.h"

#include <QApplication>
#include <QColorDialog>

namespace ui {

namespace {

ColorDialogService*& current()
{
    static ColorDialogService* s = nullptr;
    return s;
}

}  // namespace

void setColorDialogService(ColorDialogService* service) { current() = service; }

ColorDialogService* colorDialogService() { return current(); }

std::optional<QColor> chooseColor(const QColor& initial)
{
    if (ColorDialogService* s = current())
        return s->choose(initial);
    const QColor c = QColorDialog::getColor(initial, QApplication::activeWindow());
    // QColorDialog reports a cancel as an invalid colour.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

// The earlier service is saved before this one takes its place.
ScriptedColorDialogs::ScriptedColorDialogs() : previous_(current()) { current() = this; }

ScriptedColorDialogs::~ScriptedColorDialogs() { current() = previous_; }

std::optional<QColor> ScriptedColorDialogs::choose(const QColor&)
{
    // Counted even when no answer is left.
    ++requests_;
    if (answers_.empty())
        return std::nullopt;
    auto a = answers_.front();
    answers_.pop_front();
    return a;
}

}  // namespace ui
