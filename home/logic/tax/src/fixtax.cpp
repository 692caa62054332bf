// Lists of the fixed-tax dialog, generated from data/tax/fixed-tax-rates.csv.
#include "home/fixtax.h"

#include <iterator>

namespace home {

namespace {
#include "fixtax_lists.inc"
}

// The list is built on the first call and kept, so the returned reference stays valid afterwards.
const std::vector<std::string>& fixedTaxStates()
{
    static const std::vector<std::string> states(std::begin(kFixedTaxStateNames), std::end(kFixedTaxStateNames));
    return states;
}

std::vector<std::string> fixedTaxRates(std::int32_t state)
{
    std::vector<std::string> out;
    for (const FixedTaxRate& r : kFixedTaxRates)
        if (r.state == state)
            out.emplace_back(r.listed);
    return out;
}

std::int32_t fixedTaxRateCount() { return std::int32_t(std::size(kFixedTaxRates)); }

// "6.25" has 4 characters and gets 7 blanks in front; a text of 11 or more comes back uncut.
std::string fixedTaxRateLine(const std::string& listed)
{
    return listed.size() >= 11 ? listed : std::string(11 - listed.size(), ' ') + listed;
}

// State 4 with rate 12 gives "ft0412"; a number above 99 would keep its three digits.
std::string fixedTaxFileBase(std::int32_t state, std::int32_t rate)
{
    auto two = [](std::int32_t v) {
        std::string s = std::to_string(v);
        return s.size() < 2 ? "0" + s : s;
    };
    return "ft" + two(state) + two(rate);
}

}  // namespace home
