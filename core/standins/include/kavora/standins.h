// Stand-in windows of kavora: the transfer and sales windows, the Home card,
// the tax card, the two card editor instances and the small dialogs. Each
// does what the core expects of it (loads, unload queries, swaps) and logs
// every call; controls carry their design names as object names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavora {

// Creates every stand-in into forms() (and the editor factory).
void installStandins();

// The calls the stand-ins received, oldest first ("StartForm Load", ...).
std::vector<std::string>& standinLog();

// The wait box's message: Label1 takes the text, centred in the box, and
// the box repaints at once.
void SetDialogMessage(std::string_view text);

// Unticks the sales window's report boxes of a report kind.
void SalesCheckOff(std::string_view kind);

} // namespace kavora
