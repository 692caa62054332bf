// Inputchk: key filter, value checks and normalisation of the card's boxes;
// the stored forms of field values.
#include "kavora/inputchk.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "internal.h"
#include "kavora/codetable.h"
#include "kavora/mssage.h"
#include "kavora/reset.h"
#include "kv/vb.h"
#include "msgbox/msgbox.h"

namespace kavora {

using namespace detail;

namespace {

constexpr std::int32_t kBackspace = 8, kEnter = 13;

const FieldDef* fieldNamed(std::string_view name, std::int32_t* index = nullptr)
{
    const std::int32_t i = FindFieldIndex(name);
    if (index)
        *index = i;
    return i < 0 ? nullptr : &cardData().FieldTable[std::size_t(i)];
}

bool two(std::string_view type, std::string_view prefix) { return type.substr(0, 2) == prefix; }

const std::string& dp() { return globals().DecimalPoint; }

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& ch : out)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

bool allDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// An amount box shows its value in the regional currency form ("$1.00",
// "($1.00)", "1,234.00"); that form converts to a number as a plain one does.
bool isAmountText(std::string_view text)
{
    if (vb::isNumeric(text))
        return true;
    const vb::CurrencyStyle c = vb::regionalCurrency();
    std::string s(text);
    auto drop = [&s](const std::string& part) {
        if (part.empty())
            return;
        for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at))
            s.erase(at, part.size());
    };
    bool bracketed = s.size() >= 2 && s.front() == '(' && s.back() == ')';
    if (bracketed)
        s = s.substr(1, s.size() - 2);
    drop(c.symbol);
    drop(c.thousandSep);
    while (!s.empty() && s.front() == ' ')
        s.erase(0, 1);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    if (s.empty() || (bracketed && (s.front() == '-' || s.front() == '+')))
        return false;
    return vb::isNumeric(s);
}

// Text of a decimal field times 10^n, as digits.
std::string shifted(std::string d, std::int32_t n)
{
    const std::size_t p = d.find(dp());
    if (d.empty() || p == std::string::npos) {
        d.append(std::size_t(std::max(0, n)), '0');
        return d;
    }
    while (std::int32_t(d.size() - (p + dp().size())) < n)
        d += '0';
    d.erase(p, dp().size());
    return d;
}

std::int32_t columnWidth(std::int32_t col)
{
    const auto& a = cardData().ColumnAttributes;
    return col >= 0 && col < std::int32_t(a.size()) ? a[std::size_t(col)] : -1;
}

std::int32_t check(EditBox& box, std::string_view type, bool typing, std::int32_t& key, bool loud)
{
    if (type == "X")
        return -1;
    if (typing) {
        const bool always = key == kBackspace || key == kEnter || (key >= '0' && key <= '9');
        if (!always) {
            bool ok;
            if (type == "P" || type == "H" || type == "PC")
                ok = false;
            else if (type == "PS" || type == "PSC")
                ok = key == '+' || key == '-';
            else if (type == "PM")
                ok = FindInLimitList(key);
            else if (two(type, "PD"))
                ok = key == '.';
            else if (two(type, "PF"))
                ok = key == '.' || key == '+' || key == '-';
            else
                ok = true;
            if (!ok) {
                key = 0;
                return 0;
            }
        }
        if (key != kEnter)
            return 0;
    }
    auto refuse = [&](std::int32_t message) {
        if (loud)
            ui::msgBox(GetMessageText(0, message), ui::vbOKOnly, GetMessageText(1, 21));
        box.setFocus();
        if (typing)
            key = 0;
        return 0;
    };
    std::string t = box.text();
    const std::int32_t n = decimalCount(type);
    bool normalise = true;
    bool decimalTest = false;
    if (type == "P") {
        if (t.empty()) {
            t = "0";
            box.setText(t);
        } else if (!vb::isNumeric(t)) {
            return refuse(38);
        }
    } else if (type == "H") {
        if (!vb::isNumeric(t))
            return refuse(38);
    } else if (type == "PC") {
        if (!isAmountText(t))
            return refuse(38);
    } else if (two(type, "PD")) {
        if (!vb::isNumeric(t))
            return refuse(38);
        decimalTest = true;
    } else if (two(type, "PF") && type != "PF") {
        decimalTest = true;
    } else if (type != "PS" && type != "PSC" && type != "PM") {
        normalise = false;
    }
    if (normalise) {
        if (decimalTest) {
            const std::size_t p = t.find(dp());
            if (p != std::string::npos && std::int32_t(t.size() - (p + dp().size())) > n)
                return refuse(31);
        }
        const std::string tag = box.tag();
        if (ValidateFieldValue(tag, t))
            return refuse(31);
        box.setText(FormatFieldText(tag, t));
    }
    if (typing) {
        box.setFocus();
        box.selectAll();
        key = 0;
        return 0;
    }
    return 10;
}

}  // namespace

std::string& LastFocusName()
{
    static std::string text;
    return text;
}

namespace {
[[maybe_unused]] const bool kReset = addProcessReset(ResetStage::State, [] { LastFocusName().clear(); });
}  // namespace

