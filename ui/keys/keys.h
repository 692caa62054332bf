// Keyboard events in the runtime's terms: KeyDown/KeyUp get a key code
// (vbKeyReturn 13, vbKeyF2 113, ...) and a shift mask (1 Shift, 2 Ctrl,
// 4 Alt); KeyPress gets the character code (cp1252, 13 for Enter, 8 for
// Backspace, 27 for Esc). A handler that sets the code to 0 swallows the key;
// a handler that changes a KeyPress code makes the widget see that character.
#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

int vbKeyCode(int qtKey);    // 0 when the key has no code
int qtKeyFromVb(int vbKey);  // reverse of vbKeyCode
int vbShiftMask(const QKeyEvent* e);
int vbKeyAscii(const QKeyEvent* e);  // 0 when the key types no character

struct KeyHandlers {
    std::function<void(int& keyCode, int shift)> keyDown;
    std::function<void(int& keyAscii)> keyPress;
    std::function<void(int& keyCode, int shift)> keyUp;
};

// Runs KeyDown, then KeyPress, then (if nothing swallowed it) `base` with the
// event or with a replacement event for a changed character. Returns true when
// the key reached `base`.
bool dispatchKey(const KeyHandlers& h, QKeyEvent* e, const std::function<void(QKeyEvent*)>& base);
void dispatchKeyUp(const KeyHandlers& h, QKeyEvent* e, const std::function<void(QKeyEvent*)>& base);

// The window's KeyPreview: every key aimed at a control of `window` (or at
// the window itself) runs the window's handlers first. A code set to 0
// swallows the key before the control sees it; a changed KeyPress character
// reaches the control in its place; otherwise the control's own handlers run
// as usual. `handlers` is not owned; nullptr removes the preview.
void installKeyPreview(QWidget* window, KeyHandlers* handlers);

}  // namespace ui
