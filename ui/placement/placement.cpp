#include "placement/placement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include "twips/twips.h"

namespace ui {

namespace placement {

TopLeft centerTopLeft(std::int64_t w, std::int64_t h, std::int64_t sw, std::int64_t sh)
{
    TopLeft p;
    p.left = static_cast<double>(sw - w) / 2;
    // A taller window keeps its title bar on the screen.
    p.top = h <= sh ? static_cast<double>(sh - h) / 2 : 150.0;
    return p;
}

TopLeft homeTopLeft(std::int64_t w, std::int64_t h, std::int64_t sw, std::int64_t sh)
{
    return {static_cast<double>(sw - w) / 2, static_cast<double>(sh - h) / 10};
}

}  // namespace placement

namespace {

template <class Rule> void place(QWidget& window, Rule rule)
{
    const twips::TwipsRect r = twips::twipsRect(&window);
    const auto w = static_cast<std::int64_t>(vb::roundHalfEven(r.width));
    const auto h = static_cast<std::int64_t>(vb::roundHalfEven(r.height));
    const std::int64_t tpp = twips::twipsPerPixel();
    const std::int64_t sw = static_cast<std::int64_t>(twips::screenWidthPixels()) * tpp;
    const std::int64_t sh = static_cast<std::int64_t>(twips::screenHeightPixels()) * tpp;
    const placement::TopLeft p = rule(w, h, sw, sh);
    twips::setTwipsRect(&window, p.left, p.top, r.width, r.height);
}

}  // namespace

void CenterForm(QWidget& window) { place(window, placement::centerTopLeft); }
void PositionHomeCard(QWidget& window) { place(window, placement::homeTopLeft); }

void CenterLaidOutForm(QWidget& window)
{
    window.adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        window.move(r.x() + (r.width() - window.width()) / 2, r.y() + (r.height() - window.height()) / 2);
    }
}

void CenterOnOwner(QWidget& window, const QWidget* owner)
{
    if (!owner || !owner->isVisible()) {
        CenterForm(window);
        return;
    }
    const twips::TwipsRect o = twips::twipsRect(owner), r = twips::twipsRect(&window);
    const double left = o.left + (o.width - r.width) / 2, top = o.top + (o.height - r.height) / 2;
    window.move(twips::toPixels(left), twips::toPixels(top));
}

int titleWidthPixels(const QWidget& window)
{
    // Window managers draw titles in a bold sans face of their own, as a
    // rule no smaller than 9 points and wider than the window's own font.
    QFont bold(QStringLiteral("Sans"));
    bold.setPointSizeF(std::max(9.0, window.font().pointSizeF()));
    bold.setBold(true);
    // The icon, minimise, maximise and close of a usual frame, and its edges.
    const int frame = 4 * 24 + 24;
    return twips::textWidthPixels(bold, window.windowTitle()) + frame;
}

void FitTitle(QWidget& window)
{
    const int need = titleWidthPixels(window);
    if (window.layout()) {
        // The layout sizes the window when it is shown; it keeps this minimum.
        window.setMinimumWidth(std::max(window.minimumWidth(), need));
        if (window.isVisible() && window.width() < need)
            window.resize(need, window.height());
        return;
    }
    const int have = window.width();
    if (need <= have)
        return;
    const int dx = (need - have) / 2;
    const int tpp = twips::twipsPerPixel();
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) {
            const twips::TwipsRect r = twips::twipsRect(child);
            twips::setTwipsRect(child, r.left + double(dx) * tpp, r.top, r.width, r.height);
        }
    if (window.minimumWidth() == window.maximumWidth())
        window.setFixedWidth(need);
    else
        window.resize(need, window.height());
}

}  // namespace ui
