// Fills kavora's window registry: each area's installer puts its windows
// in. Declared and defined by the program itself (src/windows.cpp).
#pragma once

namespace kavora {

void installWindows();

}  // namespace kavora
