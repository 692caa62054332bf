/*
 * Translates between the raw text stored in a card's records and what the editor shows, and
 * answers the editor's questions about fields. Most functions take a field index or name, resolve
 * it through fieldAt and FieldColumnOf, and then branch on the field's TypeCode, which decides how
 * the stored characters are read. Functions that take no record number read the card's
 * CurrentRecordIndex, so that must be set first. The last part finds where a new code belongs in a
 * list or file.
 */
#include "cards/values.h"

#include <algorithm>
#include <cmath>

#include "kavora/carddata.h"
#include "kavora/codetable.h"
#include "kavora/inputchk.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "kv/vb.h"

namespace cards {

using kavora::globals;

namespace {

// Returns null for an index outside the table, so a failed name lookup can be passed straight in.
// The pointer refers into FieldTable and lasts as long as that vector isn't reallocated.
const kavora::FieldDef* fieldAt(const kavora::CardData& card, std::int32_t i)
{
    const auto& c = card;
    if (i < 0 || i >= static_cast<std::int32_t>(c.FieldTable.size()))
        return nullptr;
    return &c.FieldTable[static_cast<std::size_t>(i)];
}

// Gives 0 for a column outside the table, which covers the -1 that FieldColumnOf returns for an
// unknown field.
std::int32_t digitsOf(const kavora::CardData& card, std::int32_t column)
{
    const auto& a = card.ColumnAttributes;
    if (column < 0 || column >= static_cast<std::int32_t>(a.size()))
        return 0;
    return a[static_cast<std::size_t>(column)];
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

// Looks at the first 50 characters alone. A shorter name without a blank still ends at the padding
// and comes back whole, so "Department" gives "Department".
std::string fileCodeOf(std::string_view cardName)
{
    std::string buf(cardName.substr(0, 50));
    buf.resize(50, ' ');
    // No blank within the buffer: the position is 0 and the code empty.
    const auto p = buf.find(' ');
    return p == std::string::npos ? std::string() : kavora::trimBlanks(buf.substr(0, p));
}

// Unlike fileCodeOf, this has no length limit and returns the whole name when it holds no blank.
std::string firstWordOf(std::string_view name)
{
    const auto p = name.find(' ');
    return kavora::trimBlanks(p == std::string_view::npos ? name : name.substr(0, p));
}

// A group starts one column after the previous group's last: if that is 4, the result is 5. The
// result is -1 when the field or its group isn't found, and a later entry of the same name wins
// because the loop runs on.
std::int32_t GroupColumnOf(const kavora::CardData& card, std::int32_t fieldIndex)
{
    const auto* f = fieldAt(card, fieldIndex);
    if (!f)
        return -1;
    const auto& map = card.FieldMap;
    std::int32_t col = -1;
    for (std::size_t i = 0; i < map.size(); ++i)
        if (map[i].Name == f->ColumnName)
            col = i == 0 ? 1 : map[i - 1].LastColumn + 1;
    return col;
}

std::int32_t FieldColumnOf(const kavora::CardData& card, std::int32_t fieldIndex)
{
    const auto* f = fieldAt(card, fieldIndex);
    return f ? kavora::GetFieldColumn(card, f->ColumnName, f->Column) : -1;
}

std::string plainNumber(double v)
{
    // Below 1e15 a double holds whole numbers exactly and the digits fit the buffer, so they print
    // without an exponent. Fractions and larger values go to cstr.
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    return vb::cstr(v);
}

// Pads on the left but doesn't cut: 7 at width 4 gives "0007", while 12345 stays as it is.
std::string padCode(double code, std::int32_t width)
{
    std::string s = plainNumber(code);
    if (static_cast<std::int32_t>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

bool isFunctionKeyCode(const kavora::FieldDef& f)
{
    if (f.Column != 1)
        return false;
    const std::string name = kavora::lowerAscii(kavora::trimBlanks(f.ColumnName));
    return name == "mfnctbl" || name == "functext.bck";
}

// The raw text has no decimal point, so for the PF and PD types the column's digit count and the
// type's decimal count together say where it belongs. An unknown field gives an empty text, and a
// type without a branch here is shown as stored.
std::string FormatFieldForDisplay(const kavora::CardData& card, std::string_view fieldName, std::int32_t record)
{
    const std::int32_t i = kavora::FindFieldIndex(card, fieldName);
    const auto* f = fieldAt(card, i);
    if (!f)
        return "";
    std::string raw = kavora::GetFieldByDefName(card, i, record);
    const std::string& type = f->TypeCode;
    const std::int32_t w = digitsOf(card, FieldColumnOf(card, i));
    const auto& g = globals();
    if (type == "B")
        return kavora::GetOptionCaption(card, f->FirstOption, f->OptionTotal, kavora::roundToInt(vb::val(raw)));
    if (type == "P") {
        const double v = vb::val(raw);
        // A function key's code shows as the register and its files have
        // it, "01" and not "1"; a typed 1 still finds it by its value.
        if (isFunctionKeyCode(*f) && v >= 0 && v == std::floor(v))
            return padCode(v, f->Width);
        if (v == 0)
            return "0";
        // A negative value in an unsigned field shows as a single blank.
        return v > 0 ? plainNumber(v) : std::string(" ");
    }
    if (type == "PSC") {
        // The first character is the sign and the rest the amount. Just "-" is shown; another sign
        // is dropped.
        const std::string sign = raw.substr(0, 1);
        const std::string amount = kavora::formatCurrencyAmount(vb::val(raw.size() > 1 ? raw.substr(1) : ""));
        return sign == "-" ? "-" + amount : amount;
    }
    if (type == "PC")
        return kavora::formatCurrencyAmount(vb::val(raw));
    if (startsWith(type, "PF")) {
        const std::int32_t d = kavora::decimalCount(type);
        // The length of the sign is a global setting, so the digits start after that many
        // characters.
        const std::size_t signLen = static_cast<std::size_t>(std::max(0, g.TaxRateSignLen));
        const std::string sign = raw.substr(0, std::min(signLen, raw.size()));
        const std::string rest = raw.size() > signLen ? raw.substr(signLen) : std::string();
        const double value = vb::val(rest);
        // Zero returns before the sign is looked at, so it doesn't show as "-0.00".
        if (value == 0)
            return "0" + g.DecimalPoint + std::string(static_cast<std::size_t>(std::max(d, 0)), '0');
        std::string pattern;
        // With 5 digits and 2 decimals the pattern is "###.##". It can leave out zeros, so 50 /
        // 100 may come back as ".5"; the steps below then make it "0.5" and "0.50".
        if (w - d >= 1 && d >= 1)
            pattern =
                std::string(static_cast<std::size_t>(w - d), '#') + "." + std::string(static_cast<std::size_t>(d), '#');
        std::string text = vb::format(value / std::pow(10.0, d), pattern);
        if (startsWith(text, g.DecimalPoint))
            text.insert(0, "0");
        const auto dp = text.find(g.DecimalPoint);
        // Counts the decimals present, with -1 when there is no decimal point, so that a missing
        // point and a point with nothing after it are told apart.
        const std::int32_t have =
            dp == std::string::npos ? -1 : static_cast<std::int32_t>(text.size() - dp - g.DecimalPoint.size());
        if (d > 0) {
            if (have < 0) {
                text += g.DecimalPoint;
                text.append(static_cast<std::size_t>(d), '0');
            } else if (have < d) {
                text.append(static_cast<std::size_t>(d - have), '0');
            }
        }
        // Whatever differs from the configured plus sign counts as minus.
        if (sign != g.TaxRateSignPlus)
            text.insert(0, "-");
        return text;
    }
    if (startsWith(type, "PD")) {
        const std::int32_t d = kavora::decimalCount(type);
        // The split is counted from the left: with 5 digits and 2 decimals, "01234" gives "012"
        // and "34", shown as 12.34. A raw text that is too short gets its missing decimals as
        // zeros on the right, so "012" shows as 12.00.
        const std::int32_t k = std::max(0, w - d);
        const std::string intPart = raw.substr(0, std::min<std::size_t>(static_cast<std::size_t>(k), raw.size()));
        std::string frac = raw.size() > static_cast<std::size_t>(k) ? raw.substr(static_cast<std::size_t>(k)) : "";
        if (static_cast<std::int32_t>(frac.size()) < d)
            frac.append(static_cast<std::size_t>(d) - frac.size(), '0');
        return plainNumber(vb::val(intPart)) + g.DecimalPoint + frac;
    }
    if (type == "X") {
        // The first and last characters enclose the hex text and aren't part of it.
        const std::string inner = raw.size() >= 2 ? raw.substr(1, raw.size() - 2) : std::string();
        return kavora::EcrHexToText(inner);
    }
    if (type == "H")
        return plainNumber(vb::val("&H" + raw));
    if (type == "PM") {
        // The call rewrites raw in place, so raw is returned afterwards.
        kavora::PmCodeToText(card, raw);
        return raw;
    }
    return raw;
}

std::string FormatFieldForTextBox(const kavora::CardData& card, std::string_view fieldName, std::int32_t record)
{
    std::string text = FormatFieldForDisplay(card, fieldName, record);
    const auto* f = fieldAt(card, kavora::FindFieldIndex(card, fieldName));
    // Strips the blanks that fill up a text, so typing can start right after its last character.
    // For a text of blanks alone, npos + 1 is 0 and everything is erased.
    if (f && f->TypeCode == "X")
        text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::int32_t GetFieldTextWidth(const kavora::CardData& card, std::string_view fieldName, std::int32_t record)
{
    const std::int32_t i = kavora::FindFieldIndex(card, fieldName);
    const auto* f = fieldAt(card, i);
    if (!f)
        return 0;
    const std::int32_t n = digitsOf(card, FieldColumnOf(card, i));
    // Amounts are measured by their widest value, all nines, so that separators added by the
    // formatting are counted. The stored value would give a width that changes with each record.
    const std::string nines(static_cast<std::size_t>(std::max(n, 0)), '9');
    const std::string& type = f->TypeCode;
    const auto len = [](const std::string& s) { return static_cast<std::int32_t>(s.size()); };
    if (type == "PC")
        return len(kavora::formatCurrencyAmount(vb::val(nines)));
    // The extra 1 leaves room for the sign.
    if (startsWith(type, "PSC"))
        return 1 + len(kavora::formatCurrencyAmount(vb::val(nines)));
    if (startsWith(type, "PD")) {
        const std::int32_t d = kavora::decimalCount(type);
        // The decimal point isn't stored, so its length is added when the field has decimals.
        return n + (d > 0 && d <= n ? len(globals().DecimalPoint) : 0);
    }
    if (type == "X") {
        const std::string raw = kavora::GetFieldByDefName(card, i, record);
        // Leaves out the two enclosing characters, as FormatFieldForDisplay does.
        return std::max(0, len(raw) - 2);
    }
    if (type == "H")
        return f->Width;
    return len(kavora::GetFieldByDefName(card, i, record));
}

// No value means that the type sets no limit here, as for B and PF fields, or that the field is
// unknown. Callers must keep that apart from a limit of 0.
std::optional<std::int32_t> FieldMaxLength(const kavora::CardData& card, std::int32_t fieldIndex)
{
    const auto* f = fieldAt(card, fieldIndex);
    if (!f)
        return std::nullopt;
    std::string code = f->TypeCode;
    // Cuts a decimal count off the type, so "PD2" is handled as "PD". PSC is a type of its own and
    // must stay whole.
    if (code.size() >= 3 && code != "PSC")
        code = code.substr(0, 2);
    const std::int32_t record = card.CurrentRecordIndex;
    if (code == "P" || code == "PS" || code == "PSC" || code == "PC" || code == "PD" || code == "PM")
        return GetFieldTextWidth(card, f->Name, record);
    if (code == "H")
        return 2 * GetFieldTextWidth(card, f->Name, record);
    // The width counts hex digits, two to a character: 42 stored characters give a width of 40 and
    // a limit of 20.
    if (code == "X")
        return kavora::roundToInt(GetFieldTextWidth(card, f->Name, record) / 2.0);
    return std::nullopt;
}

// The first matching caption wins, and positions outside the option list are skipped. A caption
// that isn't found gives "0", which the caller can't tell from an option whose value is "0".
std::string OptionCaptionToValue(const kavora::CardData& card, std::int32_t start, std::int32_t count,
                                 std::string_view caption)
{
    const auto& list = card.OptionList;
    for (std::int32_t k = start; k < start + count; ++k) {
        if (k < 0 || k >= static_cast<std::int32_t>(list.size()))
            continue;
        if (list[static_cast<std::size_t>(k)].Caption == caption)
            return list[static_cast<std::size_t>(k)].ValueText;
    }
    return "0";
}

// An unknown field gives 0, just like a stored 0.
std::int32_t GetFieldIntValue(const kavora::CardData& card, std::int32_t fieldIndex)
{
    const std::int32_t col = FieldColumnOf(card, fieldIndex);
    if (col < 0)
        return 0;
    return kavora::roundToInt(vb::val(card.RecordData.rtrimmed(col, card.CurrentRecordIndex)));
}

double GetFieldMaximum(const kavora::CardData& card, std::int32_t fieldIndex)
{
    const auto* f = fieldAt(card, fieldIndex);
    return f ? f->Maximum : 0;
}

namespace {

// The display line of a list element: DispPgm1..3.ini, key "Key<element>".
std::string displayLine(std::int32_t element, bool firstFileOnly)
{
    const std::string key = "Key" + std::to_string(element);
    const auto files = kavora::definitionFiles(kavora::DefSet::DispPgm);
    for (std::size_t n = 0; n < files.size() && n < 3; ++n) {
        const std::string v = kavora::readIni(files[n], globals().CurrentCardName, key, kavora::kIniBuf);
        // Returns what the first file gives, even an empty or missing entry. Otherwise the search
        // goes on to the first file with a usable line.
        if (firstFileOnly)
            return v;
        if (!v.empty() && !kavora::isMissing(v))
            return v;
    }
    return "NULL";
}

}  // namespace

bool IsDepartmentPriceItem(const kavora::CardData& card, std::int32_t element)
{
    if (kavora::trimBlanks(card.CurrentFileCode) != "Department")
        return false;
    // Only DispPgm1.ini is read here.
    const std::string line = displayLine(element, true);
    const auto comma = line.find(',');
    // The text before the comma must be exactly "Price", so the comma stands at index 5, and a
    // line without a comma doesn't count.
    return comma != std::string::npos && comma + 1 >= 6 && line.substr(0, comma) == "Price";
}

std::int32_t CorrectAmountEntrySelection(std::int32_t element, std::int32_t listIndex)
{
    const std::string line = displayLine(element, false);
    if (kavora::isMissing(line))
        return listIndex;
    // Without a comma find gives npos and the whole line is compared, so a bare "Amount Entry"
    // matches too.
    if (line.substr(0, line.find(',')) != "Amount Entry")
        return listIndex;
    // On such a line the first two list positions stand for 2 and 3; other selections pass through
    // unchanged.
    if (listIndex == 0)
        return 2;
    if (listIndex == 1)
        return 3;
    return listIndex;
}

std::int32_t IsComboChanged(const kavora::CardData& card, std::string_view text, std::int32_t fieldIndex)
{
    const auto* f = fieldAt(card, fieldIndex);
    const std::int32_t col = FieldColumnOf(card, fieldIndex);
    if (!f || col < 0)
        return 0;
    const std::string cell = card.RecordData.rtrimmed(col, card.CurrentRecordIndex);
    if (f->TypeCode == "B") {
        // The box shows a caption but the cell holds a value, so the caption is translated before
        // comparing. A cell holding "NULL" doesn't count as changed.
        const std::string value = kavora::ltrimBlanks(OptionCaptionToValue(card, f->FirstOption, f->OptionTotal, text));
        return value != cell && cell != "NULL" ? 1 : 0;
    }
    // Texts that read as the same number ("05" and "5") are equal.
    return text != cell && vb::val(text) != vb::val(cell) ? 1 : 0;
}

// Returns 1 when the controlling field reads 0 in the current record, and also when none is named
// or the named one isn't defined. The last case shows a message box first.
std::int32_t IsControllingFieldOff(const kavora::CardData& card, std::int32_t fieldIndex)
{
    const auto* f = fieldAt(card, fieldIndex);
    if (!f || f->ControlField.empty())
        return 1;
    const std::int32_t k = kavora::FindFieldIndex(card, f->ControlField);
    if (k < 0) {
        ui::msgBox(f->ControlField + " : not defined", ui::vbOKOnly, kavora::GetMesText("Window Title", "Title"));
        return 1;
    }
    const std::int32_t col = FieldColumnOf(card, k);
    return vb::val(card.RecordData.rtrimmed(col, card.CurrentRecordIndex)) == 0 ? 1 : 0;
}

// Gives a position counted from 1, or -1 when the code is already listed. Entries must be in
// ascending order and are compared by value, so "05" equals 5.
std::int32_t ListInsertPosition(const std::vector<std::string>& entries, double code)
{
    for (const auto& e : entries)
        if (vb::val(e) == code)
            return -1;
    // The empty check has to come first, because front and back need at least one entry.
    if (entries.empty() || code < vb::val(entries.front()))
        return 1;
    if (code > vb::val(entries.back()))
        return static_cast<std::int32_t>(entries.size()) + 1;
    std::int32_t last = 0;
    // With entries 1, 5, 9 and code 6, last ends at 2 and the new entry goes to position 3.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (vb::val(entries[i]) < code)
            last = static_cast<std::int32_t>(i) + 1;
    return last + 1;
}

namespace {

// Each search starts again from the typed code because find may replace its argument with the code
// it found. The position is worked out even when the code exists, so callers must check exists
// before inserting.
template <class Find> std::int32_t codeInsertPosition(double code, std::int32_t width, bool& exists, Find find)
{
    std::string typed = padCode(code, width);
    std::string c = typed;
    std::int32_t record = 0;
    exists = find(c, 0, record) == 0;
    c = typed;
    // Comparing as text works because both codes are padded with zeros to the same width. The new
    // record goes after a found code that isn't greater, otherwise in its place.
    if (find(c, -1, record) == 0)
        return kavora::trimBlanks(c) <= typed ? record + 1 : record;
    c = typed;
    if (find(c, 1, record) == 0)
        return record + 1;
    // Neither search found a neighbour, so the new record becomes the first.
    return 1;
}

}  // namespace

std::int32_t PluInsertPosition(const kavora::CardData& card, double code, bool& exists)
{
    return codeInsertPosition(code, 4, exists, [&card](std::string& c, std::int32_t mode, std::int32_t& r) {
        return kavora::FindPluRecord(card, c, mode, r);
    });
}

std::int32_t RecordInsertPosition(const kavora::CardData& card, double code, bool& exists)
{
    // Keeps the width at 1 or more when the card gives no key length.
    const std::int32_t width = std::max<std::int32_t>(card.RecordKeyLength, 1);
    return codeInsertPosition(code, width, exists, [&card](std::string& c, std::int32_t mode, std::int32_t& r) {
        return kavora::FindRecord(card, c, mode, r);
    });
}

bool listHoldsEveryRecord(std::int32_t dataKind)
{
    return dataKind == kavora::kTableKind || dataKind == kavora::kRecordFileKind ||
           dataKind == kavora::kPluRecordFileKind || dataKind == kavora::kTableListKind;
}

}  // namespace cards
