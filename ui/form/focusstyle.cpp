/*
 * Wraps the application's style in a proxy that lets the base style draw first and then adds a
 * dotted frame on enabled push buttons and combo boxes with the focus.
 */
#include "form/focusstyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

namespace ui::form {
namespace {

class FocusStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element == CE_PushButton && (option->state & State_HasFocus) && (option->state & State_Enabled))
            focusMark(option, painter, 4);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control == CC_ComboBox && (option->state & State_HasFocus) && (option->state & State_Enabled))
            focusMark(option, painter, 3);
    }

private:
    static void focusMark(const QStyleOption* option, QPainter* painter, int inset)
    {
        painter->save();
        QPen pen(option->palette.color(QPalette::ButtonText));
        pen.setStyle(Qt::DotLine);
        pen.setWidth(1);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // An outline drawn with a 1-pixel pen reaches one pixel past the rectangle's width and
        // height, hence the extra -1. For an 80 pixel wide button and inset 4 the lines run from 4
        // to 75, leaving 4 pixels on either side.
        painter->drawRect(option->rect.adjusted(inset, inset, -inset - 1, -inset - 1));
        painter->restore();
    }
};

}  // namespace

void installFocusStyle()
{
    static QPointer<QStyle> installed;
    // If another style was set since, the test fails and the mark is put on that one.
    if (installed && QApplication::style() == installed)
        return;
    // Made from the name, the proxy gets a base style of its own, so setStyle() can delete the old
    // one.
    auto* s = new FocusStyle(QApplication::style()->name());
    installed = s;
    QApplication::setStyle(s);
}

}  // namespace ui::form
