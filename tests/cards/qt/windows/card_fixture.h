// What the card window tests share on top of AppFixture: a card opened as the
// home card's Go leaves it, the card window shown, the generated controls by
// their tag, letting queued events run, and the fixed metrics the layouts are
// measured with.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QString>

#include <string>

#include "app_fixture.h"
#include "cards/card_window.h"
#include "kavora/cardlist.h"
#include "kavora/carddata.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "twips/twips.h"
#include "vbcombo/vbcombo.h"
#include "win_currency.h"

namespace cardtest {

// The card window on the screen, if any.
inline cards::CardWindow* shown()
{
    auto& fm = kavora::forms();
    for (kavora::TemplateWindow* t : {fm.Template1.get(), fm.Template2.get()})
        if (AppFixture::shown(t))
            return static_cast<cards::CardWindow*>(t);
    return nullptr;
}

// As the home card's Go leaves it, then the card shown.
inline cards::CardWindow* open(const std::string& card, int record = 1)
{
    kavora::ClearCardHistory();
    kavora::PushCardHistory("StartForm");
    kavora::globals().CurrentCardName = "StartForm";
    kavora::SetCurrentCard(card);
    kavora::cardData().CurrentRecordIndex = record;
    kavora::ShowCard(kavora::globals().CurrentCardName);
    QCoreApplication::processEvents();
    return shown();
}

// The generated control of the card whose Tag is `tag` (nullptr: none of type T).
template <class T = QWidget> T* tagged(cards::CardWindow* w, const QString& tag)
{
    for (int i = w->designedCount(); i < static_cast<int>(w->collection().size()); ++i)
        if (auto* c = qobject_cast<T*>(w->widgetAt(i)); c && c->property("Tag").toString() == tag)
            return c;
    return nullptr;
}

// The text of a text box or list control.
inline QString text(QWidget* w)
{
    if (auto* c = qobject_cast<ui::VbCombo*>(w))
        return c->text();
    if (auto* t = qobject_cast<QLineEdit*>(w))
        return t->text();
    return {};
}

// Lets the queued handlers run: leave handlers run after the focus moved.
inline void settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// The focus into a control of an active window.
inline void enter(QWidget* w)
{
    w->activateWindow();
    w->setFocus();
    settle();
}

// Fonts 16 px high, 7 px a character, a text as wide as its characters.
struct FixedText : ui::twips::TextMetricsProvider {
    ui::twips::TextMetrics metrics(const QFont&) override { return {16, 7}; }
    int textWidth(const QFont&, const QString& text) override { return 7 * static_cast<int>(text.size()); }
};

// 15 twips per pixel, a 1024 x 768 screen, combos 21 px, scroll bars 16 px
// and FixedText for the object's life; with `dollars` also the regional
// settings "$" with two digits (made after the AppFixture, whose Windows
// folder they go to).
class FixedMetrics {
public:
    explicit FixedMetrics(bool dollars = false)
    {
        ui::twips::setTwipsPerPixelOverride(15);
        ui::twips::setScreenSizeOverride(1024, 768);
        ui::twips::setComboHeightOverride(21);
        ui::twips::setScrollBarExtentOverride(16);
        ui::twips::setTextMetricsProvider(&text_);
        if (dollars)
            kvtest::useDollarCurrency();
    }
    ~FixedMetrics()
    {
        ui::twips::setTextMetricsProvider(nullptr);
        ui::twips::resetOverrides();
    }
    FixedMetrics(const FixedMetrics&) = delete;
    FixedMetrics& operator=(const FixedMetrics&) = delete;

private:
    FixedText text_;
};

}  // namespace cardtest
