#include "clipboard/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "plaintext/plaintext.h"

namespace ui {

std::string QtClipboard::text()
{
    QClipboard* c = QGuiApplication::clipboard();
    // A character the code page lacks is left out, not pasted as '?'.
    return c ? toCp1252(withinCp1252(c->text())) : std::string();
}

bool QtClipboard::setText(std::string_view cp1252)
{
    QClipboard* c = QGuiApplication::clipboard();
    if (!c)
        return false;
    const QString t = fromCp1252(cp1252);
    c->setText(t);
    return c->text() == t;
}

void QtClipboard::clear()
{
    if (QClipboard* c = QGuiApplication::clipboard())
        c->clear();
}

}  // namespace ui
