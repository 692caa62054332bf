/*
 * Carries the sales choice and divisors between memory and kavora.ini, walking the same key table
 * both ways.
 */
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "sales/choice.h"

namespace sales {

namespace {
std::string kavoraIni() { return kavora::globals().ProgramDir + "kavora.ini"; }
}  // namespace

void LoadSalesSetting(SalesChoice& choice, SalesDivisors& divisors)
{
    std::string ini = kavoraIni();
    for (auto key : kSalesSettingKeys) {
        std::string value = kavora::readIni(ini, "SalesSetting", key, kavora::kIniBufLong);
        // A refused value brings up one box for its key, and the loop goes on with the rest.
        if (!applySalesSetting(choice, divisors, key, value))
            ui::msgBox("Nothing KAVORA.ini", ui::vbOKOnly, "Environ Check");
    }
}

bool KeepLastTimeSetting(const SalesChoice& choice, const SalesDivisors& divisors)
{
    std::string ini = kavoraIni();
    bool ok = true;
    // The write stands before && ok, so one failure does not skip the remaining keys.
    for (auto key : kSalesSettingKeys)
        ok = kavora::SwapIniValue(ini, "SalesSetting", key, salesSettingValue(choice, divisors, key)) && ok;
    return ok;
}

}  // namespace sales
