/*
 * Keeps the report choice of the sales window and answers for it by name: check boxes, the four
 * department and PLU groups, and the settings that store them. A group holds a tick and an option
 * that have to agree, so changes go through its setters. Settings are read in by applySalesSetting
 * without judging the codes; checkInputData judges them for the model before an upload, and
 * salesSettingValue writes the choice back in the same text forms.
 */
#include "sales/choice.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "kv/text.h"
#include "kv/vb.h"

namespace sales {

// A tick of 1 brings the option All with it, while 0 or 2 gives None. A range therefore has to be
// selected after the tick, or this call replaces it.
void RangeGroup::setValue(int v)
{
    value = v;
    if (v == 1) {
        option = RangeOption::All;
    } else {
        option = RangeOption::None;
    }
}

void RangeGroup::selectRange()
{
    value = 1;
    option = RangeOption::Range;
}

void RangeGroup::selectAll()
{
    value = 1;
    option = RangeOption::All;
}

int* SalesChoice::box(std::string_view name)
{
    if (name == "chkX1Transaction")
        return &x1Trans;
    if (name == "chkX1Clerk")
        return &x1Clerk;
    if (name == "chkX1Hourly")
        return &x1Hourly;
    if (name == "chkX2Transaction")
        return &x2Trans;
    if (name == "chkX2Clerk")
        return &x2Clerk;
    if (name == "chkX2DailyNet")
        return &x2DailyN;
    // The pointer leads to the tick alone. Writing through it leaves the group's option as it was,
    // which is why untick asks for the group first.
    if (RangeGroup* g = group(name))
        return &g->value;
    return nullptr;
}

// One group answers to its check box name, to the name checkInputData reports and to the settings
// key, which spells "Plu" in mixed case.
RangeGroup* SalesChoice::group(std::string_view name)
{
    if (name == "chkX1Dept" || name == "X1Dept")
        return &x1Dept;
    if (name == "chkX2Dept" || name == "X2Dept")
        return &x2Dept;
    if (name == "chkX1PLU" || name == "X1PLU" || name == "X1Plu")
        return &x1Plu;
    if (name == "chkX2PLU" || name == "X2PLU" || name == "X2Plu")
        return &x2Plu;
    return nullptr;
}

void SalesChoice::untick(std::string_view name)
{
    if (RangeGroup* g = group(name))
        g->setValue(0);
    else if (int* b = box(name))
        *b = 0;
}

bool SalesChoice::ticked(std::string_view name)
{
    int* b = box(name);
    // A value of 2, which a setting may store, does not count as ticked.
    return b && *b == 1;
}

std::vector<std::string_view> modelCheckBoxes(std::string_view machineName)
{
    if (machineName == "RQ-K716U" || machineName == "TW-M880V")
        return {kSalesCheckBoxes.begin(), kSalesCheckBoxes.end()};
    if (machineName == "RQ-K516U")
        return {"chkX1Transaction", "chkX1Clerk",       "chkX1Hourly", "chkX1Dept",
                "chkX1PLU",         "chkX2Transaction", "chkX2Dept"};
    return {};
}

std::optional<std::string> rangeCode(std::string_view text)
{
    std::string t = kv::trimBlanks(text);
    // At most five digits reach the loop, so n stays at or below 99999 and cannot overflow. The
    // text is returned trimmed but with its leading zeros: " 0012" gives "0012".
    if (t.empty() || t.size() > 5)
        return std::nullopt;
    long n = 0;
    for (char c : t) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n > 32767)
        return std::nullopt;
    return t;
}

