// Platform settings (drive map, Windows folder, runtime folder, raw sections).
// Loaded once from $KAVORA_PLATFORM_INI, else
// $XDG_CONFIG_HOME/kavora/platform.ini (~/.config/kavora/platform.ini);
// built-in defaults when the file is missing.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "plat/error.h"

namespace plat {

struct Settings {
    std::map<char, std::string> drives;  // upper-case letter -> native root; default {'C', "/"}
    std::string windowsFolder;           // native; [Windows] Folder=, default <config>/kavora/windows
    std::string runtimeFolder;           // [Runtime] Folder= (empty = default rule of userRuntimeDir)
    std::string sourceFile;              // the file read ("" when defaults only)
    std::string filePath;                // the file the rule names, read or not

    // Raw access to any section ([Serial], [ModemLines], ...); names case-insensitive,
    // values trimmed. `def` when the key is missing.
    std::string value(std::string_view section, std::string_view key, std::string_view def = {}) const;

    // section (upper-cased) -> key (upper-cased) -> value
    std::map<std::string, std::map<std::string, std::string>> raw;
};

const Settings& settings();  // loads on first use
void reloadSettings();       // tests: re-read after changing the environment

// Per-user runtime folder (native): [Runtime] Folder, else $XDG_RUNTIME_DIR/kavora,
// else <tmp>/kavora-<uid>. Created 0700 and checked with lstat (a folder, not a
// symlink, owned by us, mode 0700), otherwise an error. When <tmp>/kavora-<uid>
// is not such a folder, <home>/.cache/kavora/runtime, checked the same way
// (said once on stderr).
Result<std::string> userRuntimeDir();

}  // namespace plat
