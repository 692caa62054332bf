// Picture formats of numbers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kv/vb.h"
#include "plat/regional.h"

namespace vb {
namespace {

// |v| as decimal digits: value = 0.<digits> x 10^point, 15 significant digits.
struct Decimal {
    std::string digits;
    // 123.45 has point 3, and 0.05 has point -1 with its digits starting at 5. Zero has no digits
    // at all.
    int point = 0;
};

// The sign is dropped; callers keep it themselves. Printing 15 significant digits removes binary
// noise: 1.005 becomes 100500000000000 with point 1, and so rounds to 1.01 rather than 1.00. The
// first digit and those after the point are joined, and the exponent plus one gives the point.
Decimal toDecimal(double a)
{
    Decimal d;
    if (a == 0)
        return d;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(a));  // d.dddddddddddddde+XX
    std::string s = buf;
    auto e = s.find('e');
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    d.point = std::atoi(s.c_str() + e + 1) + 1;
    return d;
}

// Rounds half away from zero to `frac` decimals; returns the integer digits
// (no leading zeros, "" for none) and exactly `frac` fraction digits.
void roundDecimal(Decimal d, int frac, std::string& intDigits, std::string& fracDigits)
{
    // A negative count means that even the first dropped place is zero, as for 0.001 at one
    // decimal, so nothing is left. A count of 0 can still round up: 0.05 at one decimal looks at
    // its first digit, 5, and becomes 0.1.
    int keep = d.point + frac;  // digits that stay
    if (keep < 0 || d.digits.empty()) {
        d.digits.clear();
    } else if (keep < static_cast<int>(d.digits.size())) {
        bool up = d.digits[keep] >= '5';
        d.digits.resize(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (d.digits[i] == '9') {
                    d.digits[i] = '0';
                } else {
                    ++d.digits[i];
                    break;
                }
            }
            // The carry ran off the front, or no digits were kept. 9.99 at one decimal turns "99"
            // into "00", then "100" with point 2, which reads 10.0.
            if (i < 0) {
                d.digits.insert(d.digits.begin(), '1');
                ++d.point;
            }
        }
    }
    intDigits.clear();
    fracDigits.clear();
    for (int i = 0; i < d.point; ++i)
        intDigits += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
    // A negative index stands for zeros between the point and the first digit: 0.05 at two
    // decimals gives "05". Places past the stored digits are zeros as well.
    for (int i = d.point; i < d.point + frac; ++i)
        fracDigits += (i >= 0 && i < static_cast<int>(d.digits.size())) ? d.digits[i] : '0';
    auto nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
}

enum class Tok { Digit0, DigitHash, Point, Comma, Percent, Literal };
struct Token {
    Tok kind;
    std::string text;  // literal text
};

// A semicolon in quotes or after a backslash does not split. There is at least one section,
// perhaps empty, so callers may use the first without a check. The views point into the pattern,
// which must outlive them.
std::vector<std::string_view> splitSections(std::string_view p)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (quoted) {
            if (p[i] == '"')
                quoted = false;
        } else if (p[i] == '"') {
            quoted = true;
        } else if (p[i] == '\\') {
            ++i;
        } else if (p[i] == ';') {
            out.push_back(p.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(p.substr(start));
    return out;
}

std::vector<Token> tokenize(std::string_view s)
{
    std::vector<Token> out;
    // Neighbouring literal characters are merged into one token.
    auto literal = [&](std::string_view t) {
        if (!out.empty() && out.back().kind == Tok::Literal)
            out.back().text += t;
        else
            out.push_back({Tok::Literal, std::string(t)});
    };
    bool point = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            // A quote that is never closed runs to the end of the section.
            auto end = s.find('"', i + 1);
            if (end == std::string_view::npos)
                end = s.size();
            literal(s.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '\\') {
            if (i + 1 < s.size())
                literal(s.substr(++i, 1));
        } else if (c == '0') {
            out.push_back({Tok::Digit0, {}});
        } else if (c == '#') {
            // Only the first point separates the decimals; a later one falls through to the
            // literals.
            out.push_back({Tok::DigitHash, {}});
        } else if (c == '.' && !point) {
            point = true;
            out.push_back({Tok::Point, {}});
        } else if (c == ',') {
            out.push_back({Tok::Comma, {}});
        } else if (c == '%') {
            // The sign carries its own text, because it is printed as well as scaling the value.
            out.push_back({Tok::Percent, "%"});
        } else {
            literal(s.substr(i, 1));
        }
    }
    return out;
}

bool isDigitTok(const Token& t) { return t.kind == Tok::Digit0 || t.kind == Tok::DigitHash; }

struct Rendered {
    std::string text;
    // Set when the digits round to zero, not only when the value is zero. format() needs it to
    // drop the sign or to pick the zero section.
    bool zero = false;
};

