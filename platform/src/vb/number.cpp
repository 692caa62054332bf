// Numeric value of texts and rounding to integers.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "kv/vb.h"

namespace vb {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c, int base)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    return d < base ? d : -1;
}

// Parses a plain decimal text ("-12.5e3") that the callers have already
// checked; a magnitude too large for a double saturates at DBL_MAX.
double parseDecimal(const std::string& text, bool* overflow = nullptr)
{
    double v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Tell a tiny value from a huge one by the sign of the exponent.
        auto e = text.find_first_of("eE");
        bool tiny = e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-';
        bool negative = !text.empty() && text[0] == '-';
        if (tiny)
            return negative ? -0.0 : 0.0;
        if (overflow)
            *overflow = true;
        return negative ? -DBL_MAX : DBL_MAX;
    }
    return v;
}

// Scans sign, digits, one "." and (optionally) an exponent from s[i]. Returns
// the text in from_chars form ("" when no digit was seen) and moves i past it.
std::string scanNumber(std::string_view s, std::size_t& i, bool withExponent)
{
    std::string out;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            out += '-';
        ++i;
    }
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (isDigit(c)) {
            digits = true;
            out += c;
        } else if (c == '.' && !point) {
            point = true;
            out += c;
        } else {
            break;
        }
    }
    if (!digits)
        return {};
    if (withExponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exp += s[j++];
        std::size_t start = j;
        while (j < s.size() && isDigit(s[j]))
            exp += s[j++];
        if (j > start) {
            out += exp;
            i = j;
        }
    }
    return out;
}

double leadingNumber(std::string_view s, bool withHex, bool withExponent)
{
    std::size_t i = 0;
    while (i < s.size() && (isBlank(s[i]) || s[i] == '\n'))
        ++i;
    if (withHex && i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h')) {
        double v = 0;
        for (i += 2; i < s.size(); ++i) {
            int d = digitValue(s[i], 16);
            if (d < 0)
                break;
            v = v * 16 + d;
        }
        return v;
    }
    std::string text = scanNumber(s, i, withExponent);
    if (text.empty())
        return 0;
    double v = parseDecimal(text);
    return v == 0 ? 0.0 : v;  // no negative zero
}

double roundToEven(double x)
{
    if (!std::isfinite(x) || std::fabs(x) >= 4503599627370496.0)
        return x;  // 2^52: already whole
    double fl = std::floor(x);
    double frac = x - fl;  // exact in this range
    if (frac > 0.5)
        return fl + 1;
    if (frac < 0.5)
        return fl;
    return std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
}

template <class T> R<T> toInteger(double v)
{
    if (std::isnan(v))
        return kv::unexpected(Error::Overflow);
    double r = roundToEven(v);
    if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        return kv::unexpected(Error::Overflow);
    return static_cast<T>(r);
}

}  // namespace

double val(std::string_view s) { return leadingNumber(s, true, false); }

double valExp(std::string_view s) { return leadingNumber(s, false, true); }

double roundHalfEven(double x, int digits)
{
    if (digits == 0 || !std::isfinite(x))
        return roundToEven(x);
    double scale = std::pow(10.0, std::abs(digits));
    double y = digits > 0 ? x * scale : x / scale;
    // x * 10^d carries binary noise (2.5 * 10 = 25.000000000000004 does not
    // happen, but 1.005 * 100 = 100.49999999999999 does): snap to 15
    // significant digits so that written halves stay halves.
    if (std::fabs(y) < 1e15) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", y);
        y = parseDecimal(buf);
    }
    double r = roundToEven(y);
    return digits > 0 ? r / scale : r * scale;
}

R<double> cdbl(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    s = s.substr(b, e - b);
    if (s.size() >= 2 && s[0] == '&') {
        int base = (s[1] == 'H' || s[1] == 'h') ? 16 : (s[1] == 'O' || s[1] == 'o') ? 8 : 0;
        if (base == 0 || s.size() == 2)
            return kv::unexpected(Error::TypeMismatch);
        std::uint64_t v = 0;
        bool big = false;
        for (std::size_t i = 2; i < s.size(); ++i) {
            int d = digitValue(s[i], base);
            if (d < 0)
                return kv::unexpected(Error::TypeMismatch);
            if (v > (0xFFFFFFFFull >> (base == 16 ? 4 : 3)))
                big = true;
            v = v * base + d;
        }
        // Like the runtime's hexadecimal literals: up to 16 bits is an
        // Integer, up to 32 bits a Long, both two's complement.
        if (big || v > 0xFFFFFFFFull)
            return kv::unexpected(Error::Overflow);
        if (v <= 0xFFFF)
            return static_cast<double>(static_cast<std::int16_t>(v));
        return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    }
    std::size_t i = 0;
    std::string text = scanNumber(s, i, true);
    if (text.empty() || i != s.size())
        return kv::unexpected(Error::TypeMismatch);
    bool overflow = false;
    double v = parseDecimal(text, &overflow);
    if (overflow)
        return kv::unexpected(Error::Overflow);
    return v == 0 ? 0.0 : v;
}

bool isNumeric(std::string_view s) { return cdbl(s).has_value(); }

R<std::int16_t> cint(double v) { return toInteger<std::int16_t>(v); }
R<std::int32_t> clng(double v) { return toInteger<std::int32_t>(v); }

R<std::int16_t> cint(std::string_view s)
{
    auto d = cdbl(s);
    if (!d)
        return kv::unexpected(d.error());
    return cint(*d);
}

R<std::int32_t> clng(std::string_view s)
{
    auto d = cdbl(s);
    if (!d)
        return kv::unexpected(d.error());
    return clng(*d);
}

}  // namespace vb
