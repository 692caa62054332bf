#include "plaintext/plaintext.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextDocument>
#include <QWidget>

#include "plat/qt_ansi.h"

namespace ui {

QString fromCp1252(std::string_view bytes) { return plat::fromAnsi(bytes); }
std::string toCp1252(const QString& text) { return plat::toAnsi(text); }

QString withinCp1252(const QString& text)
{
    bool lossy = false;
    plat::toAnsi(text, &lossy);
    if (!lossy)
        return text;
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // A character outside the basic plane is a pair of code units.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        plat::toAnsi(ch, &lossy);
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
