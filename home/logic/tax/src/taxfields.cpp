// Conversions of the tax card's fields between stored, shown and typed forms.
#include "home/taxfields.h"

#include <algorithm>
#include <cmath>

#include "kavora/carddata.h"
#include "kavora/codetable.h"
#include "kavora/inputchk.h"
#include "kavora/runtime.h"
#include "kv/vb.h"

namespace home {

using namespace kavora;

namespace {

// A text shorter than the prefix compares unequal, since substr cuts the length to what is there.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Null stands for any index outside the field table, negative ones included, so callers must test
// the result before reading a type.
const FieldDef* fieldAt(std::int32_t i)
{
    const CardData& c = cardData();
    return i >= 0 && i < std::int32_t(c.FieldTable.size()) ? &c.FieldTable[std::size_t(i)] : nullptr;
}

// The fallback also keeps searches for the point meaningful: an empty string would be found at
// position 0 of any text.
std::string dp() { return globals().DecimalPoint.empty() ? std::string(".") : globals().DecimalPoint; }

// "###.####": (w - d) "#", the point, d "#"; empty when either part is empty.
std::string decimalPattern(std::int32_t w, std::int32_t d)
{
    if (w - d > 0 && d > 0)
        return std::string(std::size_t(w - d), '#') + "." + std::string(std::size_t(d), '#');
    return {};
}

// The number of a stored cell taken to the nearest 32-bit integer.
double wholeOf(std::string_view cell) { return double(roundToInt(numericValue(cell))); }

std::string hexField(std::string_view cell)
{
    // The first and last characters enclose the hex digits and are dropped before decoding; a cell
    // too short to hold both gives an empty text.
    return cell.size() >= 2 ? EcrHexToText(cell.substr(1, cell.size() - 2)) : std::string();
}

}  // namespace

std::string FormatTaxAmount(double minorUnits) { return formatCurrencyAmount(minorUnits); }

double AmountTextToNumber(std::string_view text)
{
    // The currency sign, separators, brackets and a sign never count. A text
    // with the decimal point is an amount in currency units ("$1.50", a typed
    // "1.5"); one that does not read as an amount is taken as its digits.
    const AmountText a = readAmountText(text);
    if (a.status == AmountText::Ok)
        return a.units;
    const std::string digits = KeepDigits(text);
    return digits.empty() ? 0.0 : numericValue(digits);
}

// Returns -1 for an unknown field and 0 when its column has no attribute entry. Callers must rule
// out the negative value before using the width as a string size, where it would turn into a huge
// unsigned count.
std::int32_t taxFieldWidth(std::int32_t fieldIndex)
{
    const FieldDef* f = fieldAt(fieldIndex);
    if (!f)
        return -1;
    const std::int32_t col = GetFieldColumn(cardData(), f->ColumnName, f->Column);
    const auto& a = cardData().ColumnAttributes;
    return col >= 0 && col < std::int32_t(a.size()) ? a[std::size_t(col)] : 0;
}

std::string FormatTaxFieldText(std::string_view fieldName, std::string_view text)
{
    const std::int32_t i = FindFieldIndex(cardData(), fieldName);
    const FieldDef* f = fieldAt(i);
    if (!f)
        return std::string(text);
    const std::string& type = f->TypeCode;
    const std::int32_t w = taxFieldWidth(i);
    if (type == "B") {
        // Text that does not convert to an integer selects the caption for value 0.
        const auto v = vb::cint(text);
        return GetOptionCaption(cardData(), f->FirstOption, f->OptionTotal, v ? double(*v) : 0.0);
    }
    // Only the bare code matches here; the longer codes that begin with the same letter are told
    // apart by the prefix tests below.
    if (type == "P")
        return vb::format(text, w >= 1 ? std::string(std::size_t(w), '0') : std::string());
    if (startsWith(type, "PS"))
        return std::string(text);
    // The zeros pattern pads to the column width: with width 6 the number 150 becomes "000150".
    if (startsWith(type, "PC"))
        return vb::format(AmountTextToNumber(text), w >= 1 ? std::string(std::size_t(w), '0') : std::string());
    if (startsWith(type, "PD")) {
        const std::int32_t d = decimalCount(type);
        std::string t(text);
        // Decimals are filled up to the count in the type code, never cut. With two decimals and
        // "." as the point, "1.5" becomes "1.50", "7" becomes "7.00" and an empty text "0.00".
        const std::size_t p = t.find(dp());
        if (p != std::string::npos) {
            while (std::int32_t(t.size() - (p + dp().size())) < d)
                t += '0';
        } else {
            if (t.empty())
                t = "0";
            t += dp() + std::string(std::size_t(std::max(0, d)), '0');
        }
        return t;
    }
    if (type == "X")
        return hexField(text);
    return std::string(text);
}

// Works from the stored value of a record, whereas FormatTaxFieldText takes text handed in. An
// unknown field gives back whatever the lookup returned.
std::string GetFieldShowText(std::string_view fieldName, std::int32_t record)
{
    const std::int32_t i = FindFieldIndex(cardData(), fieldName);
    const FieldDef* f = fieldAt(i);
    const std::string value = GetFieldByDefName(cardData(), i, record);
    if (!f)
        return value;
    const std::string& type = f->TypeCode;
    if (type == "B") {
        const auto v = vb::cint(value);
        return GetOptionCaption(cardData(), f->FirstOption, f->OptionTotal, v ? double(*v) : 0.0);
    }
    if (type == "PC")
        return FormatTaxAmount(wholeOf(value));
    if (startsWith(type, "PD")) {
        const std::int32_t d = decimalCount(type);
        // The stored number has no point, so the type's decimal count puts it back: 725 with two
        // decimals is shown as 7.25.
        return vb::format(wholeOf(value) / std::pow(10.0, d), decimalPattern(taxFieldWidth(i), d));
    }
    if (type == "X")
        return hexField(value);
    return value;
}

// Reads a rate stored as one sign character followed by digits, the layout RateTextToStored
// writes. With two decimals, "00725" is shown as "7.25" and "10725" as "-7.25".
std::string GetRateShowText(std::string_view fieldName, std::int32_t record)
{
    const std::int32_t i = FindFieldIndex(cardData(), fieldName);
    const FieldDef* f = fieldAt(i);
    const std::string value = GetFieldByDefName(cardData(), i, record);
    const std::string sign = value.substr(0, 1);
    const std::string digits = value.size() > 1 ? value.substr(1) : std::string();
    const std::int32_t d = f ? std::clamp(decimalCount(f->TypeCode), 0, 4) : 0;
    // The width is that of the table's first column, as the register's tool reads it.
    const auto& a = cardData().ColumnAttributes;
    const std::int32_t w = a.empty() ? 0 : a[0];
    std::string t = vb::format(wholeOf(digits) / std::pow(10.0, d), decimalPattern(w, d));
    if (sign != "0")
        t = "-" + t;
    return t;
}

// Builds the widest text the field can show and returns its length. Types without a case of their
// own, and unknown fields, get the length of the value now stored in the record.
std::int32_t GetFieldMaxLength(std::string_view fieldName, std::int32_t record)
{
    const std::int32_t i = FindFieldIndex(cardData(), fieldName);
    const FieldDef* f = fieldAt(i);
    if (!f)
        return std::int32_t(GetFieldByDefName(cardData(), i, record).size());
    const std::string& type = f->TypeCode;
    const std::int32_t w = std::max(0, taxFieldWidth(i));
    const std::string nines(std::size_t(w), '9');
    std::string s;
    if (type == "PC") {
        s = FormatTaxAmount(numericValue(nines));
    } else if (startsWith(type, "PSC")) {
        s = "+" + FormatTaxAmount(numericValue(nines));
    } else if (startsWith(type, "PD")) {
        const std::int32_t d = decimalCount(type);
        // The point takes a place beyond the column width: width 5 with two decimals gives
        // "999.99", so 6.
        s = std::string(std::size_t(std::max(0, w - d)), '9') + dp() + std::string(std::size_t(std::max(0, d)), '9');
    } else if (type == "X") {
        const std::string cell = GetFieldByDefName(cardData(), i, record);
        // This counts the hex digits as stored, without the enclosing characters, not the decoded
        // text.
        s = cell.size() >= 2 ? cell.substr(1, cell.size() - 2) : std::string();
    } else {
        s = GetFieldByDefName(cardData(), i, record);
    }
    return std::int32_t(s.size());
}

std::int32_t MaxLengthByType(std::int32_t fieldIndex)
{
    const FieldDef* f = fieldAt(fieldIndex);
    if (!f)
        return -1;
    std::string type = f->TypeCode;
    // Cutting to two characters drops a trailing decimal count, so "PD2" is matched as "PD". The
    // shortened code only decides whether to measure; GetFieldMaxLength reads the full code again.
    // Other types, such as "B", give -1, as an unknown field does.
    if (type != "PSC" && type.size() >= 3)
        type = type.substr(0, 2);
    if (type == "P" || type == "PS" || type == "PSC" || type == "PC" || type == "PD" || type == "X")
        return GetFieldMaxLength(f->Name, cardData().CurrentRecordIndex);
    return -1;
}

// Turns a typed rate into a sign character ("1" for minus, "0" otherwise) and zero-padded digits
// without a point. With width 5 and type "PD2", "-7.25" becomes "725", then "00725", and is stored
// as "10725".
std::string RateTextToStored(std::string_view text, std::int32_t fieldIndex)
{
    const FieldDef* f = fieldAt(fieldIndex);
    const std::int32_t w = std::max(0, taxFieldWidth(fieldIndex));
    std::string t(text);
    std::string sign = "0";
    // The sign has to come off before formatting, so that the number padded below is unsigned.
    if (startsWith(t, "-")) {
        sign = "1";
        t.erase(0, 1);
    } else if (startsWith(t, "+")) {
        t.erase(0, 1);
    }
    const std::int32_t d = f && f->TypeCode.size() > 2 ? std::int32_t(vb::val(f->TypeCode.substr(2))) : 0;
    const std::size_t p = t.find(dp());
    if (p != std::string::npos) {
        std::string frac = t.substr(p + dp().size());
        t = t.substr(0, p);
        while (std::int32_t(frac.size()) < d)
            frac += '0';
        t += frac;
    } else {
        // A rate typed without a point is scaled too: with two decimals "7" becomes "700", the
        // same digits as "7.00".
        t += std::string(std::size_t(std::max(0, d)), '0');
    }
    std::string z = vb::format(t, w > 0 ? std::string(std::size_t(w), '0') : std::string());
    // The sign takes the place of the first padded digit, which keeps the result at the column
    // width. The empty test is needed because substr(1) throws on an empty string.
    return sign + (z.empty() ? std::string() : z.substr(1));
}

// Goes from a caption back to its option value, searching count entries of the option list from
// first. The match is exact and the earliest one wins; "0" is returned when none matches.
std::string GetBitValue(std::int32_t first, std::int32_t count, std::string_view caption)
{
    const CardData& c = cardData();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t k = first + i;
        // An index outside the list ends the search, so a negative first finds nothing at all.
        if (k < 0 || k >= std::int32_t(c.OptionList.size()))
            break;
        if (c.OptionList[std::size_t(k)].Caption == caption)
            return c.OptionList[std::size_t(k)].ValueText;
    }
    return "0";
}

}  // namespace home
