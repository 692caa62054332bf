/*
 * Supplies the parts of a control array that do not depend on the element type: naming an element,
 * finding its array again, copying a template's design and placing a control in the tab order.
 * ControlArray::load runs them as copy, mark, then tab order; the copy must come first because
 * placeInTabOrder looks at the copied focus policy.
 */
#include "ctlarray/ctlarray.h"

#include <QVariant>

#include "twips/twips.h"
#include "vbcheckbox/vbcheckbox.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbline/vbline.h"
#include "vboptionbutton/vboptionbutton.h"
#include "vbtextbox/vbtextbox.h"

namespace ui {

// Undoes mark(): the name Command1_0 with Index 0 gives Command1 and 0. Both the property and the
// matching suffix are required, so a single control that merely happens to be called Command1_0
// keeps its full name and gets -1.
ControlRef controlOf(const QWidget* w)
{
    if (!w)
        return {};
    const QString n = w->objectName();
    const QVariant idx = w->property("Index");
    const QString suffix = QStringLiteral("_%1").arg(idx.toInt());
    if (idx.isValid() && n.endsWith(suffix))
        return {n.left(n.size() - suffix.size()), idx.toInt()};
    return {n, -1};
}

namespace ctlarray {

void mark(QWidget* w, const QString& array, int index)
{
    w->setObjectName(QStringLiteral("%1_%2").arg(array).arg(index));
    w->setProperty("Index", index);
}

void copyDesign(const QWidget& from, QWidget& to)
{
    to.setFont(from.font());
    to.setPalette(from.palette());
    to.setAutoFillBackground(from.autoFillBackground());
    to.setStyleSheet(from.styleSheet());
    to.setEnabled(from.isEnabled());
    to.setFocusPolicy(from.focusPolicy());
    to.setToolTip(from.toolTip());
    to.setCursor(from.cursor());
    twips::setTwipsRect(&to, twips::twipsRect(&from));
}

void copyDesign(const QPushButton& from, QPushButton& to)
{
    // The casts select the QWidget overload; without them this function would call itself without
    // end.
    copyDesign(static_cast<const QWidget&>(from), static_cast<QWidget&>(to));
    to.setText(from.text());
    to.setFlat(from.isFlat());
    to.setIcon(from.icon());
    to.setIconSize(from.iconSize());
    to.setCheckable(from.isCheckable());
}

void copyDesign(const VbLabel& from, VbLabel& to)
{
    // Auto-size stays off until the last line, so that setting the font or caption cannot resize
    // the label away from the copied rectangle.
    to.setAutoSize(false);
    copyDesign(static_cast<const QWidget&>(from), static_cast<QWidget&>(to));
    to.setCaption(from.caption());
    to.setAlignment(from.alignment());
    to.setBorderStyle(from.borderStyle());
    // A template that does not fill its background has no back colour to hand on.
    if (from.autoFillBackground())
        to.setBackColor(from.backColor());
    to.setForeColor(from.foreColor());
    to.setAutoSize(from.autoSize());
}

void copyDesign(const VbLine& from, VbLine& to)
{
    // A line is placed by its end points, so the common QWidget copy with its rectangle is not
    // used.
    to.setEnabled(from.isEnabled());
    to.setBorderWidth(from.borderWidth());
    to.setBorderColor(from.borderColor());
    to.setPoints(from.x1(), from.y1(), from.x2(), from.y2());
}

void copyDesign(const VbCheckBox& from, VbCheckBox& to)
{
    copyDesign(static_cast<const QWidget&>(from), static_cast<QWidget&>(to));
    to.setText(from.text());
    to.setLayoutDirection(from.layoutDirection());
}

void copyDesign(const VbOptionButton& from, VbOptionButton& to)
{
    copyDesign(static_cast<const QWidget&>(from), static_cast<QWidget&>(to));
    to.setText(from.text());
    to.setLayoutDirection(from.layoutDirection());
}

void copyDesign(const VbTextBox& from, VbTextBox& to)
{
    copyDesign(static_cast<const QWidget&>(from), static_cast<QWidget&>(to));
    to.setText(from.text());
    to.setAlignment(from.alignment());
    to.setVbMaxLength(from.vbMaxLength());
    to.setReadOnly(from.isReadOnly());
    to.setFrame(from.hasFrame());
    to.setEchoMode(from.echoMode());
}

void copyDesign(const VbCombo& from, VbCombo& to)
{
    copyDesign(static_cast<const QWidget&>(from), static_cast<QWidget&>(to));
    to.setStyle(from.style());
    // Text is taken only from a template whose text can be edited.
    if (from.isEditable())
        to.setText(from.text());
}

void placeInTabOrder(QWidget* before, QWidget* w)
{
    if (!before || !w || before == w)
        return;
    // A control that refuses focus has no place in the tab sequence, so the order stays as it was.
    if (before->focusPolicy() == Qt::NoFocus || w->focusPolicy() == Qt::NoFocus)
        return;
    QWidget::setTabOrder(before, w);
}

}  // namespace ctlarray
}  // namespace ui
