// Layouts of the conversion window and the image message box, in twips, as
// pure functions of the sizes they depend on.
#pragma once

#include <array>
#include <cstddef>

namespace logo {

struct Screen {
    double tx = 15, ty = 15;  // twips per pixel
    int widthPx = 1024, heightPx = 768;
    double width() const { return widthPx * tx; }
    double height() const { return heightPx * ty; }
};

// Places a form of that size in the middle of the screen, at the top 150
// when it is taller than the screen.
double centredTop(double formHeight, const Screen& s);

struct ImageWindowLayout {
    double boxWidth, boxHeight;
    double width, height, top, left;
    double buttonTop, button0Left, button1Left;
    double label1Top, label1Left, label2Top, label2Left;
};
// label2Width 0: no warning line.
ImageWindowLayout LayoutImageWindow(int dataWidth, int dataHeight, const Screen& s, double buttonWidth,
                                    double buttonHeight, double label1Width, double label1Height, double label2Width,
                                    double label2Height);

struct ImageMsgBoxInput {
    bool notice = false;                 // types 1 and 2: one OK button
    double width = 0;                    // the box's width before the layout
    std::array<double, 5> labelWidth{};  // 0 for an empty line
    std::array<double, 5> labelTop{120, 360, 600, 840, 1080};
    std::array<double, 5> labelHeight{240, 240, 240, 240, 240};
    std::array<bool, 5> labelFilled{};
    std::size_t captionChars = 0;
    double aveCharWidth = 0;  // of the box's font, from its text metrics
    double button0Width = 975, button0Height = 375, button1Width = 975;
};
struct ImageMsgBoxLayout {
    double width, height, top, left, labelLeft;
    double buttonTop, button0Left, button1Left;
    bool button1Visible;
};
ImageMsgBoxLayout LayoutImageMsgBox(const ImageMsgBoxInput& in, const Screen& s);

}  // namespace logo
