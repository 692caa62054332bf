// The transfer log: a counter line and one entry per executed command line.
#pragma once

#include <ctime>
#include <string_view>

namespace engine {

constexpr int kMaxLogEntries = 1000;

// Returns `result`, or 6 / 49 when the log itself fails. `when` is the local
// time of the entry (now when null).
int WriteLogEntry(std::string_view logPath, int result, std::string_view terminalId, std::string_view commandField,
                  const std::tm* when = nullptr);

}  // namespace engine
