// Print duty texts and the warning of the conversion window.
#pragma once

#include <cstdint>
#include <string>

namespace logo {

// The float's shortest round-trip decimal form, rounded half up to n
// decimals, exactly n digits after the point, then "%".
std::string FormatPercent(float value, int decimals);
// The shortest decimal form of a float ("30", "12.5").
std::string shortestText(float value);
// A library return above 100 (or no number at all) is a failed conversion.
bool conversionFailed(float duty);
bool warningDue(float duty, float dutyLimit, std::int32_t r1);
// The text of the warning box: lines ended by CR alone.
std::string ConvertResultText(float duty, std::int32_t r1, float dutyLimit);

}  // namespace logo
