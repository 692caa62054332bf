/*
 * Converts between twips and pixels and measures screens, fonts and combos for the layout code.
 * Most measurements look at an override in the file's globals first and ask Qt only when none is
 * set. setTwipsRect() stores the exact twips on the widget itself, together with the pixels it
 * ended up at, and twipsRect() uses those pixels to tell whether the twips still hold.
 */
#include "twips/twips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QRectF>
#include <QScreen>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "plat/settings.h"
#include "vbcombo/vbcombo.h"

namespace ui::twips {
namespace {
int gOverride = 0;
int gScreenW = 0, gScreenH = 0;
int gScrollBar = 0;
int gComboHeight = 0;
// Not owned: whoever sets a provider keeps it alive until it is replaced or reset.
TextMetricsProvider* gProvider = nullptr;

const char* kTwips = "kvTwipsRect";
const char* kPixels = "kvTwipsPixels";

// Where the widget stands in the terms setTwipsRect used: a window by its
// frame position and client size, a control by its geometry.
QRect standing(const QWidget* w) { return w->isWindow() ? QRect(w->pos(), w->size()) : w->geometry(); }
}  // namespace

int twipsPerPixel()
{
    if (gOverride > 0)
        return gOverride;
    std::string s = plat::settings().value("Screen", "TwipsPerPixel");
    int v = static_cast<int>(vb::val(s));
    // A missing setting or one outside 1 to 1440 falls through to the screen.
    if (v > 0 && v <= 1440)
        return v;
    QScreen* screen = QGuiApplication::primaryScreen();
    int dpi = screen ? static_cast<int>(screen->logicalDotsPerInch()) : 96;
    if (dpi <= 0)
        dpi = 96;
    // Integer division: 96 DPI gives 15, 120 gives 12. Above 1440 DPI it would give 0, and
    // toPixels() divides by the result.
    return std::max(1, 1440 / dpi);
}

void setTwipsPerPixelOverride(int tpp) { gOverride = tpp; }

// At 15 twips per pixel, 7.5 twips is half a pixel and becomes 0, while 22.5 is one and a half and
// becomes 2.
int toPixels(double twips) { return static_cast<int>(vb::roundHalfEven(twips / twipsPerPixel())); }
int toTwips(double pixels) { return static_cast<int>(vb::roundHalfEven(pixels * twipsPerPixel())); }

vb::R<std::int16_t> to16(double twips) { return vb::cint(twips); }

int screenWidthPixels()
{
    if (gScreenW > 0)
        return gScreenW;
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 640;
}

int screenHeightPixels()
{
    if (gScreenH > 0)
        return gScreenH;
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 480;
}

void setScreenSizeOverride(int widthPx, int heightPx)
{
    gScreenW = std::max(0, widthPx);
    gScreenH = std::max(0, heightPx);
}

int scrollBarExtentPixels()
{
    if (gScrollBar > 0)
        return gScrollBar;
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void setScrollBarExtentOverride(int px) { gScrollBar = std::max(0, px); }

int comboHeightPixels(const QFont& font)
{
    if (gComboHeight > 0)
        return gComboHeight;
    // A probe combo per call is costly (a layout builds dozens of combos);
    // the answer depends only on the font (resolved against the
    // application's) and the style in use.
    static QHash<QString, int> cache;
    static const QStyle* cachedFor = nullptr;
    // Heights measured under another style no longer apply, so a change of style empties the
    // cache.
    if (cachedFor != QApplication::style()) {
        cache.clear();
        cachedFor = QApplication::style();
    }
    const QString key = font.key() + QLatin1Char('|') + QApplication::font().key();
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return it.value();
    VbCombo probe(nullptr, 2);
    probe.setFont(font);
    const int h = probe.sizeHint().height();
    cache.insert(key, h);
    return h;
}

void setComboHeightOverride(int px) { gComboHeight = std::max(0, px); }

void resetOverrides()
{
    gOverride = 0;
    gScreenW = gScreenH = 0;
    gScrollBar = 0;
    gComboHeight = 0;
    gProvider = nullptr;
}

void setTextMetricsProvider(TextMetricsProvider* p) { gProvider = p; }

TextMetrics textMetrics(const QFont& font)
{
    if (gProvider)
        return gProvider->metrics(font);
    QFontMetrics fm(font);
    return {fm.height(), fm.averageCharWidth()};
}

int textWidthPixels(const QFont& font, const QString& text)
{
    if (gProvider)
        return gProvider->textWidth(font, text);
    return QFontMetrics(font).horizontalAdvance(text);
}

// The factor is a fixed 20, whatever twipsPerPixel() says: a height of 13 pixels gives 285.
int charHeightTwips(const TextMetrics& m) { return m.height * 20 + 25; }
int charWidthTwips(const TextMetrics& m) { return m.aveCharWidth * 20; }

void setTwipsRect(QWidget* w, double left, double top, double width, double height)
{
    if (!w)
        return;
    const int x = toPixels(left), y = toPixels(top);
    int cw = std::max(0, toPixels(width)), ch = std::max(0, toPixels(height));
    if (w->isWindow()) {
        // Outer rectangle: the client gets what the frame leaves (no frame offscreen).
        const QRect frame = w->frameGeometry(), client = w->geometry();
        // resize() sets the client size, so the frame's share comes off first: 200 pixels asked
        // for with a frame 8 wider than the client leaves 192.
        cw = std::max(0, cw - (frame.width() - client.width()));
        ch = std::max(0, ch - (frame.height() - client.height()));
        w->move(x, y);
        w->resize(cw, ch);
    } else {
        w->setGeometry(x, y, cw, ch);
    }
    w->setProperty(kTwips, QRectF(left, top, width, height));
    // Read back after the move, not taken from x, y, cw and ch, since the widget may not have
    // taken the size asked for, for instance because of its minimum size.
    w->setProperty(kPixels, standing(w));
}

TwipsRect twipsRect(const QWidget* w)
{
    if (!w)
        return {};
    const QVariant t = w->property(kTwips), p = w->property(kPixels);
    // Returns fractions that pixels would lose: a left of 7.5 set at 15 twips per pixel stands at
    // pixel 0 but still reads 7.5.
    if (t.isValid() && p.isValid() && p.toRect() == standing(w)) {
        const QRectF r = t.toRectF();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    // For a window this is the outer frame, matching what setTwipsRect() takes, whereas the check
    // above compares the client size.
    const QRect px = w->isWindow() ? w->frameGeometry() : w->geometry();
    const double tpp = twipsPerPixel();
    return {px.x() * tpp, px.y() * tpp, px.width() * tpp, px.height() * tpp};
}

}  // namespace ui::twips
