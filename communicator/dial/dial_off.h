// The main window's modem commands: Dial ON prepares the command file that
// the dial pad runs, Dial OFF hangs the line up; PrepareForCommClose sends
// the optional mode-change command before a hang-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/dial_env.h"

namespace comm {

// 0, or 101 after closing the port (a mode-change value is empty or unusable).
std::int32_t PrepareForCommClose(Profile& ini, ModemLink& link, Sleeper& sleeper);

// Dial ON: a blank editor text prepares nothing (""); otherwise `write`
// puts the text into the private temporary command file `tempPath` and that
// path is the file to run. On a failed write the path is "" and `reason`
// holds the writer's text.
struct DialOnResult {
    std::string cmdFilePath;
    std::string reason;
};
DialOnResult PrepareDialOn(std::string_view editorTextCp1252, const std::string& tempPath,
                           const std::function<bool(std::string_view, std::string*)>& write);

// Dial OFF. `makeHeaderOnlyCmdFile` writes `tempPath` with the header line
// only (false: it has reported why). Messages carry `title`.
// Returns the message shown last (0 when none).
int DialOff(Profile& ini, Messages& msg, ModemLink& link, Sleeper& sleeper,
            const std::function<bool()>& makeHeaderOnlyCmdFile, const std::string& tempPath, std::string_view title);

}  // namespace comm
