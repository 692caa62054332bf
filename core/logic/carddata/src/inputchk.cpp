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

// The pointer leads into c.FieldTable and holds only as long as that table is not changed. For an
// unknown name it is null and the index is negative.
const FieldDef* fieldNamed(const CardData& c, std::string_view name, std::int32_t* index = nullptr)
{
    const std::int32_t i = FindFieldIndex(c, name);
    if (index)
        *index = i;
    return i < 0 ? nullptr : &c.FieldTable[std::size_t(i)];
}

// Compares exactly two characters, so a type such as "PD2" matches "PD", while "PSC" does not
// match "PC".
bool two(std::string_view type, std::string_view prefix) { return type.substr(0, 2) == prefix; }

// The decimal point; "." before the start-up has set it.
const std::string& dp()
{
    static const std::string point = ".";
    return globals().DecimalPoint.empty() ? point : globals().DecimalPoint;
}

// The cast matters: std::toupper is undefined for a negative char, which bytes above 127 can be.
std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& ch : out)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

// True for an empty text as well, so callers that need at least one digit must test for that
// themselves.
bool allDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// An amount text's value in the smallest unit; false for more decimals than
// the currency has. A text that does not read as an amount gives its digits,
// as the boxes always took it (the check on leaving refuses it first).
bool amountUnits(std::string_view text, double& v)
{
    // The value comes back without its sign; callers put a leading minus back themselves. On
    // false, v is left untouched and must not be used.
    const AmountText a = readAmountText(text);
    if (a.status == AmountText::TooManyDecimals)
        return false;
    v = a.status == AmountText::Ok ? a.units : numericValue(KeepDigits(text));
    return true;
}

// The digits of a whole number of smallest units, for the zero-filled stored form.
std::optional<std::string> wholeDigits(double v)
{
    // The negated range test also turns away NaN. Below 1e15 a double holds whole numbers exactly,
    // so the conversion to an integer loses nothing.
    if (!(v >= 0 && v < 1e15) || v != std::floor(v))
        return std::nullopt;
    return std::to_string(std::int64_t(v));
}

// Text of a decimal field times 10^n, as digits.
std::string shifted(std::string d, std::int32_t n)
{
    // With n = 2, "7" becomes "700" and "1.5" becomes "150". Surplus decimals are not cut: "1.234"
    // becomes "1234", ten times too large, so check() has to refuse such a text beforehand.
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

}  // namespace

// Counts how often ten divides the divisor: 100 gives 2, 1000 gives 3, and 1 or 0 gives 0.
std::int32_t currencyDecimals()
{
    std::int32_t d = 0;
    for (std::int32_t v = globals().CurrencyDivisor; v >= 10 && v % 10 == 0; v /= 10)
        ++d;
    return d;
}

