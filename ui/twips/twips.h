// Window geometry in twips (1/1440 inch) as the windows' layout rules use it.
// Twips per pixel = 1440 / logical DPI as an integer (15 at 96 DPI), or the
// platform setting [Screen] TwipsPerPixel, or an override set by tests.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

#include "kv/vb.h"

class QWidget;

namespace ui::twips {

int twipsPerPixel();
void setTwipsPerPixelOverride(int tpp);  // 0: back to the screen / setting

// Whole-pixel and whole-twip conversions take the nearest value, halves to even.
int toPixels(double twips);
int toTwips(double pixels);
// A twips value as the windows' 16-bit geometry: overflow is an error.
vb::R<std::int16_t> to16(double twips);

// The primary screen, as the system metrics report it; tests may fix it.
int screenWidthPixels();
int screenHeightPixels();
void setScreenSizeOverride(int widthPx, int heightPx);  // 0, 0: the screen again
int scrollBarExtentPixels();                            // the vertical scroll bar's width
void setScrollBarExtentOverride(int px);                // 0: the style's value again
// The height of a drop-down combo (ui::VbCombo) in that font.
int comboHeightPixels(const QFont& font);
void setComboHeightOverride(int px);  // 0: measured again
// Every override above and the twips per pixel back to the screen's values,
// the text metrics back to QFontMetrics.
void resetOverrides();

// Text metrics of a font in pixels, from QFontMetrics unless a provider is set.
struct TextMetrics {
    int height = 0;        // tmHeight
    int aveCharWidth = 0;  // tmAveCharWidth
};
struct TextMetricsProvider {
    virtual ~TextMetricsProvider() = default;
    virtual TextMetrics metrics(const QFont& font) = 0;
    virtual int textWidth(const QFont& font, const QString& text) = 0;  // pixels
};
void setTextMetricsProvider(TextMetricsProvider* p);  // nullptr: QFontMetrics
TextMetrics textMetrics(const QFont& font);
int textWidthPixels(const QFont& font, const QString& text);

// Row and character units of a card font: height x 20 + 25 and average width x 20.
int charHeightTwips(const TextMetrics& m);
int charWidthTwips(const TextMetrics& m);

// Left, Top, Width, Height of a control or window in twips. For a window
// they are its outer rectangle (frame included); for a control they are
// relative to its parent's client area.
struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipsRect&) const = default;
};
// Keeps the values as given (a centred Left/Top may hold a half twip) and
// places the widget at the nearest pixels.
void setTwipsRect(QWidget* w, double left, double top, double width, double height);
inline void setTwipsRect(QWidget* w, const TwipsRect& r) { setTwipsRect(w, r.left, r.top, r.width, r.height); }
// The values last set, as long as the widget still stands where they put
// it; otherwise (never set, or moved since) its pixels x twipsPerPixel().
TwipsRect twipsRect(const QWidget* w);

}  // namespace ui::twips