// Works in steps: settle what the commas mean, count placeholders, scale and round, then write the
// integer part backwards and the fraction forwards. It writes no minus sign; that is up to
// format().
Rendered render(std::string_view section, double a)
{
    std::vector<Token> toks = tokenize(section);
    std::size_t pointAt = toks.size();
    for (std::size_t i = 0; i < toks.size(); ++i)
        if (toks[i].kind == Tok::Point)
            pointAt = i;

    // Commas: right after the last integer digit they scale by 1000 each,
    // between integer digits they ask for grouping, elsewhere they are text.
    int shift = 0;
    bool grouping = false;
    std::size_t firstDigit = toks.size(), lastIntDigit = toks.size();
    for (std::size_t i = 0; i < pointAt; ++i) {
        if (!isDigitTok(toks[i]))
            continue;
        if (firstDigit == toks.size())
            firstDigit = i;
        lastIntDigit = i;
    }
    for (std::size_t i = 0; i < toks.size(); ++i) {
        Token& t = toks[i];
        if (t.kind == Tok::Percent) {
            shift += 2;
        } else if (t.kind == Tok::Comma) {
            // In "#,##0" the comma has digits on both sides and asks for grouping. In "0,," both
            // follow the last digit and take 6 off the shift, so 5000000 shows as 5. Used commas
            // become empty literals, which keeps the token indexes valid.
            bool inInt = i < pointAt && firstDigit < i;
            if (inInt && lastIntDigit > i) {
                grouping = true;
                t = {Tok::Literal, {}};
            } else if (inInt) {
                shift -= 3;
                t = {Tok::Literal, {}};
            } else {
                t = {Tok::Literal, ","};
            }
        }
    }

    int nInt = 0, nFrac = 0, firstZero = -1, lastFracZero = -1;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        if (!isDigitTok(toks[i]))
            continue;
        if (i < pointAt) {
            if (toks[i].kind == Tok::Digit0 && firstZero < 0)
                firstZero = nInt;
            ++nInt;
        } else {
            if (toks[i].kind == Tok::Digit0)
                lastFracZero = nFrac;
            ++nFrac;
        }
    }

    // Scale in the decimal domain so that x100 and /1000 add no noise.
    Decimal d = toDecimal(a);
    // 0.256 under a percent sign moves its point from 0 to 2 and reads 25.6.
    if (!d.digits.empty())
        d.point += shift;
    std::string intDigits, fracDigits;
    roundDecimal(d, nFrac, intDigits, fracDigits);
    Rendered r;
    r.zero = intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos;

    // Zeros are forced from the first 0 placeholder rightwards, even if # signs follow it: "0##"
    // needs three digits, "#,##0" only one.
    int minWidth = firstZero < 0 ? 0 : nInt - firstZero;
    if (static_cast<int>(intDigits.size()) < minWidth)
        intDigits.insert(0, minWidth - intDigits.size(), '0');

    // Integer part, right to left: each placeholder takes one digit, the
    // leftmost one every digit still left over.
    std::string rev;
    std::size_t left = intDigits.size(), emitted = 0;
    auto emitDigit = [&] {
        if (grouping && emitted > 0 && emitted % 3 == 0)
            rev += ',';
        // The digits are taken from the end, and a comma goes in before the 4th, 7th and so on,
        // counted from the right.
        rev += intDigits[--left];
        ++emitted;
    };
    int seen = 0;
    // Without an integer placeholder the digits still appear, right before the point: 12.5 under
    // ".00" gives "12.50".
    if (nInt == 0)
        while (left > 0)
            emitDigit();
    for (std::size_t i = pointAt; i-- > 0;) {
        const Token& t = toks[i];
        if (isDigitTok(t)) {
            ++seen;
            // The leftmost placeholder takes all that remains, so a number wider than its picture
            // is not cut. 1234567 under "#,##0" gives 7, 6 and 5 to the right three and "1,234" to
            // the last.
            if (seen == nInt) {
                while (left > 0)
                    emitDigit();
            } else if (left > 0) {
                emitDigit();
            }
        } else {
            // Literals go in reversed, because the whole string is turned round at the end.
            // 5551234 under "000-0000" gives "555-1234".
            rev.append(t.text.rbegin(), t.text.rend());
        }
    }
    r.text.assign(rev.rbegin(), rev.rend());

    if (pointAt < toks.size()) {
        r.text += '.';
        int lastNonZero = -1;
        for (int i = 0; i < nFrac; ++i)
            if (fracDigits[i] != '0')
                lastNonZero = i;
        // Digits show up to the last one that is not zero or the last 0 placeholder, whichever is
        // further. Under "0.0##", 1.25 gives "1.25" and 2 gives "2.0". The point stays even with
        // nothing after it: 2 under "0.##" gives "2.".
        int shown = std::max(lastNonZero, lastFracZero);
        int k = 0;
        for (std::size_t i = pointAt + 1; i < toks.size(); ++i) {
            if (isDigitTok(toks[i])) {
                if (k <= shown)
                    r.text += fracDigits[k];
                ++k;
            } else {
                r.text += toks[i].text;
            }
        }
    }
    return r;
}

