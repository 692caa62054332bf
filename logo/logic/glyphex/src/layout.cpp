/*
 * Computes where two windows and their controls go, as plain numbers with no widget touched. The
 * forms measure their controls, pass the sizes in with a Screen, and apply the returned struct.
 * Sizes are in twips; dataWidth and dataHeight alone are in pixels and are scaled by tx and ty.
 * Both layouts get their top from centredTop.
 */
#include "logo/layout.h"

#include <algorithm>

namespace logo {

// A form taller than the screen gets a fixed top of 150, as halving the spare height would put its
// title above the screen.
double centredTop(double formHeight, const Screen& s)
{
    return formHeight > s.height() ? 150.0 : (s.height() - formHeight) / 2;
}

ImageWindowLayout LayoutImageWindow(int dataWidth, int dataHeight, const Screen& s, double buttonWidth,
                                    double buttonHeight, double label1Width, double label1Height, double label2Width,
                                    double label2Height)
{
    ImageWindowLayout l{};
    l.boxWidth = dataWidth * s.tx + 4 * s.tx;
    l.boxHeight = dataHeight * s.ty + 4 * s.ty;
    l.width = l.boxWidth + 150;
    l.height = l.boxHeight + buttonHeight + 960;
    l.top = centredTop(l.height, s);
    l.left = (s.width() - dataWidth * s.tx) / 2;
    // With 80 rows at 15 twips and a 375 button, boxHeight is 1260 and height 2595, so the top is
    // 480 + 1200 + 60 = 1740.
    l.buttonTop = (l.height - l.boxHeight - buttonHeight) / 2 + dataHeight * s.ty + 60;
    l.label1Top = l.boxHeight + 240;
    l.label1Left = 120;
    l.label2Top = l.label1Top + label1Height;
    l.label2Left = l.label1Left + (label1Width - label2Width) / 2;
    l.button0Left = l.label1Left;
    l.button1Left = l.button0Left + buttonWidth + 240;
    if (label2Width > 0) {
        // The warning line, centred under Label1, can be wider than Label1
        // (a negative left) and falls where the buttons are: it stays inside
        // the window, the window widening for it, and the buttons move below.
        l.width = std::max(l.width, l.label1Left + label2Width + 120);
        // The widening just above keeps the upper bound at or over label1Left, which std::clamp
        // requires.
        l.label2Left = std::clamp(l.label2Left, l.label1Left, l.width - 120 - label2Width);
        const double below = l.label2Top + label2Height + 120;
        if (l.buttonTop < below) {
            // The window grows by as much as the buttons move, keeping the margin under them. The
            // top is then centred again for the new height.
            l.height += below - l.buttonTop;
            l.buttonTop = below;
            l.top = centredTop(l.height, s);
        }
    }
    return l;
}

ImageMsgBoxLayout LayoutImageMsgBox(const ImageMsgBoxInput& in, const Screen& s)
{
    ImageMsgBoxLayout l{};
    const double c = in.aveCharWidth * 20;
    const double cw = static_cast<double>(in.captionChars) * c;
    const double mw = std::max(0.0, *std::max_element(in.labelWidth.begin(), in.labelWidth.end()));
    l.width = in.width;
    if (cw < mw) {
        // A box that is wide enough keeps its width. Otherwise mw + 340 leaves 120 on the left:
        // with width 4800 and mw 4600, the box becomes 4940.
        if (l.width > mw + 240) {
            l.labelLeft = (l.width - mw - 100) / 2;
        } else {
            l.width = mw + 340;
            l.labelLeft = 120;
        }
    } else {
        if (!(l.width > cw + 340))
            l.width = cw + 340;
        l.labelLeft = (l.width - mw - 100) / 2;
    }
    double bottom = 0;
    // Searches upwards for the last filled label, so a blank line between filled ones keeps its
    // space. With none filled, bottom stays 0.
    for (int i = 4; i >= 0; --i) {
        if (in.labelFilled[i]) {
            bottom = in.labelTop[i] + in.labelHeight[i];
            break;
        }
    }
    l.height = bottom + 840 + in.button0Height;
    l.top = centredTop(l.height, s);
    l.left = (s.width() - l.width) / 2;
    l.buttonTop = bottom + (720 - in.button0Height) / 2;
    l.button1Visible = !in.notice;
    if (in.notice) {
        l.button0Left = (l.width - in.button0Width) / 2;
        l.button1Left = 0;
    } else {
        l.button0Left = (l.width - (in.button0Width + in.button1Width + 240)) / 2;
        l.button1Left = l.button0Left + in.button0Width + 240;
    }
    return l;
}

}  // namespace logo
