// Fills kavora's window registry: each area's installer puts its windows
// in. Declared here, defined by the program (kavora/windows.cpp).
#pragma once

namespace kavora {

void installWindows();

}  // namespace kavora
