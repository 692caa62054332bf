// A step of a card's spin box: the next or previous code of the data file.
// No Qt; reads the code lists of the card it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {
struct CardData;
}

namespace cards {

struct SpinResult {
    bool beep = false;
    std::optional<std::string> text;  // the box's new text (none: unchanged)
    bool apply = false;               // a record key: the card shows that record
};

// d = -1 down, +1 up. keyFlag is the spin box item's key flag.
SpinResult spinStep(const kavora::CardData& card, std::int32_t dataKind, std::int32_t keyFlag, std::string_view boxText,
                    std::int32_t d);

}  // namespace cards
