#include "kavora/transfer_windows.h"

#include "kavora/app.h"

namespace kavora {

void installTransferWindows()
{
    // No window of this area is built yet: its stand-ins take the slots.
}

} // namespace kavora
