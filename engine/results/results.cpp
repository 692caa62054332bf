/*
 * Translates link status words and line set-up outcomes into result codes through two independent,
 * stateless mappings.
 */
#include "results/results.h"

namespace engine {

std::int32_t MapLinkResult(std::uint16_t status)
{
    // Past this test the high byte is at most 16. A non-zero high byte decides alone, whatever the
    // low byte holds: 0x0402 gives kCarrierDrop.
    if (status >= 0x1100)
        return kLinkOther;
    const unsigned high = status >> 8;
    const unsigned low = status & 0xFF;
    if (high == 0) {
        switch (low) {
        case 0: return kOk;
        case 1: return kEotWhileWaiting;
        case 2: return kNoAnswer;
        default: return kLinkOther;
        }
    }
    switch (high) {
    case 1: return kLineDown;
    case 2: return kLineStatus2;
    case 3: return kLineStatus3;
    case 4: return kCarrierDrop;
    case 5: return kCtsTimeout;
    case 16: return kBreak;
    default: return kLinkOther;
    }
}

std::int32_t ConnectResult(std::int32_t outcome)
{
    switch (outcome) {
    case 0: return kOk;
    case 1: return kLineBusyOther;
    case 2: return kNoDsr;
    case 0x1000: return kBreak;
    // Other values, such as port numbers, pass through unchanged.
    default: return outcome;
    }
}

}  // namespace engine
