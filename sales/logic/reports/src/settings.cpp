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
        if (!applySalesSetting(choice, divisors, key, value))
            ui::msgBox("Nothing KAVORA.ini", ui::vbOKOnly, "Environ Check");
    }
}

bool KeepLastTimeSetting(const SalesChoice& choice, const SalesDivisors& divisors)
{
    // One commit: the next start never finds one report's choice from
    // this time beside another's from the time before.
    std::vector<std::pair<std::string, std::string>> values;
    for (auto key : kSalesSettingKeys)
        values.emplace_back(std::string(key), salesSettingValue(choice, divisors, key));
    return kavora::SwapIniValues(kavoraIni(), "SalesSetting", values);
}

}  // namespace sales
