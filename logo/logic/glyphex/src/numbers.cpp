/*
 * Turns print duty figures into text and decides when a conversion has failed or needs a warning.
 * FormatPercent rounds the decimal text from shortestText, and ConvertResultText joins such
 * figures with message texts.
 */
#include "logo/numbers.h"

#include <charconv>
#include <cmath>

#include "logo/glyphex.h"

namespace logo {

// Gives the fewest digits that read back as the same float, without an exponent. Even the longest
// float in this form fits the 64 characters.
std::string shortestText(float value)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// Rounds halves away from zero on the decimal digits: 12.3455 with n = 3 gives 12.346%. n must not
// be negative.
std::string FormatPercent(float value, int n)
{
    std::string s = shortestText(value);
    bool neg = !s.empty() && s[0] == '-';
    if (neg)
        s.erase(0, 1);
    auto dot = s.find('.');
    std::string ip = dot == std::string::npos ? s : s.substr(0, dot);
    std::string fp = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    bool up = fp.size() > static_cast<std::size_t>(n) && fp[n] >= '5';
    fp.resize(static_cast<std::size_t>(n), '0');
    std::string digits = ip + fp;
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        // The carry ran past the first digit: 9.9996 with n = 3 turns 9999 into 0000, and the
        // added 1 makes 10.000%.
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    std::string intPart = digits.substr(0, digits.size() - n);
    std::string out = (neg ? "-" : "") + intPart;
    if (n > 0)
        out += "." + digits.substr(digits.size() - n);
    return out + "%";
}

// The negated test also counts NaN as a failure; exactly 100 passes.
bool conversionFailed(float duty) { return !(duty <= 100.0f); }

bool warningDue(float duty, float dutyLimit, std::int32_t r1) { return duty > dutyLimit || r1 > 0; }

std::string ConvertResultText(float duty, std::int32_t r1, float dutyLimit)
{
    auto m = [](int k) { return GetMessageText(60, k); };
    std::string t;
    if (duty > dutyLimit) {
        t += m(4) + "[" + m(5) + FormatPercent(duty, 3) + "]" + "\r";
        t += m(6) + shortestText(dutyLimit) + "%" + "\r";
        t += m(7) + "\r";
        if (r1 >= 1)
            t += m(8) + "\r" + m(9) + "\r";
    } else {
        // Reached without testing r1: the caller asks for this text only when warningDue holds, so
        // r1 is above 0 here.
        t += m(8) + "\r" + m(9) + "\r";
    }
    return t;
}

}  // namespace logo