InputCheckResult checkInputData(SalesChoice& choice, std::string_view machineName)
{
    auto boxes = modelCheckBoxes(machineName);
    if (boxes.empty())
        return {InputCheck::NotSalesModel, {}};
    bool any = false;
    for (auto name : boxes)
        any = any || choice.ticked(name);
    if (!any)
        return {InputCheck::NothingTicked, {}};
    struct G {
        const char* name;
        RangeGroup* g;
    };
    // The RQ-K516U has no X2 PLU report, so a bad range left in that group must not stop its
    // upload.
    std::vector<G> groups = {{"X1Dept", &choice.x1Dept}, {"X2Dept", &choice.x2Dept}, {"X1PLU", &choice.x1Plu}};
    if (machineName != "RQ-K516U")
        groups.push_back({"X2PLU", &choice.x2Plu});
    for (const G& g : groups) {
        if (g.g->option != RangeOption::Range)
            continue;
        auto from = rangeCode(g.g->from), to = rangeCode(g.g->to);
        if (!from || !to)
            return {InputCheck::BadNumber, {}};
        // Compared as numbers, since as text "9" would come after "10". Equal ends are a valid
        // range of one code.
        if (std::stol(*from) > std::stol(*to))
            return {InputCheck::FromAboveTo, g.name};
    }
    return {InputCheck::Ok, {}};
}

namespace {

bool isRangeKey(std::string_view key) { return key == "X1Dept" || key == "X1Plu" || key == "X2Dept" || key == "X2Plu"; }

int* boxOfKey(SalesChoice& c, std::string_view key)
{
    if (key == "X1Trans")
        return &c.x1Trans;
    if (key == "X1Clerk")
        return &c.x1Clerk;
    if (key == "X1Hourly")
        return &c.x1Hourly;
    if (key == "X2Trans")
        return &c.x2Trans;
    if (key == "X2Clerk")
        return &c.x2Clerk;
    if (key == "X2DailyN")
        return &c.x2DailyN;
    return nullptr;
}

}  // namespace

std::int16_t normalAmountDivisor(long v)
{
    return (v == 1 || v == 10 || v == 100 || v == 1000) ? static_cast<std::int16_t>(v) : 1;
}

std::int16_t normalQtyDivisor(long v) { return v == 1000 ? 1000 : 1; }

bool applySalesSetting(SalesChoice& choice, SalesDivisors& divisors, std::string_view key, std::string_view value)
{
    // A missing setting leaves the choice as it stands and is reported as not applied.
    if (value.empty() || value.substr(0, 4) == "NULL")
        return false;
    if (int* b = boxOfKey(choice, key)) {
        double v = vb::val(value);
        *b = (v == 0 || v == 1 || v == 2) ? static_cast<int>(v) : 0;
        return true;
    }
    if (isRangeKey(key)) {
        RangeGroup& g = *choice.group(key);
        std::size_t dash = value.find('-');
        if (value == "all") {
            g.setValue(1);
            g.selectAll();
        } else if (value != "false" && dash != std::string_view::npos) {
            g.setValue(1);
            g.selectRange();
            g.from.assign(value.substr(0, dash));
            g.to.assign(value.substr(dash + 1));
        } else {
            g.setValue(0);
        }
        return true;
    }
    long n = std::lround(vb::val(value));
    if (key == "TAB")
        divisors.AmountDivisor = normalAmountDivisor(n);
    else if (key == "FraQty")
        divisors.QtyDivisor = normalQtyDivisor(n);
    return true;
}

std::string salesSettingValue(const SalesChoice& choice, const SalesDivisors& divisors, std::string_view key)
{
    // The lookups need a mutable object; nothing is written through them here.
    SalesChoice& c = const_cast<SalesChoice&>(choice);
    if (int* b = boxOfKey(c, key))
        return std::to_string(*b);
    if (isRangeKey(key)) {
        const RangeGroup& g = *c.group(key);
        if (!g.ticked())
            return "false";
        if (g.option == RangeOption::Range) {
            double from = vb::val(g.from), to = vb::val(g.to);
            // A range that is zero at either end or runs backwards, such as 30-20, is stored as
            // "false", so loading it again unticks the group.
            if (from != 0 && to != 0 && from <= to)
                return g.from + "-" + g.to;
            return "false";
        }
        return "all";
    }
    if (key == "TAB")
        return std::to_string(divisors.AmountDivisor);
    if (key == "FraQty")
        return std::to_string(divisors.QtyDivisor);
    return {};
}

}  // namespace sales
