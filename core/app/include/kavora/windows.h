// Fills kavora's window registry: each area's installer puts its real
// windows in, then the stand-ins take the slots still empty.
#pragma once

namespace kavora {

void installWindows();

}  // namespace kavora
