// The stored-set tree: a report root of 3 years x 365 days x 2 sets,
// MakeDateTree over it (one root listing, one listing per day) against a
// plain recursive listing of the same folders. Target: at most 5 times.
// The tree is built as the window builds it, recovery of stored sets included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "kv/vb.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "plat/wildcard.h"
#include "run_times.h"
#include "sales/views.h"

namespace {

std::unique_ptr<plat::testing::ScopedEnv> g_env;
std::size_t g_times = 0;

std::vector<std::string> list(const std::string& pattern)
{
    auto names = plat::findFiles(pattern, true);
    return names ? *names : std::vector<std::string>{};
}

bool setUp()
{
    g_env = std::make_unique<plat::testing::ScopedEnv>();
    const std::string root = g_env->path() + "/Sales-Report";
    int days = 0;
    for (int year : {2021, 2022, 2023})
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31 && days < 365 * (year - 2020); ++d) {
                if ((m == 2 && d > 28) || ((m == 4 || m == 6 || m == 9 || m == 11) && d > 30))
                    continue;
                char day[32];
                std::snprintf(day, sizeof day, "%02d_%02d_%04d", m, d, year);
                for (const char* t : {"09_00", "18_30"})
                    std::filesystem::create_directories(root + "/" + day + "/" + t);
                ++days;
            }
    return static_cast<bool>(plat::setCurrentDirectory(plat::toWindows(root)));
}

void BM_PlainListing(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t n = 0;
        for (const std::string& day : list("*"))
            n += list(day + "\\*").size();
        benchmark::DoNotOptimize(n);
    }
}

void BM_MakeDateTree(benchmark::State& state)
{
    for (auto _ : state) {
        // As the window builds it: a day with leftovers of a save would be recovered.
        auto nodes = sales::MakeDateTree(
            list, "root", [](int m) { return vb::monthAbbrev(m); }, {}, sales::recoverStoredDay);
        g_times = 0;
        for (const auto& n : nodes)
            g_times += n.level == 4;
    }
}

BENCHMARK(BM_PlainListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeDateTree)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!setUp())
        return 1;
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    int status = 0;
    if (g_times != 3 * 365 * 2) {
        std::printf("tree: %zu time nodes, expected %d\n", g_times, 3 * 365 * 2);
        status = 1;
    }
    if (rep.has("BM_PlainListing") && rep.has("BM_MakeDateTree")) {
        const double ratio = rep.ns["BM_MakeDateTree"] / rep.ns["BM_PlainListing"];
        std::printf("MakeDateTree %.2f ms, plain listing %.2f ms, ratio %.2fx (target<=5x) %s\n",
                    rep.ns["BM_MakeDateTree"] / 1e6, rep.ns["BM_PlainListing"] / 1e6, ratio,
                    kvbench::verdict(ratio <= 5));
    }
    g_env.reset();
    return kvbench::exitStatus(status);
}