// Only the letters a to z are folded, so the result does not depend on the locale.
bool namedIs(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

std::string cstr(double v)
{
    // This also catches negative zero, which would print as "-0".
    if (v == 0)
        return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s = buf;
    for (char& c : s)
        if (c == 'e')
            c = 'E';
    return s;
}

std::string format(double value, std::string_view pattern)
{
    if (!std::isfinite(value))
        return cstr(value);
    if (pattern.empty() || namedIs(pattern, "General Number"))
        return cstr(value);
    if (namedIs(pattern, "Currency"))
        return formatCurrency(value, regionalCurrency());
    // These names only stand for pictures and go on through the same steps as a pattern from the
    // caller.
    if (namedIs(pattern, "Fixed"))
        pattern = "0.00";
    else if (namedIs(pattern, "Standard"))
        pattern = "#,##0.00";
    else if (namedIs(pattern, "Percent"))
        pattern = "0.00%";

    auto sections = splitSections(pattern);
    // An empty section counts as absent, so "0;;" falls back to the first section for negatives
    // and zero.
    auto has = [&](std::size_t i) { return i < sections.size() && !sections[i].empty(); };
    double a = std::fabs(value);
    if (value < 0) {
        bool own = has(1);
        // A negative section brings its own marks, so no minus is added: -5 gives "(5)" under
        // "0;(0)" but "-5" under "0". The magnitude is rendered in both cases.
        Rendered r = render(own ? sections[1] : sections[0], a);
        // A negative that rounds to zero is shown as zero, without a sign.
        if (!r.zero)
            return own ? r.text : "-" + r.text;
    } else if (value > 0) {
        Rendered r = render(sections[0], a);
        // A positive value that rounds to zero uses the third section if there is one, and
        // otherwise keeps the text already rendered.
        if (!r.zero || !has(2))
            return r.text;
    }
    return has(2) ? render(sections[2], 0).text : render(sections[0], 0).text;
}

// Text that cdbl cannot read as a number comes back unchanged, without the pattern.
std::string format(std::string_view text, std::string_view pattern)
{
    auto d = cdbl(text);
    if (!d)
        return std::string(text);
    return format(*d, pattern);
}

// Only currency takes its separators from the regional settings; render() writes a plain point and
// comma.
CurrencyStyle regionalCurrency()
{
    const plat::Regional& r = plat::regional();
    CurrencyStyle s;
    s.digits = r.currDigits;
    s.symbol = r.currency;
    s.positive = r.currencyPos;
    s.negative = r.negCurr;
    s.decimalSep = r.decimalSep;
    s.thousandSep = r.thousandSep;
    return s;
}

std::string formatCurrency(double value, const CurrencyStyle& style)
{
    if (!std::isfinite(value))
        return cstr(value);
    // The digit count comes from settings, so it is held to 0 to 15 before it sizes the fraction.
    int digits = std::clamp(style.digits, 0, 15);
    std::string intDigits, fracDigits;
    roundDecimal(toDecimal(value), digits, intDigits, fracDigits);
    // The sign is judged after rounding, so -0.001 at two digits is shown as a plain zero.
    bool negative = value < 0 && !(intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos);
    if (intDigits.empty())
        intDigits = "0";
    std::string n;
    for (std::size_t i = 0; i < intDigits.size(); ++i) {
        // A separator goes in where a multiple of three digits remains: 1234567 is split with six
        // and with three left.
        if (i > 0 && (intDigits.size() - i) % 3 == 0)
            n += style.thousandSep;
        n += intDigits[i];
    }
    if (digits > 0)
        n += style.decimalSep + fracDigits;
    const std::string& c = style.symbol;
    if (!negative) {
        switch (style.positive) {
        case 1: return n + c;
        case 2: return c + " " + n;
        case 3: return n + " " + c;
        default: return c + n;
        }
    }
    // 0 and numbers outside the list take the default, parentheses with the symbol in front. With
    // "$" and -5 at two digits, style 8 gives "-5.00 $".
    switch (style.negative) {
    case 1: return "-" + c + n;
    case 2: return c + "-" + n;
    case 3: return c + n + "-";
    case 4: return "(" + n + c + ")";
    case 5: return "-" + n + c;
    case 6: return n + "-" + c;
    case 7: return n + c + "-";
    case 8: return "-" + n + " " + c;
    case 9: return "-" + c + " " + n;
    case 10: return n + " " + c + "-";
    case 11: return c + " " + n + "-";
    case 12: return c + " -" + n;
    case 13: return n + "- " + c;
    case 14: return "(" + c + " " + n + ")";
    case 15: return "(" + n + " " + c + ")";
    default: return "(" + c + n + ")";
    }
}

}  // namespace vb