// Strips symbol, group separators and blanks, takes off the sign, then joins both sides of the
// decimal separator into smallest units. With a divisor of 100, "1.50" and "150" both give 150,
// because a text without a separator already counts smallest units. The sign is reported only in
// negative; units stays a magnitude.
AmountText readAmountText(std::string_view text)
{
    AmountText r;
    const vb::CurrencyStyle c = vb::regionalCurrency();
    const std::string point = dp();
    std::string s(text);
    auto drop = [&s](const std::string& part) {
        // An empty part would be found at once at every position, and the loop below would never
        // end.
        if (part.empty())
            return;
        for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at))
            s.erase(at, part.size());
    };
    // The shown form's own decimal separator, where the region's differs.
    std::string sep = point;
    if (!c.decimalSep.empty() && c.decimalSep != point && s.find(c.decimalSep) != std::string::npos)
        sep = c.decimalSep;
    drop(c.symbol);
    // The group separator stays when it serves as the decimal one. With a point of "." in a region
    // that writes "1.234,50", a typed "1.50" has no comma, so its "." must survive; in "1.234,50"
    // the comma is the separator and the "." is dropped.
    if (c.thousandSep != sep)
        drop(c.thousandSep);
    // Blanks have to go before the sign tests, which look only at the first and last character.
    drop(" ");
    // Brackets mean a negative amount and exclude a further sign: "(-5)" keeps its minus and then
    // fails the digit test.
    const bool bracketed = s.size() >= 2 && s.front() == '(' && s.back() == ')';
    if (bracketed)
        s = s.substr(1, s.size() - 2);
    if (!s.empty() && (s.front() == '-' || s.front() == '+') && !bracketed) {
        r.negative = s.front() == '-';
        s.erase(0, 1);
    } else if (!s.empty() && s.back() == '-' && !bracketed) {
        r.negative = true;
        s.pop_back();
    }
    r.negative = r.negative || bracketed;
    const std::size_t at = sep.empty() ? std::string::npos : s.find(sep);
    const std::string whole = s.substr(0, at);
    const std::string fraction = at == std::string::npos ? std::string() : s.substr(at + sep.size());
    // One side may be empty, so "5." and ".5" pass this test, but a lone separator does not. A
    // second separator ends up in the fraction and fails there.
    if ((whole.empty() && fraction.empty()) || !allDigits(whole) || !allDigits(fraction)) {
        r.status = AmountText::NotANumber;
        return r;
    }
    if (at == std::string::npos) {
        r.units = numericValue(whole);  // the smallest units, as the boxes always read them
        return r;
    }
    const std::int32_t digits = currencyDecimals();
    // The shown form of a region with more decimals than the divisor carries
    // only zeros in the extra places: that form still reads as it shows.
    const bool shownForm = std::int32_t(fraction.size()) == c.digits && c.digits > digits &&
                           fraction.find_first_not_of('0', std::size_t(digits)) == std::string::npos;
    // With no decimals in the currency even "5." is refused. If the region shows two places,
    // "5.00" still passes as the shown form and gives 5, while "5.50" is refused.
    if ((digits == 0 || std::int32_t(fraction.size()) > digits) && !shownForm) {
        r.status = AmountText::TooManyDecimals;
        return r;
    }
    // Short fractions are filled up: with two decimals "1.5" joins to "15" and then becomes "150".
    std::string units = whole + fraction.substr(0, std::size_t(digits));
    units.append(std::size_t(digits) - std::min(fraction.size(), std::size_t(digits)), '0');
    r.units = numericValue(units);
    return r;
}

