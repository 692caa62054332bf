#include "twips/twips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "plat/settings.h"

namespace ui::twips {
namespace {
int gOverride = 0;
TextMetricsProvider* gProvider = nullptr;
}  // namespace

int twipsPerPixel()
{
    if (gOverride > 0) return gOverride;
    std::string s = plat::settings().value("Screen", "TwipsPerPixel");
    int v = static_cast<int>(vb::val(s));
    if (v > 0 && v <= 1440) return v;
    QScreen* screen = QGuiApplication::primaryScreen();
    int dpi = screen ? static_cast<int>(screen->logicalDotsPerInch()) : 96;
    if (dpi <= 0) dpi = 96;
    return std::max(1, 1440 / dpi);
}

void setTwipsPerPixelOverride(int tpp) { gOverride = tpp; }

int toPixels(double twips) { return static_cast<int>(vb::roundHalfEven(twips / twipsPerPixel())); }
int toTwips(double pixels) { return static_cast<int>(vb::roundHalfEven(pixels * twipsPerPixel())); }

vb::R<std::int16_t> to16(double twips) { return vb::cint(twips); }

int screenWidthPixels()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 640;
}

int screenHeightPixels()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 480;
}

int scrollBarExtentPixels() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void setTextMetricsProvider(TextMetricsProvider* p) { gProvider = p; }

TextMetrics textMetrics(const QFont& font)
{
    if (gProvider) return gProvider->metrics(font);
    QFontMetrics fm(font);
    return {fm.height(), fm.averageCharWidth()};
}

int textWidthPixels(const QFont& font, const QString& text)
{
    if (gProvider) return gProvider->textWidth(font, text);
    return QFontMetrics(font).horizontalAdvance(text);
}

int charHeightTwips(const TextMetrics& m) { return m.height * 20 + 25; }
int charWidthTwips(const TextMetrics& m) { return m.aveCharWidth * 20; }

}  // namespace ui::twips
