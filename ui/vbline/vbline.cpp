/*
 * Stores two end points in twips and paints the line between them; place fits the widget around
 * it, and paintEvent shifts the same points into widget coordinates.
 */
#include "vbline/vbline.h"

#include <QPainter>

#include "twips/twips.h"

namespace ui {

VbLine::VbLine(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Lines are drawn on the window's background, under its controls.
    lower();
    place();
}

void VbLine::setPoints(double x1, double y1, double x2, double y2)
{
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    place();
}

void VbLine::setBorderWidth(int px)
{
    width_ = std::max(1, px);
    place();
}

void VbLine::setBorderColor(const QColor& c)
{
    color_ = c;
    update();
}

void VbLine::place()
{
    const QPoint a(twips::toPixels(x1_), twips::toPixels(y1_)), b(twips::toPixels(x2_), twips::toPixels(y2_));
    const int m = width_ / 2 + 1;
    // Normalizing takes the end points in either order; the margin holds the thickness. Pixels
    // (10,20) to (50,20) at width 3 give (8,18) to (52,22).
    setGeometry(QRect(a, b).normalized().adjusted(-m, -m, m, m));
    // Widths 2 and 3 give the same box, so the geometry change alone may not repaint.
    update();
}

void VbLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(color_, width_, Qt::SolidLine, Qt::SquareCap));
    const QPoint origin = pos();
    const QPoint a(twips::toPixels(x1_), twips::toPixels(y1_)), b(twips::toPixels(x2_), twips::toPixels(y2_));
    p.drawLine(a - origin, b - origin);
}

}  // namespace ui
