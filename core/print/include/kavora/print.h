// The print state of kavora: where the next printed line goes, beside the
// run flags of appState() (PrintRunActive, PrintRunCardActive).
#pragma once

#include <cstdint>

namespace kavora {

struct PrintState {
    std::int32_t PrintLineTop = 0;   // twips from the top of the page
};

PrintState& printState();

// Ends any print run: both run flags and PrintLineTop back to 0.
void ClearPrintFlags();

} // namespace kavora