namespace {

// Gives -1 for a column outside the table. formatForStore then stores nothing, and
// ValidateFieldValue refuses any text of type "X".
std::int32_t columnWidth(const CardData& c, std::int32_t col)
{
    const auto& a = c.ColumnAttributes;
    return col >= 0 && col < std::int32_t(a.size()) ? a[std::size_t(col)] : -1;
}

// Serves both key presses and leaving a box. While typing, a key is filtered first, and only Enter
// goes on to the value check; on leaving, the check runs directly. Returns -1 for type "X", which
// is not checked, 10 when a box may be left, and 0 otherwise. A key set to 0 is swallowed; loud
// decides only whether a refusal shows a message.
std::int32_t check(const CardData& c, EditBox& box, std::string_view type, bool typing, std::int32_t& key, bool loud)
{
    if (type == "X")
        return -1;
    if (typing) {
        const bool always = key == kBackspace || key == kEnter || (key >= '0' && key <= '9');
        if (!always) {
            bool ok;
            // An amount box takes one decimal point; a second one is swallowed.
            const bool point = !dp().empty() && key == static_cast<unsigned char>(dp()[0]) &&
                               box.unselectedText().find(dp()) == std::string::npos;
            // Digits, Backspace and Enter have passed already; this picks the other keys by type,
            // and a type not named here takes any key. The decimal point is looked for outside the
            // selection, because typing replaces the selected text.
            if (type == "P" || type == "H")
                ok = false;
            else if (type == "PC")
                ok = point;
            else if (type == "PS")
                ok = key == '+' || key == '-';
            else if (type == "PSC")
                ok = key == '+' || key == '-' || point;
            else if (type == "PM")
                ok = FindInLimitList(c, key);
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
    // Each refusal puts the focus back into the box and returns 0, so the caller can tell it from
    // the 10 of a passed check.
    auto refuse = [&](Refusal why) {
        if (loud)
            ui::msgBox(RefusalText(c, why, box.tag()), ui::vbOKOnly, GetMessageText(1, 21));
        box.setFocus();
        if (typing)
            key = 0;
        return 0;
    };
    std::string t = box.text();
    const std::int32_t n = decimalCount(type);
    // Stays true only for types whose value is checked and rewritten below. Others, among them "B"
    // and a bare "PF", pass on leaving with their text unchanged.
    bool normalise = true;
    bool decimalTest = false;
    if (type == "P") {
        if (t.empty()) {
            t = "0";
            // The "0" goes into the box before the bounds are tested, so it stays there even if 0
            // is then refused.
            box.setText(t);
        } else if (!vb::isNumeric(t)) {
            return refuse(Refusal::NotANumber);
        }
    } else if (type == "H") {
        if (!vb::isNumeric(t))
            return refuse(Refusal::NotANumber);
    } else if (type == "PC" || type == "PSC") {
        // A signed amount may be left empty (0); any other text must read as an amount.
        const AmountText a = readAmountText(t);
        if (a.status == AmountText::NotANumber && (type == "PC" || !t.empty()))
            return refuse(Refusal::NotANumber);
        if (a.status == AmountText::TooManyDecimals)
            return refuse(Refusal::NotAccepted);
    } else if (two(type, "PD")) {
        if (!vb::isNumeric(t))
            return refuse(Refusal::NotANumber);
        decimalTest = true;
    } else if (two(type, "PF") && type != "PF") {
        decimalTest = true;
    } else if (type != "PS" && type != "PM") {
        normalise = false;
    }
    if (normalise) {
        if (decimalTest) {
            // With n = 2, "1.234" has three characters after the point and is refused; shifted()
            // would otherwise count it as 1234.
            const std::size_t p = t.find(dp());
            if (p != std::string::npos && std::int32_t(t.size() - (p + dp().size())) > n)
                return refuse(Refusal::NotAccepted);
        }
        // The box's tag is the field name by which bounds and format are found. The value is
        // tested as typed and only then rewritten; note that true from ValidateFieldValue means
        // refused.
        const std::string tag = box.tag();
        if (ValidateFieldValue(c, tag, t))
            return refuse(Refusal::NotAccepted);
        box.setText(FormatFieldText(c, tag, t));
    }
    // An accepted Enter keeps the user in the box with its text selected and returns 0, just as a
    // refusal does.
    if (typing) {
        box.setFocus();
        box.selectAll();
        key = 0;
        return 0;
    }
    return 10;
}

}  // namespace

// One text shared by the whole process, which SelectAllText swaps with a box's text. Being local
// to the function, it is built on first use, whatever the order of static initialisation.
std::string& LastFocusName()
{
    static std::string text;
    return text;
}

namespace {
// Only the registration done by this initialiser matters; the constant itself is not read.
[[maybe_unused]] const bool kReset = addProcessReset(ResetStage::State, [] { LastFocusName().clear(); });
}  // namespace

std::int32_t ValidateEditText(const CardData& c, EditBox& box, std::string_view typeCode, bool typing,
                              std::int32_t& keyCode)
{
    return check(c, box, typeCode, typing, keyCode, true);
}

// Same checks as ValidateEditText but without a message: a refusal still moves the focus and
// swallows the key.
std::int32_t ValidateEditText2(const CardData& c, EditBox& box, std::string_view typeCode, bool typing,
                               std::int32_t& keyCode)
{
    return check(c, box, typeCode, typing, keyCode, false);
}

// Returns true when the text must be refused. An unknown field name, or a type without bounds,
// counts as accepted.
bool ValidateFieldValue(const CardData& c, std::string_view fieldName, std::string_view text)
{
    std::int32_t idx = -1;
    const FieldDef* f = fieldNamed(c, fieldName, &idx);
    if (!f)
        return false;
    const std::string& type = f->TypeCode;
    const std::int32_t n = decimalCount(type);
    // Has no start value: each branch below either sets it or returns before the comparison.
    double v;
    if (type == "B") {
        return false;
    } else if (type == "P" || type == "PS" || type == "H") {
        v = numericValue(text);
    } else if (type == "PSC") {
        if (!amountUnits(text, v))
            return true;
        // amountUnits gives only the magnitude, so "-1.50" with a divisor of 100 comes back as 150
        // and is made -150 here.
        if (startsWith(text, "-"))
            v = -v;
    } else if (type == "X") {
        return std::int32_t(text.size()) > columnWidth(c, GetFieldColumn(c, f->ColumnName, f->Column));
    } else if (type == "PM") {
        // Works on a copy, because CheckDigitRange turns its text into capitals in place.
        std::string t(text);
        return !CheckDigitRange(c, t, idx);
    } else if (two(type, "PC")) {
        if (!amountUnits(text, v))
            return true;
    } else if (two(type, "PD")) {
        // The bounds count units of the last decimal: with two decimals, "1.5" is compared as 150.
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
    // Both bounds are themselves allowed. For the time test that follows, 1275 leaves 75 after
    // division by 100 and is refused, while 1259 passes.
    if (v > f->Maximum || v < f->Minimum)
        return true;
    // A time of day within 0..2359 may still name a minute that does not exist.
    return IsHourMinuteField(c.CurrentFileCode, f->Name) && std::fmod(std::fabs(v), 100.0) >= 60;
}

std::string formatCurrencyAmount(double minorUnits)
{
    // A divisor not yet set, or below 1, counts as 1, which avoids a division by zero.
    const double divisor = globals().CurrencyDivisor > 0 ? globals().CurrencyDivisor : 1;
    return vb::formatCurrency(minorUnits / divisor, vb::regionalCurrency());
}

// Rewrites the caller's text in place and also returns it. An unknown field, or a type without a
// branch here, leaves the text as it was.
std::string FormatFieldText(const CardData& c, std::string_view fieldName, std::string& text)
{
    const FieldDef* f = fieldNamed(c, fieldName);
    if (!f)
        return text;
    const std::string& type = f->TypeCode;
    const std::int32_t n = decimalCount(type);
    const bool hasDp = text.find(dp()) != std::string::npos;
    if (type == "B") {
        text = GetOptionCaption(c, f->FirstOption, f->OptionTotal, roundToInt(numericValue(text)));
    } else if (type == "P" || type == "PS" || type == "H" || type == "PM") {
        if (text.empty())
            text = "0";
    } else if (type == "PSC" || two(type, "PC")) {
        // Typed or shown, the amount is shown again in the currency form.
        double v = 0;
        // An amount with too many decimals is left as typed. The sign has to be read before text
        // is overwritten; it goes in front of the formatted magnitude, where the next reading
        // looks for it.
        if (amountUnits(text, v)) {
            const bool negative = type == "PSC" && startsWith(text, "-");
            text = formatCurrencyAmount(v);
            if (negative)
                text = "-" + text;
        }
    } else if (two(type, "PD") || two(type, "PF")) {
        // With two decimals an empty text becomes "0.00", "7" becomes "7.00" and "7.5" becomes
        // "7.50". Type "PF" also gets a zero before a bare point: "-.5" ends as "-0.50".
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

// Returns true when the code is allowed, the opposite sense of ValidateFieldValue, and leaves the
// caller's text in capitals.
bool CheckDigitRange(const CardData& c, std::string& text, std::int32_t fieldIndex)
{
    text = upper(text);
    // The first entry with the same first letter decides alone. If "A" runs from 1 to 9, "A12" is
    // refused at once, without trying later entries or the field's own bounds.
    if (!text.empty())
        for (const PageLimit& p : c.PageLimitList)
            if (!p.Letter.empty() && upper(p.Letter.substr(0, 1)) == text.substr(0, 1)) {
                const std::string rest = text.substr(1);
                if (!allDigits(rest))
                    return false;
                const double v = numericValue(rest);
                return v >= p.Minimum && v <= p.Maximum;
            }
    // Without a matching letter the text must be plain digits within the field's own bounds.
    if (!allDigits(text) || fieldIndex < 0 || fieldIndex >= std::int32_t(c.FieldTable.size()))
        return false;
    const double v = numericValue(text);
    const FieldDef& f = c.FieldTable[std::size_t(fieldIndex)];
    return v >= f.Minimum && v <= f.Maximum;
}

bool FindInLimitList(const CardData& c, std::int32_t keyCode)
{
    // The mask keeps the value within what std::toupper accepts; upper and lower case count as the
    // same letter.
    const char ch = char(std::toupper(keyCode & 0xFF));
    for (const PageLimit& p : c.PageLimitList)
        if (!p.Letter.empty() && char(std::toupper(static_cast<unsigned char>(p.Letter[0]))) == ch)
            return true;
    return false;
}

void SelectAllText(EditBox& box)
{
    // The box's text must be saved before setText replaces it. The two texts change places, so a
    // second call swaps them back.
    const std::string typed = box.text();
    box.setText(LastFocusName());
    LastFocusName() = typed;
    box.selectAll();
}

// ------------------------------------------------------------ stored forms

std::string KeepDigits(std::string_view text)
{
    // Sign and separators are dropped too: "-1.50" gives "150".
    std::string out;
    for (char ch : text)
        if (ch >= '0' && ch <= '9')
            out += ch;
    return out;
}

namespace {

// A negative count would turn into a huge size, so it is raised to 0 first.
std::string zeros(std::int32_t k) { return std::string(std::size_t(std::max(0, k)), '0'); }

// A whole number with leading zeros to at least k digits; nullopt for a text
// that is not a number.
std::optional<std::string> zfmt(std::string_view t, std::int32_t k)
{
    if (!vb::isNumeric(t))
        return std::nullopt;
    // With k = 5, "42" becomes "00042". A number longer than k is not cut; formatForStore refuses
    // it by its length.
    return vb::format(vb::val(t), k < 1 ? "0" : zeros(k));
}

// The format has one section for zero and above and one for negative values: with four digits, 15
// gives "+0015" and -15 gives "-0015". The sign takes one more character, so callers pass the
// column width less one.
std::optional<std::string> signedFmt(double v, std::int32_t digits)
{
    const std::string z = digits < 1 ? "0" : zeros(digits);
    return vb::format(v, "+" + z + ";-" + z);
}

}  // namespace

// Replaces a typed letter with its stored prefix and fills the column with zeros. With the letter
// "A", the prefix "9" and a width of 4, "A12" becomes "9012". The first entry that matches wins,
// so the order of the list matters.
void PmTextToCode(const CardData& c, std::string& text, std::int32_t column)
{
    const std::int32_t width = columnWidth(c, column);
    for (const PageLimit& p : c.PageLimitList)
        if (!p.Letter.empty() && upper(text.substr(0, p.Letter.size())) == upper(p.Letter)) {
            std::string rest = text.substr(p.Letter.size());
            // A letter on its own stands for number 0 of its range.
            if (rest.empty())
                rest = "0";
            text = p.Text + zfmt(rest, width - std::int32_t(p.Text.size())).value_or(rest);
            return;
        }
    if (text.empty())
        text = "0";
    text = zfmt(text, width).value_or(text);
}

// The way back from PmTextToCode: with the prefix "9" for "A", "9012" becomes "A12", as reading
// the rest as a number removes its zeros. A code with no known prefix becomes a plain number.
void PmCodeToText(const CardData& c, std::string& text)
{
    for (const PageLimit& p : c.PageLimitList)
        if (!p.Text.empty() && upper(text.substr(0, p.Text.size())) == upper(p.Text)) {
            text = p.Letter + vb::cstr(numericValue(text.substr(p.Text.size())));
            return;
        }
    text = vb::cstr(numericValue(text));
}

// Gives the text exactly as wide as its column. A nullopt means the value cannot be stored: no
// such field or column, an unreadable value, or a wrong length. An empty string, by contrast, is
// the result for a type not handled here.
std::optional<std::string> formatForStore(const CardData& c, std::string_view t, std::int32_t fieldIndex)
{
    if (fieldIndex < 0 || fieldIndex >= std::int32_t(c.FieldTable.size()))
        return std::nullopt;
    const FieldDef& f = c.FieldTable[std::size_t(fieldIndex)];
    const std::string& type = f.TypeCode;
    std::int32_t col = GetFieldColumn(c, f.ColumnName, f.Column);
    const std::string& card = globals().CurrentCardName;
    // Unless the texts have rows of their own, or one of the two function cards is open, a
    // "FuncText" value is measured against column 2 rather than the field's own column.
    if (!FunctionTextsInOwnRows(c) && f.ColumnName == "FuncText" && card != "Function List" && card != "Function Item")
        col = 2;
    const std::int32_t width = columnWidth(c, col);
    if (width < 0)
        return std::nullopt;
    std::optional<std::string> out;
    bool fixedWidth = true;
    // These two types are stored as given and skip the length test at the end.
    if (type == "B" || type == "PX") {
        return std::string(t);
    } else if (type == "P") {
        out = zfmt(t.empty() ? std::string_view("0") : t, width);
    } else if (type == "PS") {
        out = signedFmt(vb::val(t), width - 1);
    } else if (type == "PSC") {
        const std::string s = t.empty() ? std::string("00") : std::string(t);
        double v = 0;
        if (!amountUnits(s, v))
            return std::nullopt;
        if (startsWith(s, "-"))
            v = -v;
        out = signedFmt(v, width - 1);
    } else if (type == "PC") {
        double v = 0;
        // The amount is turned into plain digits first: "1.50" with a divisor of 100 and a width
        // of 6 gives 150 and then "000150". Anything not a whole number of units, or too large, is
        // refused.
        if (!amountUnits(t, v) || !wholeDigits(v))
            return std::nullopt;
        out = zfmt(*wholeDigits(v), width);
    } else if (type == "X") {
        // Cut to the characters the column holds, so records keep their length.
        const std::size_t chars = std::size_t(std::max(0, (width - 2) / 2));
        // Each character takes two hex digits and the quotes take two more places: a width of 42
        // holds 20 characters, and shorter texts are filled with blanks.
        std::string s(t.substr(0, chars));
        s.resize(chars, ' ');
        out = "\"" + TextToEcrHex(s) + "\"";
    } else if (type == "H") {
        // The box holds a decimal number, but the stored form is hex, limited to what 32 bits
        // hold. With a width of 8, 255 becomes "000000FF".
        const double v = vb::val(t);
        if (v < 0 || v > 4294967295.0 || v != std::floor(v))
            return std::nullopt;
        std::string h = vb::hex(std::int64_t(v));
        if (std::int32_t(h.size()) < width)
            h.insert(0, std::size_t(width - std::int32_t(h.size())), '0');
        out = h;
    } else if (type == "PM") {
        std::string s(t);
        PmTextToCode(c, s, col);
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
        // The sign mark takes the place of the first TaxRateSignLen digits. With two decimals, a
        // width of 6 and a mark of two characters, "-1.5" becomes "000150" and then the minus mark
        // followed by "0150". The width holds only if the mark is as long as TaxRateSignLen says.
        if (z && pf) {
            const std::size_t drop = std::size_t(std::max(0, globals().TaxRateSignLen));
            *z = sign + (z->size() > drop ? z->substr(drop) : std::string());
        }
        out = z;
    } else {
        fixedWidth = false;
        out = std::string();
    }
    // A longer value is refused rather than cut, since a shortened number would be a different
    // number.
    if (out && fixedWidth && std::int32_t(out->size()) != width) {
        logLine("value of field " + f.Name + " does not fit its column of " + std::to_string(width) + " characters");
        return std::nullopt;
    }
    return out;
}

// Callers here cannot tell a refused value from an empty one; use formatForStore where that
// matters.
std::string FormatFieldForStore(const CardData& c, std::string_view text, std::int32_t fieldIndex)
{
    return formatForStore(c, text, fieldIndex).value_or(std::string());
}

// ------------------------------------------------------------ refusal texts

std::string fillPlaceholders(std::string_view text, std::initializer_list<std::string> args)
{
    // Inserted text is not searched again, so a "%2" inside an argument stays as it is. A
    // placeholder without an argument also stays, and "%12" reads as "%1" followed by "2".
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '%' && next >= '1' && next <= '9' && std::size_t(next - '1') < args.size()) {
            out += *(args.begin() + (next - '1'));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// [Warning Message] mes<number>, or the built-in words where Mes_Text.ini lacks it.
std::string messageOr(std::int32_t number, std::string_view builtIn)
{
    std::string t = GetMessageText(0, number);
    return t.empty() ? std::string(builtIn) : t;
}

std::string range(const std::string& low, const std::string& high)
{
    return fillPlaceholders(messageOr(238, "%1 to %2"), {low, high});
}

bool isTime(const CardData& c, const FieldDef& f) { return IsHourMinuteField(c.CurrentFileCode, f.Name); }

std::string timeText(double v)
{
    // Fills up to four digits: 930 is shown as "0930" and 5 as "0005".
    std::string t = vb::cstr(std::floor(std::fabs(v)));
    return std::string(t.size() < 4 ? 4 - t.size() : 0, '0') + t;
}

// The bounds in the form the box shows; false for a type no check bounds.
bool shownBounds(const CardData& c, const FieldDef& f, std::string& low, std::string& high)
{
    const std::string& type = f.TypeCode;
    // The time test must come before the types, since a time field has a type too and would show
    // 930 instead of "0930".
    if (isTime(c, f)) {
        low = timeText(f.Minimum);
        high = timeText(f.Maximum);
    } else if (type == "P" || type == "PS" || type == "H" || type == "PM") {
        low = vb::cstr(f.Minimum);
        high = vb::cstr(f.Maximum);
    } else if (type == "PSC" || two(type, "PC")) {
        low = formatCurrencyAmount(f.Minimum);
        high = formatCurrencyAmount(f.Maximum);
    } else if (two(type, "PD") || two(type, "PF")) {
        // The bounds are whole units of the last decimal, so 9999 with two decimals is shown as
        // 99.99.
        const int n = std::clamp(decimalCount(type), 0, 15);
        low = vb::formatMinorUnits(std::llround(f.Minimum), n);
        high = vb::formatMinorUnits(std::llround(f.Maximum), n);
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string AllowedRangeText(const CardData& c, const FieldDef& f)
{
    // Empty for a type without bounds, which callers can take as "nothing to show".
    std::string low, high;
    return shownBounds(c, f, low, high) ? range(low, high) : std::string();
}

std::string AllowedValueText(const CardData& c, const FieldDef& f)
{
    std::string low, high;
    if (!shownBounds(c, f, low, high))
        return {};
    const std::string& type = f.TypeCode;
    if (isTime(c, f))
        return fillPlaceholders(messageOr(236, "a time from %1 to %2 (minutes 00-59)"), {low, high});
    if (type == "PM") {
        // The lettered ranges first, as the box tries them, then the plain one.
        std::string list;
        for (const PageLimit& p : c.PageLimitList) {
            if (p.Letter.empty())
                continue;
            // Each new range is joined to the list so far, giving for example "A1 to A9, or B1 to
            // B5, or 0 to 99" with the built-in words.
            const std::string one = range(p.Letter + vb::cstr(p.Minimum), p.Letter + vb::cstr(p.Maximum));
            list = list.empty() ? one : fillPlaceholders(messageOr(239, "%1, or %2"), {list, one});
        }
        const std::string own = range(low, high);
        list = list.empty() ? own : fillPlaceholders(messageOr(239, "%1, or %2"), {list, own});
        return fillPlaceholders(messageOr(237, "a code: %1"), {list});
    }
    if (type == "PSC" || two(type, "PC")) {
        const std::int32_t d = currencyDecimals();
        if (d == 0)
            return fillPlaceholders(messageOr(234, "an amount from %1 to %2, without decimals"), {low, high});
        return fillPlaceholders(messageOr(233, "an amount from %1 to %2, at most %3 decimals"),
                                {low, high, std::to_string(d)});
    }
    // A type with no decimals falls through to the plain number sentence.
    if ((two(type, "PD") || two(type, "PF")) && decimalCount(type) > 0)
        return fillPlaceholders(messageOr(235, "a number from %1 to %2, at most %3 decimals"),
                                {low, high, std::to_string(decimalCount(type))});
    return fillPlaceholders(messageOr(232, "a number from %1 to %2"), {low, high});
}

std::string RefusalText(const CardData& c, Refusal why, const FieldDef& field)
{
    const bool number = why == Refusal::NotANumber;
    // Without the texts that name what is allowed, the words of before.
    const std::string plain =
        messageOr(number ? 38 : 31, number ? "The value is not a number." : "The value is not accepted.");
    const std::string lead = GetMessageText(0, number ? 231 : 230);
    const std::string allowed = AllowedValueText(c, field);
    // The detailed sentence needs both its lead text and a description of the allowed values; if
    // either is empty, the plain words are used.
    if (lead.empty() || allowed.empty())
        return plain;
    return fillPlaceholders(lead, {allowed});
}

std::string RefusalText(const CardData& c, Refusal why, std::string_view fieldName)
{
    if (const FieldDef* f = fieldNamed(c, fieldName))
        return RefusalText(c, why, *f);
    // An unknown name goes on with a default field, so the caller still gets a message.
    return RefusalText(c, why, FieldDef{});
}

}  // namespace kavora
