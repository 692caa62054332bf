// Where a window goes on the screen while it loads, by one of two rules: in
// the middle of the screen, or in the middle of the window it was opened
// from (its owner). Dialog-like windows sized in twips are centred on the
// screen by their outer rectangle, but a window taller than the screen keeps
// its title bar 150 twips below the top; the home card sits at a tenth of the
// free height. All in twips, 64-bit so that wide screens cannot overflow, and
// an odd difference keeps its half twip until the pixels are taken. Windows
// sized by a layout (the communication program's) are centred in whole
// pixels on the screen's free area.
#pragma once

#include <cstdint>

class QWidget;

namespace ui {

namespace placement {
struct TopLeft {
    double left = 0, top = 0;
};
TopLeft centerTopLeft(std::int64_t widthTwips, std::int64_t heightTwips, std::int64_t screenWidthTwips,
                      std::int64_t screenHeightTwips);
TopLeft homeTopLeft(std::int64_t widthTwips, std::int64_t heightTwips, std::int64_t screenWidthTwips,
                    std::int64_t screenHeightTwips);
}  // namespace placement

// ---- on the screen ----

// Moves the window (its twips rectangle, ui::twips::setTwipsRect) on the
// primary screen; its size stays. Call after the size is final.
void CenterForm(QWidget& window);
void PositionHomeCard(QWidget& window);
// A window sized by its layout: it takes its layout's size, then the middle
// of the primary screen's available area (the client size, in pixels).
void CenterLaidOutForm(QWidget& window);

// ---- on the owner ----

// The window's outer rectangle in the middle of its owner's, measured as
// ui::twips::twipsRect reads them and moved to the nearest pixels; without
// an owner, or one not on the screen, CenterForm.
void CenterOnOwner(QWidget& window, const QWidget* owner);

// The width in pixels a window needs for the window manager to show its
// whole title: the title in a bold face of the window's font, and room for
// the frame's icon and buttons.
int titleWidthPixels(const QWidget& window);
// Widens a window narrower than its title needs: a window with a layout
// gets that minimum width, any other one the width with its contents moved
// to the middle. Call once its size and title are final, before centring.
void FitTitle(QWidget& window);

}  // namespace ui
