/*
 * Returns the process to its starting state by running registered callbacks stage by stage around
 * the replacement of the globals and services. Callbacks within a stage run in the order they were
 * registered.
 */
#include "kavora/reset.h"

#include <utility>
#include <vector>

#include "kavora/runtime.h"
#include "kavora/services.h"
#include "plat/ini.h"

namespace kavora {

namespace {

// A function-local list exists as soon as the first registration needs it, even during static
// initialisation.
std::vector<std::pair<ResetStage, void (*)()>>& processResets()
{
    static std::vector<std::pair<ResetStage, void (*)()>> list;
    return list;
}

}  // namespace

bool addProcessReset(ResetStage stage, void (*reset)())
{
    // A callback is listed once; registering it again keeps its first stage.
    for (const auto& r : processResets())
        if (r.second == reset)
            return true;
    processResets().emplace_back(stage, reset);
    return true;
}

void resetProcessState()
{
    auto run = [](ResetStage stage) {
        for (const auto& [s, reset] : processResets())
            if (s == stage)
                reset();
    };
    run(ResetStage::Windows);
    globals() = Globals{};
    resetServices();
    run(ResetStage::State);
    run(ResetStage::Caches);
    plat::ini::clearCache();
}

}  // namespace kavora
