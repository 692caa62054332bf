// The user's choice of reports in the sales window, as plain values: the ten
// check boxes and the four range groups (department and PLU, X1 and X2). The
// window mirrors its controls into it; the conversion and the command lines
// read it, and the cut unticks boxes in it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sales {

enum class RangeOption { None, All, Range };

struct RangeGroup {
    int value = 0;  // the check box value; only 1 counts as ticked
    RangeOption option = RangeOption::None;
    std::string from, to;

    bool ticked() const { return value == 1; }
    // The check box's Click as the window runs it: ticked selects All, unticked clears both options.
    void setValue(int v);
    void selectRange();  // Range option clicked: the box is ticked too
    void selectAll();    // All option clicked: the box is ticked too
};

struct SalesChoice {
    int x1Trans = 0, x1Clerk = 0, x1Hourly = 0;
    int x2Trans = 0, x2Clerk = 0, x2DailyN = 0;
    RangeGroup x1Dept, x2Dept, x1Plu, x2Plu;

    // By control name ("chkX1Dept", "chkX2DailyNet", ...); null for other names.
    int* box(std::string_view name);
    RangeGroup* group(std::string_view name);
    // Unticks the named box (a range box clears its options too).
    void untick(std::string_view name);
    bool ticked(std::string_view name);
};

// The names of the ten check boxes in the window's order.
inline constexpr std::array<std::string_view, 10> kSalesCheckBoxes = {
    "chkX1Transaction", "chkX1Clerk", "chkX1Hourly",   "chkX1Dept", "chkX1PLU",
    "chkX2Transaction", "chkX2Clerk", "chkX2DailyNet", "chkX2Dept", "chkX2PLU"};

// The boxes a model offers (seven on RQ-K516U); empty on other models.
std::vector<std::string_view> modelCheckBoxes(std::string_view machineName);

// A range text as the register takes it: 1 to 5 digits after trimming blanks,
// at most 32767. Anything else ("", "5.4", "&H10", "1e3", "-5") is refused.
std::optional<std::string> rangeCode(std::string_view text);

// The input check before an upload.
enum class InputCheck {
    Ok,
    NotSalesModel,  // the caller shows "CheckInputData--is NG" and goes on
    NothingTicked,
    BadNumber,   // a From or To that is no register code: no box, no focus
    FromAboveTo  // focus goes to the To box of `group`
};
struct InputCheckResult {
    InputCheck result = InputCheck::Ok;
    std::string group;  // "X1Dept", "X2Dept", "X1PLU" or "X2PLU" for FromAboveTo
};
InputCheckResult checkInputData(SalesChoice& choice, std::string_view machineName);

// ---- kavora.ini [SalesSetting] ----
inline constexpr std::array<std::string_view, 12> kSalesSettingKeys = {"X1Trans", "X1Clerk", "X1Hourly", "X1Dept",
                                                                       "X1Plu",   "X2Trans", "X2Clerk",  "X2DailyN",
                                                                       "X2Dept",  "X2Plu",   "TAB",      "FraQty"};

struct SalesDivisors {
    std::int16_t AmountDivisor = 1;
    std::int16_t QtyDivisor = 1;
};

// Applies one stored value to the choice or the divisors. A value that is
// empty or starts with "NULL" is refused (false): the caller shows "Nothing
// KAVORA.ini" and leaves the controls. A check-box value outside 0-2 gives 0;
// a range value neither "false", "all" nor holding "-" counts as "false";
// TAB other than 1/10/100/1000 and FraQty other than 1/1000 give 1.
bool applySalesSetting(SalesChoice& choice, SalesDivisors& divisors, std::string_view key, std::string_view value);
// The value stored for a key when the window closes.
std::string salesSettingValue(const SalesChoice& choice, const SalesDivisors& divisors, std::string_view key);

// Divisors as the settings dialog stores them.
std::int16_t normalAmountDivisor(long v);
std::int16_t normalQtyDivisor(long v);

}  // namespace sales

namespace sales {

// kavora.ini [SalesSetting] of the program folder into the choice and the
// divisors, key by key in table order; each missing key shows "Nothing
// KAVORA.ini" ("Environ Check") and leaves its controls.
void LoadSalesSetting(SalesChoice& choice, SalesDivisors& divisors);
// Writes all 12 keys, on every model. False when a write failed.
bool KeepLastTimeSetting(const SalesChoice& choice, const SalesDivisors& divisors);

}  // namespace sales
