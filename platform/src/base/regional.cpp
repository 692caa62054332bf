// Currency and number conventions from [intl] of WIN.INI.
#include "plat/regional.h"

#include <algorithm>

#include "ini_internal.h"
#include "plat/ini.h"

namespace plat {

namespace {
std::string text(const char* key, const char* def)
{
    char buf[150];
    std::uint32_t n = GetProfileString("intl", key, def, buf, sizeof buf);
    return std::string(buf, n);
}
}  // namespace

const Regional& regional()
{
    static Regional r;
    static std::string known;  // identity of the WIN.INI r was read from
    std::string id = ini_internal::fileIdentity("WIN.INI");
    if (!id.empty() && id == known)
        return r;
    Regional n;
    // Windows allows 0 to 9 digits; a wild value must not blow up divisors.
    n.currDigits = std::clamp(GetProfileInt("intl", "iCurrDigits", 2), 0, 9);
    n.currency = text("sCurrency", "$");
    n.currencyPos = GetProfileInt("intl", "iCurrency", 0);
    n.negCurr = GetProfileInt("intl", "iNegCurr", 0);
    n.decimalSep = text("sMonDecimalSep", ".");
    n.thousandSep = text("sMonThousandSep", ",");
    r = std::move(n);
    known = std::move(id);
    return r;
}

}  // namespace plat
