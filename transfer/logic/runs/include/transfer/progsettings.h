// The communication program's file, as Meltsys.ini [MELTRIN] dirname and
// exename keep it.
#pragma once

#include <string>
#include <string_view>

namespace transfer {

struct SplitResult {
    std::string folder;  // up to and including the last "\"; empty without one
    std::string name;
};
SplitResult SplitPath(std::string_view path);
// folder & exename for the settings box; empty when exename is missing.
std::string LoadProgramPath();
void SaveProgramPath(std::string_view path);

}  // namespace transfer
