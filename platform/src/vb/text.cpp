// Hexadecimal, minor units, slices and month names.
#include <cmath>
#include <cstdint>
#include <string>

#include "kv/vb.h"
#include "plat/regional.h"

namespace vb {

std::string formatMinorUnits(std::int64_t minor, int digits)
{
    if (digits < 0)
        digits = 0;
    // Negating in unsigned arithmetic keeps the smallest 64-bit value defined, where -minor would
    // overflow.
    std::uint64_t mag = minor < 0 ? 0 - static_cast<std::uint64_t>(minor) : static_cast<std::uint64_t>(minor);
    std::string s = std::to_string(mag);
    std::string sign = minor < 0 ? "-" : "";
    if (digits == 0)
        return sign + s;
    // At least one digit must stand before the point: 5 with two digits is padded to "005" and
    // comes out as "0.05".
    if (s.size() <= static_cast<std::size_t>(digits))
        s.insert(0, digits + 1 - s.size(), '0');
    return sign + s.substr(0, s.size() - digits) + "." + s.substr(s.size() - digits);
}

std::string hex(std::int64_t v)
{
    std::uint64_t u = static_cast<std::uint64_t>(v);
    // A negative value in the 32-bit range shows eight digits, so -1 gives "FFFFFFFF"; a lower one
    // keeps all sixteen.
    if (v < 0 && v >= INT32_MIN)
        u &= 0xFFFFFFFFu;
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[u & 15]);
        u >>= 4;
    } while (u != 0);
    return out;
}

R<std::string> hexOf(double v)
{
    // clng rounds halves to even, so 10.5 gives "A", and its overflow error is passed on.
    auto l = clng(v);
    if (!l)
        return kv::unexpected(l.error());
    return hex(*l);
}

std::string monthAbbrev(int month1to12)
{
    if (month1to12 < 1 || month1to12 > 12)
        return {};
    return plat::regional().monthAbbrev[month1to12 - 1];
}

std::string mid(std::string_view s, std::size_t start1, std::size_t len)
{
    // Positions count from 1, and 0 is taken as 1; substr clips a len that runs past the end.
    std::size_t start = start1 < 1 ? 0 : start1 - 1;
    if (start >= s.size())
        return {};
    return std::string(s.substr(start, len));
}

std::string left(std::string_view s, std::size_t len) { return std::string(s.substr(0, len)); }

std::string right(std::string_view s, std::size_t len)
{
    return len >= s.size() ? std::string(s) : std::string(s.substr(s.size() - len));
}

}  // namespace vb
