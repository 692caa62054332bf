// The fixed US sales-tax tables of the tax card's fixed-tax dialog: the state
// and rate lists (compiled in from the same list the prepared files are
// generated from) and the names of those files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace home {

struct FixedTaxRate {
    std::int32_t state;
    std::int32_t rate;
    const char* listed;
};

const std::vector<std::string>& fixedTaxStates();
// The rates of a state as listed, in list order; empty outside 0..47.
std::vector<std::string> fixedTaxRates(std::int32_t state);
std::int32_t fixedTaxRateCount();
// A rate as List2 shows it: right-aligned in 11 characters.
std::string fixedTaxRateLine(const std::string& listed);
// "ft" & state & rate, each as two digits.
std::string fixedTaxFileBase(std::int32_t state, std::int32_t rate);

}  // namespace home
