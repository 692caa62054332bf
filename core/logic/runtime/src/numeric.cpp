/*
 * Turns text from settings into numbers without ever failing: parsing stops at the first character
 * that does not fit, and text with no leading number gives 0. The integer forms build on that by
 * rounding and then clamping to their range.
 */
#include "kavora/runtime.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "kv/vb.h"

namespace kavora {

double numericValue(std::string_view t)
{
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    if (i + 1 < t.size() && t[i] == '&' && (t[i + 1] == 'H' || t[i + 1] == 'h'))
        return vb::val(t.substr(i));  // hexadecimal digits up to the first other character
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        neg = t[i] == '-';
        ++i;
    }
    double v = 0;
    // Digits are read until something else appears, so " -12.5kg" gives -12.5 and "abc" gives 0.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        v = v * 10 + (t[i] - '0');
    if (i < t.size() && t[i] == '.') {
        double scale = 0.1;
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, scale /= 10)
            v += (t[i] - '0') * scale;
    }
    return neg ? -v : v;
}

std::int32_t roundToInt(double v)
{
    // NaN fails both range tests below and would reach the cast, whose result is then undefined.
    if (std::isnan(v))
        return 0;
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(v);  // default rounding mode: half to even
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

std::int32_t intValue(std::string_view text) { return roundToInt(numericValue(text)); }

std::int32_t countValue(std::string_view text, std::string_view what)
{
    constexpr std::int32_t kMax = 32767;
    std::int32_t n = intValue(text);
    if (n < 0)
        return 0;
    // For example, "40000" is logged and gives 32767, while "-5" gives 0 silently.
    if (n > kMax) {
        logLine(std::string(what) + ": count " + std::to_string(n) + " cut to " + std::to_string(kMax));
        return kMax;
    }
    return n;
}

}  // namespace kavora
