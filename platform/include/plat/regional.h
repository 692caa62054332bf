// The system's currency and number conventions, from [intl] of WIN.INI.
// Keys WIN.INI lacks answer as on a US system.
#pragma once

#include <array>
#include <string>

namespace plat {

struct Regional {
    int currDigits = 2;             // iCurrDigits
    std::string currency = "$";     // sCurrency
    int currencyPos = 0;            // iCurrency: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int negCurr = 0;                // iNegCurr: 0 "($1)", 1 "-$1", ...
    std::string decimalSep = ".";   // sMonDecimalSep
    std::string thousandSep = ",";  // sMonThousandSep
    std::array<std::string, 12> monthAbbrev{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
};

// Read afresh from WIN.INI on every call (the profile cache makes this cheap);
// the reference stays valid and holds the latest answer.
const Regional& regional();

}  // namespace plat
