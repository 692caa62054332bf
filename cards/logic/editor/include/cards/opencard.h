// The data side of opening a card: file code, record positions, definitions
// and data by the card's kind, in the order the editor window relies on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavora {
struct CardData;
}

namespace cards {

struct OpenCardResult {
    enum Outcome { Loaded, SkippedInPrintRun, Failed } outcome = Failed;
    bool applyEnabled = true;  // a stack report card has no Apply
};

// Steps 2 to 12 of opening the card named by CurrentCardName: the loaders
// report their own errors. On failure CardOpenState is -1 and
// CurrentFileCode empty; a print-run skip sets CardOpenState 3. The window
// does the rest (tag, layout, toggle, CardReady).
OpenCardResult OpenCardData(kavora::CardData& card, bool printRunActive);

// The instance toggle: 0 and 1 alternate.
void ToggleTemplate();

}  // namespace cards
