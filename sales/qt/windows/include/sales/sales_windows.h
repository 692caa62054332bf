// Installs the sales windows into kavora's window registry.
#pragma once

#include <string_view>

namespace sales {

// Fills the slots of forms() that the sales windows own.
void installSalesWindows();

// Unticks the sales window's report boxes of a report kind; their Click runs.
void SalesCheckOff(std::string_view kind);

}  // namespace sales
