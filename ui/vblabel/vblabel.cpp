/*
 * Adds a caption, automatic sizing, alignment codes, a border and colours to a plain-text QLabel.
 * Setters record the property and pass it to Qt. With autoSize_ on, changes of caption, border or
 * font end in fitToText, which reads the current text, font and frame and so has to run after they
 * are set. Mouse releases and double clicks become signals.
 */
#include "vblabel/vblabel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPalette>

#include "plaintext/plaintext.h"
#include "twips/twips.h"

namespace ui {

VbLabel::VbLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QLabel::setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);  // no extra room beside a frame: AutoSize fits the text exactly
    // Taken from the palette so the getters return real colours before the first set.
    back_ = palette().color(QPalette::Window);
    fore_ = palette().color(QPalette::WindowText);
}

void VbLabel::setCaption(const QString& t)
{
    setText(t);
    if (autoSize_)
        fitToText();
}

void VbLabel::setCaptionCp1252(std::string_view bytes) { setCaption(fromCp1252(bytes)); }
std::string VbLabel::captionCp1252() const { return toCp1252(text()); }

void VbLabel::setAutoSize(bool on)
{
    autoSize_ = on;
    // One unwrapped line, since fitToText measures the text's full width.
    setWordWrap(!on);
    if (on)
        fitToText();
}

void VbLabel::fitToText()
{
    // Through the twips metrics so that a layout can be fixed in tests.
    const twips::TwipsRect r = twips::twipsRect(this);
    const int w = twips::textWidthPixels(font(), text());
    const int h = twips::textMetrics(font()).height;
    const int tpp = twips::twipsPerPixel();
    const int frame = border_ == 1 ? 2 * frameWidth() : 0;
    // A 40 by 13 pixel text in a one-pixel frame at 15 twips per pixel gives 630 by 225 twips.
    twips::setTwipsRect(this, r.left, r.top, double(w + frame) * tpp, double(h + frame) * tpp);
}

void VbLabel::setAlignment(int code)
{
    static const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    if (code < 0 || code > 2)
        return;
    align_ = code;
    // Qt replaces both directions at once, so top must be given again.
    QLabel::setAlignment(h[code] | Qt::AlignTop);
}

void VbLabel::setBorderStyle(int style)
{
    if (style != 0 && style != 1)
        return;
    border_ = style;
    setFrameStyle(style == 1 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    setLineWidth(1);
    if (autoSize_)
        fitToText();
}

void VbLabel::setBackColor(const QColor& c)
{
    back_ = c;
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    // Without this Qt leaves the label's background unpainted and the parent shows through.
    setAutoFillBackground(true);
}

void VbLabel::setForeColor(const QColor& c)
{
    fore_ = c;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    setPalette(p);
}

void VbLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // Dragging off the label before letting go cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit click();
}

void VbLabel::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLabel::mouseDoubleClickEvent(e);
    emit dblClick();
}

void VbLabel::changeEvent(QEvent* e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange && autoSize_)
        fitToText();
}

}  // namespace ui
