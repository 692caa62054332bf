/*
 * Works out which option menu entries to show from two INI settings, leaving the windows to apply
 * the result.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "kavora/kavoraini.h"
#include "kavora/runtime.h"

namespace kavora {

OptionMenuStates ReadOptionMenuStates()
{
    const Globals& g = globals();
    OptionMenuStates out;
    out.pluText = !isMissing(readIni(g.IniDir + "KAVORA.INI", "FILE3 INFO", "SIZE", kIniBufLong));
    // Upper-casing lets "on" and "On" count as "ON"; other values leave Settings shown.
    std::string hide = readIni(g.IniDir + "Meltsys.INI", "MELTRIN", "hidemode", kIniBufLong);
    std::transform(hide.begin(), hide.end(), hide.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    if (hide != "ON")
        out.settings = true;
    else if (!out.pluText)
        out.optionMenu = false;  // Settings is hidden with the whole menu
    else
        out.settings = false;
    return out;
}

}  // namespace kavora
