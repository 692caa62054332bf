/*
 * Runs the conversion while the window loads, shows the resulting picture with its print duty and
 * lets the user send, save or cancel. onLoad does the work in order: captions, conversion,
 * picture, layout, then the warning if one is due. A failed conversion is only noted there, and
 * onActivate closes the window. The buttons delete the preview bitmap, store the answer in
 * glyphex().Confirmed and unload the form.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "form/dialogkeys.h"

#include "logo/convertjob.h"
#include "logo/layout.h"
#include "logo/numbers.h"
#include "logo/windows.h"
#include "msgbox/msgbox.h"
#include "plaintext/plaintext.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "twips/twips.h"
#include "vblabel/vblabel.h"

namespace logo {
namespace {

using ui::twips::setTwipsRect;
using ui::twips::twipsRect;

void setButtonCaption(QPushButton* b, const char* key)
{
    std::string t = GetMesText("Command Button", key);
    // If the message file has no text for the key, the present caption stays.
    if (!isNull(t))
        ui::setButtonText(b, t);
}

}  // namespace

ImageWindowForm::ImageWindowForm() : ui::FormHost("ImageWindow") {}

QWidget* ImageWindowForm::createWidget()
{
    auto* w = new QWidget;
    w->setObjectName("ImageWindow");
    w->setWindowTitle("LOGO Image");
    ImageBox = new QLabel(w);
    ImageBox->setObjectName("ImageBox");
    ImageBox->setFrameShape(QFrame::Panel);
    ImageBox->setFrameShadow(QFrame::Sunken);
    // The picture starts at the top left corner of the box, which the layout makes 4 pixels larger
    // than the data each way.
    ImageBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTwipsRect(ImageBox, 0, 0, 5460, 1860);
    auto* b0 = new QPushButton("Home", w);
    setTwipsRect(b0, 120, 2340, 975, 375);
    Command1 = std::make_unique<ui::ControlArray<QPushButton>>("Command1", b0);
    // Button 1 is made from button 0 and is shown, like it, by LayoutImageWindow.
    QPushButton* b1 = Command1->load(1);
    b1->setText("Cancel");
    Command1->onEachElement([this](QPushButton& b, int index) {
        QObject::connect(&b, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
    });
    ui::form::setDialogKeys(w, b0, b1);  // Send (or Save) and Cancel
    Label1 = new ui::VbLabel(w);
    Label1->setObjectName("Label1");
    Label1->setAutoSize(true);
    Label1->setCaption("Prnt Duty :");
    Label2 = new ui::VbLabel(w);
    Label2->setObjectName("Label2");
    Label2->setAutoSize(true);
    return w;
}

void ImageWindowForm::onLoad()
{
    auto& g = glyphex();
    // The results of an earlier load are cleared first, so a failure below cannot leave an old
    // duty or confirmation behind.
    ConvertFailed = false;
    g.Confirmed = false;
    duty = 0;
    r1 = 0;
    // Qt stacks override cursors, so each way out of this function has to restore it exactly once.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SetImageWindowCaptions();
    const ConversionResult c = RunConversion();
    if (c.failed) {
        g.Confirmed = false;
        QGuiApplication::restoreOverrideCursor();
        // The form stays loaded for now, with no picture or duty shown; onActivate unloads it.
        ConvertFailed = true;
        return;
    }
    duty = c.duty;
    r1 = c.r1;
    ShowImageBmp();
    LayoutImageWindow();
    Label1->setCaptionCp1252(GetMessageText(60, 2) + FormatPercent(duty, 3));
    (*Command1)[0]->setEnabled(true);
    // Label2 gets its text before the second layout, which reads its width to make room. After the
    // message the first button is disabled, leaving Cancel as the answer.
    if (warningDue(duty, g.Machine.DutyLimit, r1)) {
        Label2->setCaptionCp1252(GetMessageText(60, 3));
        LayoutImageWindow();
        ui::msgBox(ConvertResultText(duty, r1, g.Machine.DutyLimit), ui::vbOKOnly, GetMessageText(60, 10));
        (*Command1)[0]->setEnabled(false);
    } else {
        // An empty caption is how LayoutImageWindow knows that there is no warning.
        Label2->setCaption(QString());
    }
    QGuiApplication::restoreOverrideCursor();
}

void ImageWindowForm::onActivate()
{
    if (ConvertFailed)
        unload();
}

void ImageWindowForm::SetImageWindowCaptions()
{
    ui::setCaption(widget(), GetMessageText(60, 1));
    // Type 4 sends the picture; any other type gets the Save caption.
    if (glyphex().WindowType == 4)
        setButtonCaption((*Command1)[0], "Send");
    else
        setButtonCaption((*Command1)[0], "Save");
    setButtonCaption((*Command1)[1], "Cancel");
}

void ImageWindowForm::ShowImageBmp()
{
    QPixmap pix;
    auto native = plat::toNative(glyphex().ProgramDir + "Image.bmp", plat::PathMode::Existing);
    // A missing or unreadable bitmap clears the box, so a picture from an earlier load does not
    // stay on view.
    if (native && pix.load(QString::fromStdString(*native)))
        ImageBox->setPixmap(pix);
    else
        ImageBox->clear();
}

void ImageWindowForm::LayoutImageWindow()
{
    const auto& m = glyphex().Machine;
    Screen s;
    // One factor serves both directions, so pixels are taken as square.
    s.tx = s.ty = ui::twips::twipsPerPixel();
    s.widthPx = ui::twips::screenWidthPixels();
    s.heightPx = ui::twips::screenHeightPixels();
    const auto b0 = twipsRect((*Command1)[0]);
    const auto l1 = twipsRect(Label1);
    const auto l2 = twipsRect(Label2);
    // The caption decides, not the measured width: without a warning 0 is passed, and the layout
    // then leaves the window size and button position as first computed.
    const bool warning = !Label2->caption().isEmpty();
    const auto l = logo::LayoutImageWindow(m.DataWidth, m.DataHeight, s, b0.width, b0.height, l1.width, l1.height,
                                           warning ? l2.width : 0, l2.height);
    setTwipsRect(ImageBox, 0, 0, l.boxWidth, l.boxHeight);
    setTwipsRect(widget(), l.left, l.top, l.width, l.height);
    (*Command1)[0]->setVisible(true);
    (*Command1)[1]->setVisible(true);
    setTwipsRect((*Command1)[0], l.button0Left, l.buttonTop, b0.width, b0.height);
    // The second button takes the first one's size, because the layout spaces them by that width:
    // 120 + 975 + 240 puts it at 1335.
    setTwipsRect((*Command1)[1], l.button1Left, l.buttonTop, b0.width, b0.height);
    setTwipsRect(Label1, l.label1Left, l.label1Top, l1.width, l1.height);
    setTwipsRect(Label2, l.label2Left, l.label2Top, l2.width, l2.height);
}

void ImageWindowForm::Command1_Click(int index)
{
    // The preview is removed whichever button was pressed, as it is needed only while this window
    // shows it.
    const std::string preview = glyphex().ProgramDir + "Image.bmp";
    if (plat::exists(preview))
        (void)plat::deleteFile(preview);
    // Stored before unload, so the answer is in place when the form closes.
    glyphex().Confirmed = index == 0;
    unload();
}

}  // namespace logo
