// The main window's modem commands: Dial ON prepares the command file that
// the dial pad runs, Dial OFF hangs the line up; PrepareForCommClose sends
// the optional mode-change command before a hang-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dial/dial_env.h"
#include "plat/error.h"

namespace comm {

// 0, or 101 after closing the port (a mode-change value is empty or unusable).
std::int32_t PrepareForCommClose(Profile& ini, ModemLink& link, Sleeper& sleeper);

// Dial ON: a blank editor text prepares nothing (""); otherwise the text is
// written to `tempPath` (Windows form) and that path is the file to run.
// `error` is the file layer's code when the write failed (path then "").
struct DialOnResult {
    std::string cmdFilePath;
    plat::Code error = 0;
};
DialOnResult PrepareDialOn(std::string_view editorTextCp1252, const std::string& tempPath);

// Dial OFF. `makeHeaderOnlyCmdFile` writes `tempPath` with the header line
// only (false: it has reported why). Messages carry `title`.
// Returns the message shown last (0 when none).
int DialOff(Profile& ini, Messages& msg, ModemLink& link, Sleeper& sleeper,
            const std::function<bool()>& makeHeaderOnlyCmdFile, const std::string& tempPath,
            std::string_view title);

}  // namespace comm
