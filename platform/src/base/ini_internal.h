// Shared between the profile files and the regional settings.
#pragma once

#include <string>

namespace plat::ini_internal {

// Identifies the current contents of a profile file (its native path and
// stamp, or "missing"), so that callers can tell when to read it again.
// Empty when it cannot be told (the answer must then be read afresh).
std::string fileIdentity(const char* file);

}  // namespace plat::ini_internal