std::int32_t ValidateEditText(EditBox& box, std::string_view typeCode, bool typing, std::int32_t& keyCode)
{
    return check(box, typeCode, typing, keyCode, true);
}

std::int32_t ValidateEditText2(EditBox& box, std::string_view typeCode, bool typing, std::int32_t& keyCode)
{
    return check(box, typeCode, typing, keyCode, false);
}

bool ValidateFieldValue(std::string_view fieldName, std::string_view text)
{
    std::int32_t idx = -1;
    const FieldDef* f = fieldNamed(fieldName, &idx);
    if (!f)
        return false;
    const std::string& type = f->TypeCode;
    const std::int32_t n = decimalCount(type);
    double v;
    if (type == "B") {
        return false;
    } else if (type == "P" || type == "PS" || type == "H") {
        v = numericValue(text);
    } else if (type == "PSC") {
        v = numericValue(KeepDigits(text));
        if (startsWith(text, "-"))
            v = -v;
    } else if (type == "X") {
        return std::int32_t(text.size()) > columnWidth(GetFieldColumn(f->ColumnName, f->Column));
    } else if (type == "PM") {
        std::string t(text);
        return !CheckDigitRange(t, idx);
    } else if (two(type, "PC")) {
        v = numericValue(KeepDigits(text));
    } else if (two(type, "PD")) {
        v = numericValue(shifted(std::string(text), n));
    } else if (two(type, "PF")) {
        std::string t(text);
        const bool negative = startsWith(t, "-");
        if (negative)
            t.erase(0, 1);
        t = shifted(t, n);
        v = numericValue(negative ? "-" + t : t);
    } else {
        return false;
    }
    if (v > f->Maximum || v < f->Minimum)
        return true;
    // A time of day within 0..2359 may still name a minute that does not exist.
    return IsHourMinuteField(cardData().CurrentFileCode, f->Name) && std::fmod(std::fabs(v), 100.0) >= 60;
}

std::string formatCurrencyAmount(double minorUnits)
{
    const double divisor = globals().CurrencyDivisor > 0 ? globals().CurrencyDivisor : 1;
    return vb::formatCurrency(minorUnits / divisor, vb::regionalCurrency());
}

std::string FormatFieldText(std::string_view fieldName, std::string& text)
{
    const FieldDef* f = fieldNamed(fieldName);
    if (!f)
        return text;
    const std::string& type = f->TypeCode;
    const std::int32_t n = decimalCount(type);
    const bool hasDp = text.find(dp()) != std::string::npos;
    if (type == "B") {
        text = GetOptionCaption(f->FirstOption, f->OptionTotal, roundToInt(numericValue(text)));
    } else if (type == "P" || type == "PS" || type == "H" || type == "PM") {
        if (text.empty())
            text = "0";
    } else if (type == "PSC") {
        if (!hasDp) {
            const bool negative = startsWith(text, "-");
            text = formatCurrencyAmount(numericValue(KeepDigits(text)));
            if (negative)
                text = "-" + text;
        }
    } else if (two(type, "PC")) {
        if (!hasDp)
            text = formatCurrencyAmount(numericValue(KeepDigits(text)));
    } else if (two(type, "PD") || two(type, "PF")) {
        if (text.empty() || !hasDp) {
            if (text.empty())
                text = "0";
            if (n > 0)
                text += dp() + std::string(std::size_t(n), '0');
        } else {
            const std::size_t p = text.find(dp());
            while (std::int32_t(text.size() - (p + dp().size())) < n)
                text += '0';
            if (two(type, "PF")) {
                const bool negative = startsWith(text, "-");
                if (negative)
                    text.erase(0, 1);
                if (startsWith(text, dp()))
                    text = "0" + text;
                if (negative)
                    text = "-" + text;
            }
        }
    }
    return text;
}

bool CheckDigitRange(std::string& text, std::int32_t fieldIndex)
{
    const CardData& c = cardData();
    text = upper(text);
    if (!text.empty())
        for (const PageLimit& p : c.PageLimitList)
            if (!p.Letter.empty() && upper(p.Letter.substr(0, 1)) == text.substr(0, 1)) {
                const std::string rest = text.substr(1);
                if (!allDigits(rest))
                    return false;
                const double v = numericValue(rest);
                return v >= p.Minimum && v <= p.Maximum;
            }
    if (!allDigits(text) || fieldIndex < 0 || fieldIndex >= std::int32_t(c.FieldTable.size()))
        return false;
    const double v = numericValue(text);
    const FieldDef& f = c.FieldTable[std::size_t(fieldIndex)];
    return v >= f.Minimum && v <= f.Maximum;
}

bool FindInLimitList(std::int32_t keyCode)
{
    const char ch = char(std::toupper(keyCode & 0xFF));
    for (const PageLimit& p : cardData().PageLimitList)
        if (!p.Letter.empty() && char(std::toupper(static_cast<unsigned char>(p.Letter[0]))) == ch)
            return true;
    return false;
}

void SelectAllText(EditBox& box)
{
    const std::string typed = box.text();
    box.setText(LastFocusName());
    LastFocusName() = typed;
    box.selectAll();
}

// ------------------------------------------------------------ stored forms

