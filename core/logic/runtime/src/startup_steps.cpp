/*
 * Start-up steps that fill parts of the shared globals from definition files or fixed defaults,
 * and clear leftover work files. The folders in the globals must be set before the tax sign is
 * loaded or files are deleted.
 */
#include <string>

#include "kavora/runtime.h"
#include "plat/path.h"
#include "plat/wildcard.h"

namespace kavora {

void LoadTaxRateSign()
{
    Globals& g = globals();
    auto sign = [](std::string_view key) { return findNumbered(DefSet::Ctrldata, "Tax_Rate Sign", key, kIniBuf); };
    // Each of the three keys is searched for separately, so they may come from different files,
    // and each has its own default: length 1, plus "0", minus "1".
    auto len = sign("SignLen");
    g.TaxRateSignLen = len ? intValue(len->value) : 1;
    auto plus = sign("SignPlus");
    g.TaxRateSignPlus = plus ? plus->value : "0";
    auto minus = sign("SignMinus");
    g.TaxRateSignMinus = minus ? minus->value : "1";
}

void SetDefaultCardFont()
{
    Globals& g = globals();
    g.CardFontName = "Arial";
    g.CardFontSize = 8;
    g.CardFontBold = true;
    g.CardFontItalic = false;
    g.PrintFontName = "Arial";
    g.PrintFontSize = 9;
    g.PrintFontBold = true;
    g.PrintFontItalic = false;
}

void DeleteTempFiles()
{
    const Globals& g = globals();
    // The temp folder is fixed under the program folder, whatever MTWORKDIR says.
    const std::string temp = g.ProgramDir + "temp\\";
    for (const std::string& pattern :
         {g.WorkDir + "*.lnk", g.WorkDir + "*.bck", temp + "*.dat", temp + "*.fds", temp + "CsrSal.*"})
        plat::deleteFiles(pattern);
}

std::string GetWindowsDrive()
{
    std::string dir = plat::GetWindowsDirectory();
    // Only the letter is returned, without a colon: "C:\Windows" gives "C".
    return dir.empty() ? std::string() : dir.substr(0, 1);
}

}  // namespace kavora
