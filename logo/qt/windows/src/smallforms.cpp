/*
 * Holds the small message window, the about box and the bridge through which a job opens its
 * dialogs. The message window shows and paints itself while loading, whereas the about box is
 * loaded first and shown modally by ShowAboutForm. The bridge talks to its dialogs through the
 * shared glyphex() state: the window type goes in before the dialog opens, and the answer is read
 * back once it closes.
 */
#include <QPushButton>

#include "form/dialogkeys.h"

#include "logo/app.h"
#include "logo/windows.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"
#include "twips/twips.h"
#include "vblabel/vblabel.h"

namespace logo {
namespace {

using ui::twips::setTwipsRect;

}  // namespace

DilgFormWindow::DilgFormWindow() : ui::FormHost("DilgForm") {}

QWidget* DilgFormWindow::createWidget()
{
    auto* w = new QWidget;
    w->setObjectName("DilgForm");
    w->setWindowTitle("EMBLEMOR");
    Label1 = new ui::VbLabel(w);
    Label1->setObjectName("Label1");
    // SetDialogMessage centres the label by its current width, so that width has to follow the
    // text.
    Label1->setAutoSize(true);
    setTwipsRect(w, 0, 0, 4800, 1200);
    setTwipsRect(Label1, 240, 420, 4320, 255);
    return w;
}

void DilgFormWindow::onLoad()
{
    ui::setCaption(widget(), windowTitle());
    ui::CenterForm(*widget());
    // With a job already set the caption is left alone here, and SetDialogMessage can fill it.
    if (glyphex().LogoJob == 0)
        Label1->setCaptionCp1252(GetMessageText(30, 2));
    widget()->show();
    // repaint() draws at once instead of waiting for the event loop, which is not yet running when
    // Main loads this window.
    widget()->repaint();
}

AboutFormWindow::AboutFormWindow() : ui::FormHost("AboutForm") {}

QWidget* AboutFormWindow::createWidget()
{
    auto* w = new QWidget;
    w->setObjectName("AboutForm");
    Label1 = new ui::VbLabel(w);
    Label1->setObjectName("Label1");
    Label1->setCaption("EMBLEMOR Version 1.0");
    Label3 = new ui::VbLabel(w);
    Label3->setObjectName("Label3");
    Label2 = new ui::VbLabel(w);
    Label2->setObjectName("Label2");
    Command1 = new QPushButton("OK", w);
    Command1->setObjectName("Command1");
    setTwipsRect(w, 0, 0, 5400, 2700);
    setTwipsRect(Label1, 360, 300, 4680, 255);
    setTwipsRect(Label3, 360, 660, 4680, 255);
    setTwipsRect(Label2, 360, 1020, 4680, 255);
    setTwipsRect(Command1, 2040, 1620, 1215, 375);
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { unload(); });
    // The one button serves as both the OK and the Cancel button of the dialog keys.
    ui::form::setDialogKeys(w, Command1, Command1);
    return w;
}

void AboutFormWindow::onLoad()
{
    ui::setCaption(widget(), windowTitle());
    std::string ok = GetMesText("Command Button", "OK");
    if (!isNull(ok))
        ui::setButtonText(Command1, ok);
    Label1->setCaptionCp1252(GetMessageText(10, 1));
    Label3->setCaptionCp1252(GetMessageText(10, 2));
    Label2->setCaptionCp1252(GetMessageText(10, 3));
    ui::CenterForm(*widget());
}

bool QtJobViews::showImageMsgBox(int type)
{
    auto& f = forms();
    // Set before the form is created or shown, so the type is in place by the time its code runs.
    glyphex().WindowType = type;
    if (!f.ImageMsgBox)
        f.ImageMsgBox = std::make_unique<ImageMsgBoxForm>();
    f.ImageMsgBox->showModal();
    return glyphex().Confirmed;
}

bool QtJobViews::showImageWindow(int type)
{
    auto& f = forms();
    glyphex().WindowType = type;
    // The form is created on first use and kept for later calls, until clearForms drops it.
    if (!f.ImageWindow)
        f.ImageWindow = std::make_unique<ImageWindowForm>();
    f.ImageWindow->showModal();
    return glyphex().Confirmed;
}

// Does nothing when the main window has not been created or is not loaded.
void QtJobViews::lockMainWindow(bool lock)
{
    if (forms().OpenForm && forms().OpenForm->isLoaded())
        forms().OpenForm->LockMainWindow(lock);
}

}  // namespace logo
