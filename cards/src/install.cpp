#include "kavora/card_windows.h"

#include "kavora/app.h"

namespace kavora {

void installCardWindows()
{
    // No window of this area is built yet: its stand-ins take the slots.
}

} // namespace kavora
