/*
 * Keeps the one shared set of services, created on first use.
 */
#include "kavora/services.h"

namespace kavora {

Services& services()
{
    static Services s;
    return s;
}

void resetServices() { services() = Services{}; }

}  // namespace kavora
