/*
 * Builds and runs the message box that asks before an image job or tells something about it. On
 * load it takes its texts from the message files according to WindowType, then measures the filled
 * controls and places them as logo::LayoutImageMsgBox says. Button clicks and Esc end in
 * Command1_Click, which stores the answer in glyphex().Confirmed and unloads the form.
 */
#include <QPushButton>

#include "form/dialogkeys.h"
#include "logo/layout.h"
#include "logo/windows.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"
#include "twips/twips.h"
#include "vblabel/vblabel.h"

namespace logo {
namespace {

using ui::twips::setTwipsRect;
using ui::twips::twipsRect;

// Types 1 and 2 show one button and the second set of messages; every other type is treated as a
// question.
bool isNotice(int type) { return type == 1 || type == 2; }

void setButtonCaption(QPushButton* b, const char* key)
{
    std::string t = GetMesText("Command Button", key);
    // Without a text in the message file the button keeps the caption it has.
    if (!isNull(t))
        ui::setButtonText(b, t);
}

}  // namespace

ImageMsgBoxForm::ImageMsgBoxForm() : ui::FormHost("ImageMsgBox") {}

QWidget* ImageMsgBoxForm::createWidget()
{
    auto* w = new QWidget;
    w->setObjectName("ImageMsgBox");
    auto* label = new ui::VbLabel(w);
    // Autosizing lets the layout read the width of the text from the label itself.
    label->setAutoSize(true);
    setTwipsRect(label, 120, 120, 4500, 240);
    Label1 = std::make_unique<ui::ControlArray<ui::VbLabel>>("Label1", label);
    // Labels 1 to 4 are loaded from label 0 and placed 240 twips apart. The layout later changes
    // their left, not their top.
    for (int i = 1; i <= 4; ++i) {
        ui::VbLabel* l = Label1->load(i);
        setTwipsRect(l, 120, 120 + 240 * i, 4500, 240);
        l->setVisible(true);
    }
    auto* b0 = new QPushButton("Continue", w);
    setTwipsRect(b0, 1200, 1560, 975, 375);
    Command1 = std::make_unique<ui::ControlArray<QPushButton>>("Command1", b0);
    QPushButton* b1 = Command1->load(1);
    b1->setText("Cancel");
    b1->setVisible(true);
    // One handler serves both buttons, with the index telling them apart.
    Command1->onEachElement([this](QPushButton& b, int index) {
        QObject::connect(&b, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
    });
    // Enter answers the first button (Continue or OK); Esc answers Cancel,
    // as the close box does.
    ui::form::setDialogKeys(w, b0, [this] { Command1_Click(1); });
    setTwipsRect(w, 0, 0, 4800, 2400);
    return w;
}

void ImageMsgBoxForm::onLoad()
{
    // Cleared on each load, or an answer from an earlier showing would count for this one.
    answered_ = false;
    // Captions come before the layout, which measures the label widths and the title length.
    SetImageMsgCaptions();
    LayoutImageMsgBox();
}

void ImageMsgBoxForm::SetImageMsgCaptions()
{
    const auto& g = glyphex();
    const bool notice = isNotice(g.WindowType);
    if (notice) {
        setButtonCaption((*Command1)[0], "OK");
    } else {
        setButtonCaption((*Command1)[0], "Continue");
        setButtonCaption((*Command1)[1], "Cancel");
    }
    // A notice takes messages 10 to 14 of group 80, a question 1 to 5.
    for (int i = 0; i <= 4; ++i)
        (*Label1)[i]->setCaptionCp1252(GetMessageText(80, (notice ? 10 : 1) + i));
    ui::setCaption(widget(), imageBoxCaption(g.WindowType, g.LogoSlot, g.ImageLogoNum));
}

void ImageMsgBoxForm::LayoutImageMsgBox()
{
    QWidget* w = widget();
    ImageMsgBoxInput in;
    in.notice = isNotice(glyphex().WindowType);
    // The present width of the window is the starting value; the layout keeps or widens it, never
    // narrows it.
    in.width = twipsRect(w).width;
    for (int i = 0; i <= 4; ++i) {
        ui::VbLabel* l = (*Label1)[i];
        const auto r = twipsRect(l);
        in.labelFilled[i] = !l->caption().isEmpty();
        // A blank label counts as 0 wide, so it cannot widen the box.
        in.labelWidth[i] = in.labelFilled[i] ? r.width : 0;
        in.labelTop[i] = r.top;
        in.labelHeight[i] = r.height;
    }
    in.captionChars = static_cast<std::size_t>(w->windowTitle().size());
    in.aveCharWidth = ui::twips::textMetrics(w->font()).aveCharWidth;
    const auto b0 = twipsRect((*Command1)[0]);
    in.button0Width = b0.width;
    in.button0Height = b0.height;
    in.button1Width = twipsRect((*Command1)[1]).width;
    Screen s;
    s.tx = s.ty = ui::twips::twipsPerPixel();
    s.widthPx = ui::twips::screenWidthPixels();
    s.heightPx = ui::twips::screenHeightPixels();
    // The qualification is needed because the member function of the same name hides the free one.
    const auto l = logo::LayoutImageMsgBox(in, s);
    for (int i = 0; i <= 4; ++i) {
        auto r = twipsRect((*Label1)[i]);
        setTwipsRect((*Label1)[i], l.labelLeft, r.top, r.width, r.height);
    }
    setTwipsRect(w, l.left, l.top, l.width, l.height);
    (*Command1)[0]->setVisible(true);
    setTwipsRect((*Command1)[0], l.button0Left, l.buttonTop, in.button0Width, in.button0Height);
    (*Command1)[1]->setVisible(l.button1Visible);
    // Both buttons get the height of the first, the one the layout used for the window height.
    if (l.button1Visible)
        setTwipsRect((*Command1)[1], l.button1Left, l.buttonTop, in.button1Width, in.button0Height);
    // The window manager draws the title in a wider face than the average
    // character the layout counts with: widen the box about its middle so
    // the title is not cut.
    const int before = w->width();
    // Needs the final size and title, so it follows the layout. With 31 pixels of growth the left
    // edge moves 31 / 2 = 15 pixels, or 225 twips at 15 a pixel.
    ui::FitTitle(*w);
    if (const int grown = w->width() - before; grown > 0)
        setTwipsRect(w, l.left - double(grown / 2) * s.tx, l.top, double(w->width()) * s.tx, l.height);
}

void ImageMsgBoxForm::Command1_Click(int index)
{
    // Must be set before unload, or onQueryUnload would take the click for a plain close and clear
    // Confirmed.
    answered_ = true;
    // Index 0 alone confirms; Esc arrives as index 1, also on a notice.
    glyphex().Confirmed = index == 0;
    unload();
}

bool ImageMsgBoxForm::onQueryUnload(int)
{
    // Closing the box any other way is a Cancel: a job never starts on an
    // answer the user did not give now.
    if (!answered_)
        glyphex().Confirmed = false;
    return true;
}

}  // namespace logo
