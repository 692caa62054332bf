// Stand-in windows of kavora: the Home card,
// the tax card, the two card editor instances and the small dialogs. Each
// does what the core expects of it (loads, unload queries, swaps) and logs
// every call; controls carry their design names as object names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavora {

// Creates a stand-in into every slot of forms() still empty (and the
// editor factory when none is set): the real windows go in first.
void installStandins();

// The calls the stand-ins received, oldest first ("StartForm Load", ...).
std::vector<std::string>& standinLog();

}  // namespace kavora
