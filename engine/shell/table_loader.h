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

namespace provisional {
// Only opens the five table files, in step order (10, 11, 12, 14, 15); the
// first that cannot be opened gives (step, 60).
TableLoadOutcome LoadConversionTables(std::string_view folder);
}  // namespace provisional

// The loader the engine uses: the conversion engine's when it is built in,
// else the provisional one.
TableLoader defaultTableLoader();

}  // namespace engine
