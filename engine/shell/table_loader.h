// How the engine loads its conversion tables: folder -> {step, result}.
#pragma once

#include <functional>
#include <string_view>

namespace engine {

struct TableLoadOutcome {
    int step = 0;    // 10..15 the failing step, 0 when all loaded
    int result = 0;  // its result, 0 when all loaded
};

using TableLoader = std::function<TableLoadOutcome(std::string_view folder)>;

// The loader the engine uses: the conversion engine's.
TableLoader defaultTableLoader();

}  // namespace engine
