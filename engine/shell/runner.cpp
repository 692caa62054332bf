/*
 * Runs command files over the shared cells, opening the shared objects at the first run and
 * keeping the transfer for later ones.
 */
#include "runner.h"

#include "conv/conversion.h"
#include "link/cells.h"
#include "plat/path.h"
#include "exchange/cells_if.h"
#include "exchange/commandrun.h"

namespace engine {

struct LinkCommandRunner::State {
    // Members are destroyed in reverse order: the transfer goes before the cells it was given, and
    // the cells before the objects.
    kv::link::SharedObjects objects;
    std::unique_ptr<SharedCells> cells;
    std::unique_ptr<Transfer> transfer;
};

LinkCommandRunner::LinkCommandRunner() : s_(std::make_unique<State>())
{
    // MELTRIN.INI lies in the folder the engine was started in.
    ConversionEngine::instance().setStartFolder(plat::currentDirectory());
}

LinkCommandRunner::~LinkCommandRunner() = default;

int LinkCommandRunner::run(std::string_view path)
{
    if (!s_->transfer) {
        // A failed open leaves transfer null, so the next run tries again.
        if (s_->objects.open(kv::link::SharedObjects::Mode::OpenOnly, -1, -11) != 0)
            return kv::link::kEngineUnreachable;
        s_->cells = std::make_unique<SharedCells>(s_->objects);
        s_->transfer = std::make_unique<Transfer>(*s_->cells, ConversionEngine::instance());
    }
    return s_->transfer->RunCommandFile(path);
}

}  // namespace engine
