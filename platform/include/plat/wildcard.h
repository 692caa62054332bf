// Windows wildcard matching and folder listing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plat/error.h"

namespace plat {

// Windows rules, case-insensitive ("*.*" matches names without a dot, a
// trailing "." in the pattern matches names without an extension).
bool wildcardMatch(std::string_view pattern, std::string_view name);

// Names only, in ordinal order of the upper-cased names. `pattern` is a Windows
// path whose last component may hold * and ?.
Result<std::vector<std::string>> findFiles(std::string_view pattern, bool includeFolders = false);

struct DeleteFilesResult {
    std::uint32_t matched = 0, deleted = 0;
    Code firstError = 0;
};
// Regular files only; goes on past failures.
DeleteFilesResult deleteFiles(std::string_view pattern);

}  // namespace plat
