#include "table_loader.h"

#include <string>

#include "plat/fs.h"
#include "plat/path.h"
#include "results/results.h"

#ifdef KV_ENGINE_CONV_TABLES
#include "conv/convtables.h"
#endif

namespace engine {

namespace provisional {

TableLoadOutcome LoadConversionTables(std::string_view folder)
{
    static const struct {
        const char* name;
        int step;
    } files[] = {{"charcnv1.dat", 10}, {"charcnv2.dat", 11}, {"charcnv3.dat", 12}, {"cnvfiltb.dat", 14},
                 {"cnvramtb.dat", 15}};
    for (const auto& f : files) {
        auto path = plat::joinContained(folder, f.name);
        if (!path || !plat::readFile(*path))
            return {f.step, kTableOpen};
    }
    return {0, 0};
}

}  // namespace provisional

TableLoader defaultTableLoader()
{
#ifdef KV_ENGINE_CONV_TABLES
    return [](std::string_view folder) {
        auto r = ::engine::LoadConversionTables(folder);
        return TableLoadOutcome{r.step, r.result};
    };
#else
    return provisional::LoadConversionTables;
#endif
}

}  // namespace engine
