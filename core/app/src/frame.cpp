/*
 * Keeps the registry of main windows, the context object for posted checks and the busy state of
 * the pointer. Registry and context live in function-local statics; clearForms empties both, and
 * the next frameContext call makes a new context. The pointer state is independent of them.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include "kavora/app.h"

namespace kavora {

Forms& forms()
{
    static Forms f;
    return f;
}

namespace {
QObject*& contextRef()
{
    static QObject* ctx = nullptr;
    return ctx;
}
} // namespace

QObject* frameContext()
{
    if (!contextRef())
        contextRef() = new QObject;
    return contextRef();
}

void clearForms()
{
    // Checks posted for the dropped windows go with them.
    delete contextRef();
    contextRef() = nullptr;
    Forms& f = forms();
    // FormHost's destructor drops its window without any handler.
    for (ui::FormHost* h : {static_cast<ui::FormHost*>(f.OpenForm), f.SalesForm,
                            static_cast<ui::FormHost*>(f.StartForm), f.TaxForm,
                            static_cast<ui::FormHost*>(f.Template1), static_cast<ui::FormHost*>(f.Template2),
                            f.MeltrinWaitForm, f.AboutForm, f.DilgForm, f.CodeInForm})
        delete h;
    f = Forms{};
    // Objects the windows left to deleteLater are destroyed now, without waiting for an event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
bool g_screenBusy = false;
}

void SetScreenBusy()
{
    // Qt stacks override cursors, so a second one would survive the single restore.
    if (g_screenBusy)
        return;
    g_screenBusy = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void RestoreScreenPointer()
{
    if (!g_screenBusy)
        return;
    g_screenBusy = false;
    QGuiApplication::restoreOverrideCursor();
}

void ShowAboutForm()
{
    if (forms().AboutForm)
        forms().AboutForm->show();
}

} // namespace kavora
