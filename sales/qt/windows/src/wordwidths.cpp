/*
 * Gives the pixel width of words in one font, by adding stored character advances where the
 * constructor found no kerning, and by measuring otherwise. A lookup tries the sum first, then the
 * hash of earlier results, and measures only when both fail. The font is fixed at construction, so
 * stored widths never need refreshing.
 */
#include "wordwidths.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <cmath>

#include "twips/twips.h"

namespace sales {

namespace {

int in64ths(qreal px) { return static_cast<int>(std::lround(px * 64)); }

}  // namespace

WordWidths::WordWidths(const QFont& font) : font_(font), space_(ui::twips::textWidthPixels(font, QStringLiteral(" ")))
{
    advance64_.fill(-1);
    QString all;
    for (char16_t c = kFirst; c <= kLast; ++c)
        all += QChar(c);
    // Summing stands for the font's own measure only: with other text
    // metrics in force (a test's), every word is asked for.
    if (ui::twips::textWidthPixels(font, all) != QFontMetrics(font).horizontalAdvance(all))
        return;
    const QFontMetricsF fm(font);
    std::array<int, kLast - kFirst + 1> alone{};
    for (char16_t c = kFirst; c <= kLast; ++c)
        alone[c - kFirst] = in64ths(fm.horizontalAdvance(QString(QChar(c))));
    std::array<bool, kLast - kFirst + 1> kerns{};
    for (char16_t a = kFirst; a <= kLast; ++a) {
        // Both orders of a pair get tried, since kerning may differ between them; a mismatch rules
        // out both characters.
        for (char16_t b = kFirst; b <= kLast; ++b) {
            const QChar pair[2] = {QChar(a), QChar(b)};
            if (in64ths(fm.horizontalAdvance(QString(pair, 2))) != alone[a - kFirst] + alone[b - kFirst])
                kerns[a - kFirst] = kerns[b - kFirst] = true;
        }
    }
    for (std::size_t i = 0; i < alone.size(); ++i) {
        if (!kerns[i]) {
            advance64_[i] = alone[i];
            summing_ = true;
        }
    }
}

int WordWidths::summed(QStringView word) const
{
    if (!summing_ || word.isEmpty())
        return -1;
    int sum = 0;
    for (QChar ch : word) {
        const char16_t c = ch.unicode();
        if (c < kFirst || c > kLast || advance64_[c - kFirst] < 0)
            return -1;
        sum += advance64_[c - kFirst];
    }
    // Adding 32, half a pixel, rounds to the nearest: 95 gives 1, while 96 (1.5 pixels) gives 2.
    return (sum + 32) >> 6;
}

int WordWidths::operator()(QStringView word, const QString& text)
{
    if (const int w = summed(word); w >= 0)
        return w;
    auto it = widths_.constFind(word);
    if (it != widths_.cend())
        return *it;
    // The key inserted below is a view, so its text must be held first. Words taken in turn from
    // one text add it only once.
    if (texts_.empty() || !texts_.back().isSharedWith(text))
        texts_.push_back(text);
    const int w = ui::twips::textWidthPixels(font_, word.toString());
    widths_.insert(word, w);
    return w;
}

}  // namespace sales
