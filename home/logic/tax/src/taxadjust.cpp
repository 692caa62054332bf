// Tax table adjustment: finds where a break-point table has become periodic
// for its rate and cuts it after its first full cycle.
#include <cstdint>
#include <string>

#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "home/taxcard.h"
#include "home/taxfields.h"
#include "msgbox/msgbox.h"

namespace home {

using namespace kavora;

namespace {

void adjustMessage(std::string_view key, int icon)
{
    // Shown as read: a missing key shows "NULL".
    const std::string text = readIni(mesTextPath(), "TaxTable", key, kIniBufLong);
    ui::msgBox(text, ui::vbOKOnly | icon, "TAX-table adjustment");
}

// The rate as sixteenths of a percent, from a plain decimal text; false for
// an empty, signed, malformed or non-sixteenth rate.
bool rateSixteenths(std::string_view text, std::int64_t& sixteenths)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::int64_t mant = 0, scale = 1;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // The bound is tested before the next digit is added, so the later product with 16
            // stays within 64 bits.
            if (mant > 100000000000LL)
                return false;
            mant = mant * 10 + (c - '0');
            if (point)
                scale *= 10;
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    for (; i < text.size(); ++i)
        if (text[i] != ' ')
            return false;
    // The rate must be a whole number of sixteenths: "8.25" gives 825 / 100, and 825 * 16 = 13200
    // divides evenly to 132. "8.3" gives 1328 / 10, which leaves a remainder and is refused.
    if (!digits || scale > 100000000000LL || (mant * 16) % scale != 0)
        return false;
    sixteenths = mant * 16 / scale;
    return true;
}

}  // namespace

void TaxCard::AdjustTaxTable()
{
    const std::string caption = calcTypeCaption();
    if (caption == "Prohibited" || caption == "% Tax") {
        adjustMessage("Calc-ng", ui::vbExclamation);
        return;
    }
    std::int64_t s = 0;
    if (!rateSixteenths(ui_.box(TaxBox::Rate).text(), s) || s == 0) {
        adjustMessage("Rate-ng", ui::vbExclamation);
        return;
    }
    // The rate is split into whole percents and a reduced fraction n/d. For 8.25, s = 132 gives
    // whole 8 and frac 4, reduced to 1/4, so N = 33 tax steps cover a cycle of C = 400 smallest
    // units.
    const std::int64_t whole = s / 16, frac = s % 16;
    std::int64_t n = frac, d = 16;
    while (n != 0 && n % 2 == 0 && d > 1) {
        n /= 2;
        d /= 2;
    }
    if (n == 0)
        d = 1;
    const std::int64_t N = d * whole + n, C = 100 * d;

    auto amount = [&](std::int64_t r) { return std::int64_t(AmountTextToNumber(grid_.text(std::int32_t(r), 1))); };
    grid_.setCol(1);
    grid_.setRow(0);
    // k ends as the last filled row, counted from row 1 down to the first empty amount.
    std::int64_t k = 0;
    while (k + 1 < grid_.rows()) {
        grid_.setRow(grid_.row() + 1);
        if (grid_.text(grid_.row(), 1).empty())
            break;
        ++k;
    }
    std::int64_t prev = 0;
    for (std::int64_t j = 1; j <= k; ++j) {
        grid_.setRow(std::int32_t(j));
        if (amount(j) < prev) {
            grid_.setTopRow(std::int32_t(j - 1));
            adjustMessage("Amount-ng", ui::vbExclamation);
            return;
        }
        prev = amount(j);
    }
    grid_.setRow(std::int32_t(k));
    const std::int64_t last = amount(k);
    // A table shorter than one cycle, in amount or in rows, cannot show a period.
    if (last < C || k < N) {
        adjustMessage("Table-ng", ui::vbExclamation);
        return;
    }
    grid_.setRow(std::int32_t(k - N));
    // The last row lies exactly one cycle above row k - N and at most N rows precede that cycle,
    // so nothing is left to cut.
    if (amount(k - N) == last - C && k - N <= N) {
        grid_.setCol(1);
        grid_.setRow(1);
        grid_.setTopRow(1);
        ui_.box(TaxBox::Cycle).setText(FormatTaxAmount(double(C)));
        adjustMessage("Already-adj", ui::vbInformation);
        return;
    }
    // Looks for N + 1 rows in a run that each recur N rows later, C higher. A mismatch restarts
    // the count. With N = 33 and a run from row 5, i stands at 39 when m reaches 34, so i0 = 5.
    std::int64_t i = 1, m = 0, i0 = -1;
    for (;;) {
        if (i + N > k) {
            adjustMessage("Table-ng", ui::vbExclamation);
            return;
        }
        if (amount(i) + C == amount(i + N)) {
            ++m;
            ++i;
            if (m == N + 1) {
                i0 = i - N - 1;
                break;
            }
        } else {
            m = 0;
            ++i;
        }
    }
    // Rows up to i0 + N stay, 38 in that example; the periodic rest is emptied in both columns.
    for (std::int64_t r = i0 + N + 1; r <= k; ++r) {
        grid_.setText(std::int32_t(r), 1, "");
        grid_.setText(std::int32_t(r), 0, "");
    }
    grid_.setCol(1);
    grid_.setRow(1);
    grid_.setTopRow(1);
    ui_.box(TaxBox::Cycle).setText(FormatTaxAmount(double(C)));
    adjustMessage("Table-ok", ui::vbInformation);
}

}  // namespace home
