/*
 * Turns raw report records into rows of display text for the sales grids. readReportRows drives
 * the work: gridLayout picks the columns and the record length from model and kind, the reader
 * fills that many fields, and the text helpers shape codes, quantities, amounts, hours and dates
 * into cells for a callback. Helpers that parse a field answer with an empty optional when they
 * can't, and the reading loop then stops with false. The functions here keep no state of their own
 * between calls.
 */
#include "sales/report.h"

#include <cmath>

#include "kavora/mssage.h"
#include "kv/text.h"
#include "kv/vb.h"

namespace sales {

// Works on the text and not on a number, so plain digits of any length keep their precision. With
// digits = 2, "-00012345" gives the sign "-", the whole part "000123" trimmed to "123", and the
// result "-123.45". A leading plus is dropped.
std::string FormatSalesAmount(std::string_view s, int digits)
{
    std::string sign;
    std::string_view body = s;
    if (!s.empty() && s[0] == '+') {
        body = s.substr(1);
    } else if (!s.empty() && s[0] == '-') {
        sign = "-";
        body = s.substr(1);
    }
    const std::size_t d = digits > 0 ? static_cast<std::size_t>(digits) : 0;
    std::string num(body);
    // Pads until one digit stands before the point: with d = 2, "5" becomes "005" and ends as
    // "0.05", and an empty text ends as "0.00". Without the padding, the unsigned size - d below
    // would wrap around for short input.
    if (num.size() <= d)
        num.insert(0, d + 1 - num.size(), '0');
    std::string intPart = num.substr(0, num.size() - d);
    // "#########0": leading zeros dropped, "0" for zero; a part that is no
    // number stays as it is.
    std::size_t nz = 0;
    bool allDigits = !intPart.empty();
    for (char c : intPart)
        allDigits = allDigits && c >= '0' && c <= '9';
    if (allDigits) {
        // The nz + 1 bound spares the last digit, so "000" ends as "0" and not as an empty text.
        while (nz + 1 < intPart.size() && intPart[nz] == '0')
            ++nz;
        intPart.erase(0, nz);
    } else {
        intPart = vb::format(intPart, "#########0");
    }
    if (d == 0)
        return sign + intPart;
    return sign + intPart + "." + num.substr(num.size() - d);
}

void FormatSalesAmount(std::string& amount, int digits)
{
    // The view looks into amount itself; the other overload has built a new string before the
    // assignment replaces the text being viewed.
    amount = FormatSalesAmount(std::string_view(amount), digits);
}

std::optional<std::int16_t> salesCode(std::string_view field)
{
    auto v = vb::cint(kv::trimBlanks(field));
    if (!v)
        return std::nullopt;
    return *v;
}

std::string codeText(std::int16_t code) { return std::to_string(code); }

std::optional<std::string> quantityText(std::string_view field, int divisor)
{
    // Refused before the division, because dividing a double by zero would yield infinity or NaN
    // as a quantity and no error.
    if (divisor == 0)
        return std::nullopt;
    auto v = vb::cdbl(kv::trimBlanks(field));
    if (!v)
        return std::nullopt;
    // With divisor 1000, 3000 gives 3 and takes the whole-number path below, while 1500 gives 1.5
    // and goes to vb::cstr.
    const double q = *v / divisor;
    // A whole number of up to 15 digits prints as its digits, as vb::cstr
    // prints it, without the general formatter.
    if (q == std::trunc(q) && std::fabs(q) < 1e15)
        return std::to_string(static_cast<long long>(q));
    return vb::cstr(q);
}

// Hours count from 1, so 1 gives "0:00" and 24 gives "23:00". The hour is not padded and its range
// is not checked.
std::string hourText(int hourNumber) { return std::to_string(hourNumber - 1) + ":00"; }

// vb::mid counts from 1, so "240315" is cut at 1, 3 and 5 into "2024/03/15". The century is fixed.
std::string dateText(std::string_view d)
{
    return "20" + vb::mid(d, 1, 2) + "/" + vb::mid(d, 3, 2) + "/" + vb::mid(d, 5, 2);
}

std::string_view reportBaseName(int kind)
{
    switch (kind) {
    case kTrans: return "Trans";
    case kClerk: return "Clerk";
    case kHourly: return "Hourly";
    case kDept: return "Dept";
    case kPlu: return "Plu";
    case kDailyN: return "DailyN";
    default: return {};
    }
}

std::optional<GridLayout> gridLayout(std::string_view machine, int kind)
{
    const bool shortClerk = machine == "RQ-K516U";
    const bool full = machine == "RQ-K716U" || machine == "TW-M880V";
    if (!shortClerk && !full)
        return std::nullopt;
    // This test leans on the order of the kind constants: kTrans lowest, then kPlu as the upper
    // end for the short model and kDailyN for the other two. A new kind has to fit that order.
    if (kind < kTrans || kind > (full ? kDailyN : kPlu))
        return std::nullopt;
    GridLayout g;
    switch (kind) {
    case kTrans:
        g.columns = {{"GridFuncName", 2835}, {"GridFuncText", 2268}, {"GridQuantity", 1134}, {"GridAmount", 1418}};
        g.alignments = {{0, 1}, {1, 7}};
        g.titleBox = "chkX1Transaction";
        g.fields = 4;
        break;
    case kClerk:
        g.columns = {{"GridCode", 567},
                     {"GridText", 1134},
                     {"GridClerkCustomerCounter", 1134},
                     {"GridClerkNet3Sales", 1418},
                     {"GridClerkCID", 1418},
                     {"GridClerkCACID", 1418},
                     {"GridClerkCheckChange", 1418}};
        if (full) {
            g.columns.push_back({"GridClerkCommi1Sales", 1418});
            g.columns.push_back({"GridClerkCommi2Sales", 1418});
            g.columns.push_back({"GridClerkNonCommSales", 1418});
            g.columns.push_back({"GridClerkNetSales", 1418});
        }
        g.alignments = {{1, 7}};
        g.titleBox = "chkX1Clerk";
        // This counts record fields, not columns: the full layout reads 12 and shows 11.
        // readReportRows recognises the full clerk layout by the 12, so the two must change
        // together.
        g.fields = full ? 12 : 7;
        break;
    case kHourly:
        g.columns = {{"GridHourly", 567}, {"GridQuantity", 1134}, {"GridAmount", 1418}};
        g.titleBox = "chkX1Hourly";
        g.graphParam = "Row:0 Col:1,2";
        g.fields = 3;
        break;
    case kDept:
        g.columns = {{"GridCode", 567}, {"GridText", 2268}, {"GridQuantity", 1134}, {"GridAmount", 1418}};
        g.alignments = {{1, 7}};
        g.titleBox = "chkX1Dept";
        g.graphParam = "Row:1 Col:2,3 DoTop10";
        g.fields = 4;
        break;
    case kPlu:
        g.columns = {{"GridCode", 567},
                     {"GridText", 2268},
                     {"GridQuantity", 1134},
                     {"GridAmount", 1418},
                     {"GridDeptCode", 1134}};
        g.alignments = {{1, 7}};
        g.titleBox = "chkX1PLU";
        g.graphParam = "Row:1 Col:2,3 DoTop10";
        g.fields = 5;
        break;
    case kDailyN:
        g.columns = {{"GridYYMMDD", 1134}, {"GridQuantity", 1134}, {"GridAmount", 1418}};
        g.titleBox = "chkX2DailyNet";
        g.graphParam = "Row:0 Col:1,2";
        g.fields = 3;
        break;
    }
    // For PLU the count stops before the fifth column, the department code.
    g.centredHeaders = kind == kPlu ? 4 : static_cast<int>(g.columns.size());
    return g;
}

// Tries two text sections in turn and falls back to the bare number; the text "NULL" is taken as
// no entry.
std::string salesFunctionName(std::int16_t code)
{
    const std::string key = "key" + codeText(code);
    std::string name = kavora::GetMesText("fncname", key);
    if (name == "NULL")
        name = kavora::GetMesText("fncname2", key);
    if (name == "NULL")
        name = codeText(code);
    return name;
}

// Rows go out as they are read, so after a false result the callback may already hold rows of
// earlier records. Input that is at its end from the start gives true and no rows.
bool readReportRows(InputReader& in, std::string_view machine, int kind, const RowTexts& t,
                    const std::function<void(const std::vector<std::string>&, bool)>& addRow)
{
    auto layout = gridLayout(machine, kind);
    if (!layout)
        return false;
    const bool full = layout->fields == 12;
    std::vector<std::string> f;
    // Captures f by reference, so it formats the record read last. The index is a position in the
    // record, not in the row.
    auto amount = [&](std::size_t i) { return FormatSalesAmount(std::string_view(f[i]), t.currencyDigits); };
    while (!in.atEnd()) {
        if (kind == kPlu && t.beforePluRecord)
            t.beforePluRecord();
        if (!in.readRecord(layout->fields, f))
            return false;
        std::vector<std::string> row;
        bool rightFirst = false;
        switch (kind) {
        case kTrans: {
            auto code = salesCode(f[0]);
            auto qty = quantityText(f[2]);
            if (!code || !qty)
                return false;
            row = {t.functionName ? t.functionName(*code) : codeText(*code), f[1], *qty, amount(3)};
            break;
        }
        case kClerk: {
            auto code = salesCode(f[0]);
            auto qty = quantityText(f[2]);
            if (!code || !qty)
                return false;
            row = {codeText(*code), f[1], *qty};
            // Three cells are already there. The full layout adds seven here and one below for 11,
            // the short one adds four for 7, which matches the columns of gridLayout.
            for (std::size_t i = 3; i <= (full ? 9u : 6u); ++i)
                row.push_back(amount(i));
            if (full)
                row.push_back(amount(11));  // field 11 is read and not shown
            break;
        }
        case kHourly: {
            auto hour = salesCode(f[0]);
            auto qty = quantityText(f[1]);
            if (!hour || !qty)
                return false;
            row = {hourText(*hour), *qty, amount(2)};
            break;
        }
        case kDept: {
            auto code = salesCode(f[0]);
            auto qty = quantityText(f[2], t.qtyDivisor);
            if (!code || !qty)
                return false;
            row = {codeText(*code), f[1], *qty, amount(3)};
            break;
        }
        case kPlu: {
            auto code = salesCode(f[0]);
            auto dept = salesCode(f[1]);
            auto qty = quantityText(f[3], t.qtyDivisor);
            if (!code || !dept || !qty)
                return false;
            // The department is second in the record but last in the row, as the grid has its
            // column at the end.
            row = {codeText(*code), f[2], *qty, amount(4), codeText(*dept)};
            break;
        }
        case kDailyN: {
            auto qty = quantityText(f[1]);
            if (!qty)
                return false;
            // "FFFFFF" stands where a date would be, so the row takes t.overDate as its label and
            // addRow is told by its second argument.
            rightFirst = f[0] == "FFFFFF";
            row = {rightFirst ? t.overDate : dateText(f[0]), *qty, amount(2)};
            break;
        }
        default: return false;
        }
        addRow(row, rightFirst);
    }
    return true;
}

std::string reportFileName(std::string_view saveName, std::string_view period)
{
    return std::string(saveName) + std::string(period) + ".csv";
}

}  // namespace sales
