/*
 * Converts between QString and single-byte text by way of UTF-16, which QString holds already, so
 * only the ansi functions map characters.
 */
#include "plat/qt_ansi.h"

#include "plat/ansi.h"

namespace plat {

QString fromAnsi(std::string_view cp1252)
{
    std::u16string u = ansi::toUtf16(cp1252);
    return QString(reinterpret_cast<const QChar*>(u.data()), qsizetype(u.size()));
}

std::string toAnsi(const QString& s, bool* lossy)
{
    return ansi::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())),
                           lossy);
}

}  // namespace plat
