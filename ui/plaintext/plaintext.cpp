#include "plaintext/plaintext.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextDocument>
#include <QWidget>

#include "plat/qt_ansi.h"

namespace ui {
namespace {

// The byte 0x81 is unassigned in the code page; the register's picture
// character (the arrow of the character pad, Code.ini) sits there. It
// decodes to a control character that no font draws, so the windows show
// it as an arrow the fonts have and take that arrow back as the byte.
constexpr QChar kPictureCode{0x0081};
constexpr QChar kPictureGlyph{0x2192};

std::string encode(const QString& text, bool* lossy = nullptr)
{
    if (!text.contains(kPictureGlyph))
        return plat::toAnsi(text, lossy);
    QString t = text;
    t.replace(kPictureGlyph, kPictureCode);
    return plat::toAnsi(t, lossy);
}

}  // namespace

QString fromCp1252(std::string_view bytes)
{
    QString text = plat::fromAnsi(bytes);
    text.replace(kPictureCode, kPictureGlyph);
    return text;
}

std::string toCp1252(const QString& text) { return encode(text); }

QString withinCp1252(const QString& text)
{
    bool lossy = false;
    encode(text, &lossy);
    if (!lossy)
        return text;
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // A character outside the basic plane is a pair of code units.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        encode(ch, &lossy);
        if (!lossy)
            kept += ch;
        i += n;
    }
    return kept;
}

void setPlainText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setText(text);
}

void setPlainText(QLabel* label, std::string_view cp1252) { setPlainText(label, fromCp1252(cp1252)); }

QString plainToolTipText(const QString& text)
{
    if (text.isEmpty())
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void setPlainToolTip(QWidget* w, const QString& text) { w->setToolTip(plainToolTipText(text)); }
void setPlainToolTip(QWidget* w, std::string_view cp1252) { setPlainToolTip(w, fromCp1252(cp1252)); }

void setCaption(QWidget* window, std::string_view cp1252) { window->setWindowTitle(fromCp1252(cp1252)); }

void setButtonText(QAbstractButton* b, std::string_view cp1252) { b->setText(fromCp1252(cp1252)); }

}  // namespace ui
