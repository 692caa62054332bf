// Window geometry in twips (1/1440 inch) as the windows' layout rules use it.
// Twips per pixel = 1440 / logical DPI as an integer (15 at 96 DPI), or the
// platform setting [Screen] TwipsPerPixel, or an override set by tests.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

#include "kv/vb.h"

namespace ui::twips {

int twipsPerPixel();
void setTwipsPerPixelOverride(int tpp);  // 0: back to the screen / setting

// Whole-pixel and whole-twip conversions take the nearest value, halves to even.
int toPixels(double twips);
int toTwips(double pixels);
// A twips value as the windows' 16-bit geometry: overflow is an error.
vb::R<std::int16_t> to16(double twips);

int screenWidthPixels();
int screenHeightPixels();
int scrollBarExtentPixels();  // the vertical scroll bar's width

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

}  // namespace ui::twips
