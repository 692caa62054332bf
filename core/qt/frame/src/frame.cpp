/*
 * Keeps the frame's shared state (the window registry, the context object for posted checks and
 * the busy pointer flag) and the small services built on it. Registry and context are made on
 * first use. clearForms drops the context before the windows, so no posted check can run against a
 * window that is gone. The window helpers return quietly when their window is not installed.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include <QLabel>

#include "kavora/app.h"
#include "form/form.h"
#include "kavora/mssage.h"
#include "kavora/reset.h"
#include "plaintext/plaintext.h"
#include "twips/twips.h"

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
}  // namespace

// Made anew after clearForms has deleted it, so fetch it for each use instead of keeping the
// pointer.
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
    // FormHost's destructor drops its window without any handler.
    forms() = Forms{};
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
bool g_screenBusy = false;

// The windows, their context and the busy pointer; the twips overrides the
// windows were laid out with.
[[maybe_unused]] const bool kWindowsReset = addProcessReset(ResetStage::Windows, [] {
    clearForms();
    RestoreScreenPointer();
    ui::twips::resetOverrides();
});
}  // namespace

void SetScreenBusy()
{
    // Qt stacks override cursors. The flag keeps this to one entry, so a single restore is enough
    // however often this is called.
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

void SetDialogMessage(std::string_view text)
{
    ui::FormHost* dilg = forms().DilgForm;
    if (!dilg)
        return;
    QWidget* w = dilg->ensureLoaded();
    auto* label = w->findChild<QLabel*>(QStringLiteral("Label1"));
    if (!label)
        return;
    ui::setPlainText(label, text);
    label->adjustSize();
    // The left edge is worked out from the label's width, so adjustSize has to come first.
    label->move(dialogLabelLeft(w->width(), label->width()), label->y());
    label->repaint();
}

void CharacterPadWindow::setPadTag(const std::string& tag) { ui::form::setTag(ensureLoaded(), tag); }

std::string CharacterPadWindow::padTag() const { return ui::form::tagOf(widget()); }

void OpenCharacterPad(QWidget* target, std::string_view windowTag, std::string_view controlTag,
                      std::string_view padText)
{
    CharacterPadWindow* pad = forms().CodeInForm;
    if (!pad)
        return;
    appState().PadText = std::string(padText);
    pad->setTarget(target);
    // Setting the Tag loads the window, so the text and the target are in place before that. Tags
    // "A" and "B" give "A,B".
    pad->setPadTag(std::string(windowTag) + "," + std::string(controlTag));
    pad->showModal();
}

void RunPrintStep(ui::FormHost& window)
{
    if (services().printStep)
        services().printStep(window);
}

}  // namespace kavora
