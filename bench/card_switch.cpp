// The card window switched to another PLU record (the window's
// OpenCardAtRecord on the offscreen "PLU Item" card) against the core's first
// load of one record of the same file. The fixture is written at start: the
// shipped INI set and 50,000 records of the shipped PLU layout.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kavora/app.h"
#include "cards/card_window.h"
#include "kavora/carddata.h"
#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "kavora/windows.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/testing.h"
#include "card_fixture.h"
#include "run_times.h"

namespace {

constexpr int kRecords = 50000;

std::unique_ptr<plat::testing::ScopedEnv> g_env;
std::unique_ptr<ui::ScriptedMessageBoxes> g_boxes;
std::string g_setupError;
std::vector<double> g_switchMs, g_loadMs, g_walkMs;

// Twenty record numbers spread over the file.
std::vector<int> recordNumbers()
{
    std::vector<int> v;
    for (int k = 0; k < 20; ++k)
        v.push_back(1 + k * (kRecords - 1) / 19);
    return v;
}

bool setUp()
{
    using namespace kavora;
    g_env = std::make_unique<plat::testing::ScopedEnv>();
    g_boxes = kvbench::recordBoxes();
    kvbench::startCardEditor(*g_env);

    if (!kvbench::openPluDefinitions("PLU Item")) {
        g_setupError = "the PLU definitions did not load";
        return false;
    }
    const std::string data = g_env->write(
        "DATA/pludata.lnk", kvbench::pluFile(kRecords, [](int n) { return kvbench::spreadCode(n, kRecords); }));
    resetCardData();
    // A card's data file has lain there a while when the user moves between
    // records; a file changed a moment ago is walked again on each first load
    // (its time stamp could hide a change). Wait until it has settled.
    for (int i = 0; i < 100 && !kvbench::settled(data); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    Globals& g = globals();
    installWindows();
    ClearCardHistory();
    PushCardHistory("StartForm");
    g.CurrentCardName = "StartForm";
    SetCurrentCard("PLU Item");
    cardData().CurrentRecordIndex = 1;
    ShowCard(g.CurrentCardName);
    QCoreApplication::processEvents();
    if (appState().CardOpenState == -1 || GetRecordCount() < 1) {
        g_setupError = "the PLU card did not open";
        return false;
    }
    return true;
}

void BM_CardSwitch(benchmark::State& state)
{
    const auto numbers = recordNumbers();
    for (auto _ : state) {
        for (int n : numbers) {
            kavora::CardWindow* w = kvbench::shownCard();
            if (!w) {
                state.SkipWithError("no card window shown");
                return;
            }
            const auto t0 = std::chrono::steady_clock::now();
            w->openCardAtRecord("PLU Item", n);
            QCoreApplication::processEvents();
            g_switchMs.push_back(kvbench::msSince(t0));
            if (kavora::appState().CardOpenState == -1) {
                state.SkipWithError("the switch failed");
                return;
            }
        }
    }
}

// The core's first load of one record, on the definitions the window left.
void BM_CoreFirstLoad(benchmark::State& state)
{
    const auto numbers = recordNumbers();
    for (auto _ : state) {
        for (int n : numbers) {
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = kavora::LoadRecords(0, n, 1);
            g_loadMs.push_back(kvbench::msSince(t0));
            if (!ok) {
                state.SkipWithError("the first load failed");
                return;
            }
        }
    }
}

// The same after a write of this process (to another file): the first load
// cannot rely on its kept code list and walks the whole file again.
void BM_CoreFirstLoadWalking(benchmark::State& state)
{
    const auto numbers = recordNumbers();
    const std::string other = kavora::globals().ProgramDir + "TEMP\\other.tmp";
    for (auto _ : state) {
        for (int n : numbers) {
            if (!plat::writeFileAtomic(other, "x")) {
                state.SkipWithError("the other file could not be written");
                return;
            }
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = kavora::LoadRecords(0, n, 1);
            g_walkMs.push_back(kvbench::msSince(t0));
            if (!ok) {
                state.SkipWithError("the first load failed");
                return;
            }
        }
    }
}

BENCHMARK(BM_CardSwitch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CoreFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CoreFirstLoadWalking)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "card_switch: %s\n", g_setupError.c_str());
        return 1;
    }
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);

    int status = 0;
    if (g_switchMs.empty() || g_loadMs.empty()) {
        std::printf("card switch: no timings\n");
        status = 1;
    } else {
        const double sw = kvbench::median(g_switchMs), load = kvbench::median(g_loadMs);
        const double worst = *std::max_element(g_switchMs.begin(), g_switchMs.end());
        std::printf("card switch (%zu): median %.3f ms, max %.3f ms; core first load median %.3f ms; "
                    "ratio %.2fx (target<=2x) %s\n",
                    g_switchMs.size(), sw, worst, load, load > 0 ? sw / load : 0.0, kvbench::verdict(sw <= 2 * load));
        if (!g_walkMs.empty()) {
            const double walk = kvbench::median(g_walkMs);
            std::printf("core first load walking the whole file (after a write elsewhere) median %.3f ms; "
                        "switch/walking load %.2fx\n",
                        walk, walk > 0 ? sw / walk : 0.0);
        }
    }
    if (kvbench::reportUnexpectedBox(*g_boxes))
        status = 1;
    kavora::clearForms();
    g_boxes.reset();
    g_env.reset();
    benchmark::Shutdown();
    return kvbench::exitStatus(status);
}
