// A cell access (robust shared mutex, one view per object) against an
// uncontended in-process mutex lock, 4-byte read and unlock. Target: a cell
// access within 10 x the baseline while the timer stand-in ticks.
#include <benchmark/benchmark.h>

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "link/cells.h"
#include "plat/path.h"
#include "plat/process.h"
#include "plat/testing.h"
#include "run_times.h"

using namespace kv::link;

namespace {

// Times TimerRunning(2) on shared cells and, in the same run, a plain pthread mutex locked around
// one int read. World holds the setup: it opens the cells, starts the timer process if
// KV_INSTALL_DIR is set, and undoes both when destroyed. The first call of world() builds it, so
// that cost falls before the timed loop. main then divides the two medians kept by TimesReporter
// and turns the verdict into the exit status.
struct World {
    plat::testing::ScopedEnv env;
    SharedObjects cells;
    plat::Process timer;
    World()
    {
        ::setenv("KAVORA_IPC_NAMESPACE", "bench-link-cells", 1);
        cells.open(SharedObjects::Mode::CreateOrOpen, -1, -11);
        cells.initialise(0);
        ::setenv("MELTRNTM_TICK_MS", "1", 1);  // as busy as the stand-in gets
        if (const char* dir = std::getenv("KV_INSTALL_DIR")) {
            auto r = plat::startProcess("\"" + plat::toWindows(std::string(dir) + "/Communicator/MeltrnTm") + "\"",
                                        plat::Show::Hide);
            timer = std::move(r.process);
            // Waits at most 100 x 20 ms = 2 s for the process to show a window in cell 2, then
            // goes on either way; the timer_running counter tells which case was measured.
            for (int i = 0; i < 100 && cells.GetManageWnd(2) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        cells.StartTimer(2, 1 << 30);  // keeps the stand-in counting
    }
    ~World()
    {
        // Terminated first, because the wait below has no time limit.
        if (timer.pid())
            timer.terminate(0);
        timer.wait(plat::kInfinite);
        cells.close();
    }
};

World& world()
{
    static World w;
    return w;
}

void BM_TimerRunningCell(benchmark::State& state)
{
    World& w = world();
    state.counters["timer_running"] = w.cells.GetManageWnd(2) != 0 ? 1 : 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.cells.TimerRunning(2));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimerRunningCell)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_InProcessMutexBaseline(benchmark::State& state)
{
    static pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
    // volatile keeps a real load in every iteration, so the compiler can't reuse an earlier value.
    static volatile std::int32_t cell = 0;
    for (auto _ : state) {
        pthread_mutex_lock(&m);
        std::int32_t v = cell;
        pthread_mutex_unlock(&m);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InProcessMutexBaseline)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    int status = 0;
    if (!rep.has("BM_TimerRunningCell") || !rep.has("BM_InProcessMutexBaseline")) {
        std::printf("link cells: no timings\n");
        status = 1;
    } else {
        const double cell = rep.ns["BM_TimerRunningCell"], base = rep.ns["BM_InProcessMutexBaseline"];
        // A zero baseline gives ratio 0, which would pass <=10, so the verdict tests base > 0 as
        // well.
        const double ratio = base > 0 ? cell / base : 0.0;
        std::printf("cell access %.1f ns (median), in-process mutex baseline %.1f ns (median, same run), "
                    "ratio %.2fx (target<=10x) %s\n",
                    cell, base, ratio, kvbench::verdict(base > 0 && ratio <= 10));
    }
    benchmark::Shutdown();
    return kvbench::exitStatus(status);
}