std::string KeepDigits(std::string_view text)
{
    std::string out;
    for (char ch : text)
        if (ch >= '0' && ch <= '9')
            out += ch;
    return out;
}

namespace {

std::string zeros(std::int32_t k) { return std::string(std::size_t(std::max(0, k)), '0'); }

// A whole number with leading zeros to at least k digits; nullopt for a text
// that is not a number.
std::optional<std::string> zfmt(std::string_view t, std::int32_t k)
{
    if (!vb::isNumeric(t))
        return std::nullopt;
    return vb::format(vb::val(t), k < 1 ? "0" : zeros(k));
}

std::optional<std::string> signedFmt(double v, std::int32_t digits)
{
    const std::string z = digits < 1 ? "0" : zeros(digits);
    return vb::format(v, "+" + z + ";-" + z);
}

}  // namespace

void PmTextToCode(std::string& text, std::int32_t column)
{
    const std::int32_t width = columnWidth(column);
    for (const PageLimit& p : cardData().PageLimitList)
        if (!p.Letter.empty() && upper(text.substr(0, p.Letter.size())) == upper(p.Letter)) {
            std::string rest = text.substr(p.Letter.size());
            if (rest.empty())
                rest = "0";
            text = p.Text + zfmt(rest, width - std::int32_t(p.Text.size())).value_or(rest);
            return;
        }
    if (text.empty())
        text = "0";
    text = zfmt(text, width).value_or(text);
}

void PmCodeToText(std::string& text)
{
    for (const PageLimit& p : cardData().PageLimitList)
        if (!p.Text.empty() && upper(text.substr(0, p.Text.size())) == upper(p.Text)) {
            text = p.Letter + vb::cstr(numericValue(text.substr(p.Text.size())));
            return;
        }
    text = vb::cstr(numericValue(text));
}

std::optional<std::string> formatForStore(std::string_view t, std::int32_t fieldIndex)
{
    const CardData& c = cardData();
    if (fieldIndex < 0 || fieldIndex >= std::int32_t(c.FieldTable.size()))
        return std::nullopt;
    const FieldDef& f = c.FieldTable[std::size_t(fieldIndex)];
    const std::string& type = f.TypeCode;
    std::int32_t col = GetFieldColumn(f.ColumnName, f.Column);
    const std::string& card = globals().CurrentCardName;
    if (!FunctionTextsInOwnRows() && f.ColumnName == "FuncText" && card != "Function List" && card != "Function Item")
        col = 2;
    const std::int32_t width = columnWidth(col);
    if (width < 0)
        return std::nullopt;
    std::optional<std::string> out;
    bool fixedWidth = true;
    if (type == "B" || type == "PX") {
        return std::string(t);
    } else if (type == "P") {
        out = zfmt(t.empty() ? std::string_view("0") : t, width);
    } else if (type == "PS") {
        out = signedFmt(vb::val(t), width - 1);
    } else if (type == "PSC") {
        const std::string s = t.empty() ? std::string("00") : std::string(t);
        double v = numericValue(KeepDigits(s));
        if (startsWith(s, "-"))
            v = -v;
        out = signedFmt(v, width - 1);
    } else if (type == "PC") {
        out = zfmt(KeepDigits(t).empty() ? std::string("0") : KeepDigits(t), width);
    } else if (type == "X") {
        // Cut to the characters the column holds, so records keep their length.
        const std::size_t chars = std::size_t(std::max(0, (width - 2) / 2));
        std::string s(t.substr(0, chars));
        s.resize(chars, ' ');
        out = "\"" + TextToEcrHex(s) + "\"";
    } else if (type == "H") {
        const double v = vb::val(t);
        if (v < 0 || v > 4294967295.0 || v != std::floor(v))
            return std::nullopt;
        std::string h = vb::hex(std::int64_t(v));
        if (std::int32_t(h.size()) < width)
            h.insert(0, std::size_t(width - std::int32_t(h.size())), '0');
        out = h;
    } else if (type == "PM") {
        std::string s(t);
        PmTextToCode(s, col);
        out = s;
    } else if (two(type, "PD") || two(type, "PF")) {
        const bool pf = two(type, "PF");
        std::string d(t);
        std::string sign = globals().TaxRateSignPlus;
        if (pf && startsWith(d, "-")) {
            d.erase(0, 1);
            sign = globals().TaxRateSignMinus;
        }
        auto z = zfmt(shifted(d, decimalCount(type)), width);
        if (z && pf) {
            const std::size_t drop = std::size_t(std::max(0, globals().TaxRateSignLen));
            *z = sign + (z->size() > drop ? z->substr(drop) : std::string());
        }
        out = z;
    } else {
        fixedWidth = false;
        out = std::string();
    }
    if (out && fixedWidth && std::int32_t(out->size()) != width) {
        logLine("value of field " + f.Name + " does not fit its column of " + std::to_string(width) + " characters");
        return std::nullopt;
    }
    return out;
}

std::string FormatFieldForStore(std::string_view text, std::int32_t fieldIndex)
{
    return formatForStore(text, fieldIndex).value_or(std::string());
}

}  // namespace kavora
