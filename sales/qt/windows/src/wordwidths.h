// Widths of the words of grid texts in one font, for fitting a large report
// without shaping every one of its many number texts.
#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>
#include <array>
#include <vector>

namespace sales {

class WordWidths {
public:
    explicit WordWidths(const QFont& font);

    // The width in pixels of word, a part of text, as ui::twips::textWidthPixels
    // gives it. Each other word is measured once: a report repeats its words
    // from row to row; the keys are views into the texts, which are kept
    // (shared, not copied) as long as the widths are.
    int operator()(QStringView word, const QString& text);
    int space() const { return space_; }

private:
    // Number words (codes, quantities, amounts, hours, dates) are nearly all
    // different. When the font sets their characters side by side without
    // kerning, the run's width is the sum of the characters' advances (in
    // 1/64 pixel, as the shaper adds them), rounded as the font metrics round
    // it; a character that was seen to kern with another one is measured.
    static constexpr char16_t kFirst = u'+', kLast = u':';  // + , - . / 0-9 :
    int summed(QStringView word) const;                     // -1: not all characters add up

    QFont font_;
    int space_ = 0;
    std::array<int, kLast - kFirst + 1> advance64_{};  // -1: measure
    bool summing_ = false;
    std::vector<QString> texts_;
    QHash<QStringView, int> widths_;
};

}  // namespace sales
