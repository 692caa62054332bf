// The layout pass over one card's display items (loaded by LoadDispDefs):
// grid definitions, caption sides, duplicate names, kinds, spin boxes, the
// key item of Create/Delete, and the layout's extent with fixed metrics.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace defcheck {

// (key, problem) pairs for the card whose definitions are loaded.
std::vector<std::pair<std::string, std::string>> cardLayoutProblems(const std::string& card);

}  // namespace defcheck
