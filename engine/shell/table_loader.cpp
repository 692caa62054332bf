/*
 * Adapts LoadConversionTables to the TableLoader signature, handing on its step and result
 * unchanged.
 */
#include "table_loader.h"

#include "conv/convtables.h"

namespace engine {

TableLoader defaultTableLoader()
{
    return [](std::string_view folder) {
        auto r = ::engine::LoadConversionTables(folder);
        return TableLoadOutcome{r.step, r.result};
    };
}

}  // namespace engine
