// WIN.INI's [intl] as a US system has it, written into the test's scratch
// Windows folder: two decimals, "$" before the amount, a negative amount as
// "-$1.00" and "," between thousands. Money fields are shown and checked by
// these settings, so tests of them do not depend on the machine's own.
#pragma once

#include <string>

#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"

namespace kvtest {

// True when WIN.INI was written; the INI cache is cleared either way.
inline bool useDollarCurrency()
{
    const bool ok = static_cast<bool>(plat::writeFileAtomic(
        plat::appendSlash(plat::GetWindowsDirectory()) + "WIN.INI",
        "[intl]\r\niCurrDigits=2\r\nsCurrency=$\r\niCurrency=0\r\niNegCurr=1\r\nsThousand=,\r\n"));
    plat::ini::clearCache();
    return ok;
}

}  // namespace kvtest
