/*
 * Keeps the print position and ends a print run, also clearing flags held in appState().
 */
#include "kavora/print.h"

#include "kavora/startup.h"

namespace kavora {

PrintState& printState()
{
    static PrintState s;
    return s;
}

void ClearPrintFlags()
{
    AppState& a = appState();
    a.PrintRunActive = 0;
    a.PrintRunCardActive = 0;
    printState().PrintLineTop = 0;
}

} // namespace kavora
