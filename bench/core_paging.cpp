// Paged PLU files: the first open (first page plus the whole code list)
// against a plain read of the same file, page changes, and the memory the
// code list and the record window take. The fixture is written at start:
// 50,000 records of the shipped PLU layout, codes ascending.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kavora/carddata.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plat/ini.h"
#include "plat/testing.h"
#include "plu_fixture.h"
#include "run_times.h"

namespace {

// Writes a PLU file into a scoped environment, measures what one load costs in memory, then times
// sequential reads, first opens and page changes through Google Benchmark. The loads share the one
// card data object, so the definitions loaded in setUp must be there before any of them, and the
// memory reading has to come before the benchmarks fill it. Timings reach the summary in main by
// two ways: the reporter's per-benchmark times and the list of single page changes.
constexpr int kRecords = 50000;
constexpr int kPage = 100;

std::unique_ptr<plat::testing::ScopedEnv> g_env;
std::unique_ptr<ui::ScriptedMessageBoxes> g_boxes;
std::string g_dataFile;  // native path of pludata.lnk
std::string g_setupError;

// Boxes are recorded before the definitions load, so that a message shown during the load is kept
// and answered instead of waiting for a user.
bool setUp()
{
    g_env = std::make_unique<plat::testing::ScopedEnv>();
    kvbench::copyShippedFiles(*g_env, {"Ctrldata1.ini", "kavora.ini", "Mes_Text.ini"});
    kavora::setAllFolders(g_env->winPath());
    plat::ini::clearCache();
    g_boxes = kvbench::recordBoxes();
    if (!kvbench::openPluDefinitions("PLU List") || kavora::cardData().FieldCount <= 0) {
        g_setupError = "the PLU definitions did not load";
        return false;
    }
    g_dataFile =
        g_env->write("pludata.lnk", kvbench::pluFile(kRecords, [](int n) { return kvbench::spreadCode(n, kRecords); }));
    return true;
}

// Resident and peak set of the process in bytes.
std::pair<long, long> memoryNow()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    long rss = 0, hwm = 0;
    while (std::getline(in, line)) {
        // The prefix is six characters long; stol skips the blanks after it and stops at the unit.
        // The kernel gives kB, so a value of 2048 becomes 2097152 bytes. A line that is not found
        // leaves its figure at 0.
        if (line.rfind("VmRSS:", 0) == 0)
            rss = std::stol(line.substr(6)) * 1024;
        else if (line.rfind("VmHWM:", 0) == 0)
            hwm = std::stol(line.substr(6)) * 1024;
    }
    return {rss, hwm};
}

bool firstOpen()
{
    // The record count is checked too: a load that filled the first page but did not count all
    // 50,000 records is no first open.
    return kavora::LoadRecords(kavora::cardData(), 0, 1, kPage) && kavora::cardData().PluRecordCount == kRecords;
}

// Lines of the file read in 64 KB blocks.
long sequentialRead()
{
    const int fd = ::open(g_dataFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    static char block[65536];
    long lines = 0;
    // Last byte of the previous block, for a line end split between two blocks: with '\r' as byte
    // 65536 and '\n' first in the next block, at[-1] would lie before the buffer.
    char prev = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n <= 0)
            break;
        for (const char* at = block;
             (at = static_cast<const char*>(std::memchr(at, '\n', std::size_t(block + n - at)))); ++at)
            if ((at == block ? prev : at[-1]) == '\r')
                ++lines;
        prev = block[n - 1];
    }
    ::close(fd);
    return lines;
}

void BM_SequentialRead(benchmark::State& state)
{
    for (auto _ : state)
        if (sequentialRead() != kRecords)
            state.SkipWithError("sequential read miscounted");
}

void BM_FirstOpen(benchmark::State& state)
{
    for (auto _ : state)
        if (!firstOpen())
            state.SkipWithError("first open failed");
}

std::vector<double> g_changeMs;

// 50 pages forward, then 50 random pages; every change timed alone.
void BM_PageChange(benchmark::State& state)
{
    using namespace kavora;
    // Done outside the timed loop, so that no page change pays for the first open.
    if (!firstOpen()) {
        state.SkipWithError("first open failed");
        return;
    }
    // The fixed seed gives the same random pages in each run, so that runs compare. With 500 pages
    // the remainder is 0 to 499, and a page may come up twice.
    std::mt19937 rng(11);
    const int pages = kRecords / kPage;
    std::vector<int> order;
    for (int p = 1; p <= 50; ++p)
        order.push_back(p);
    for (int k = 0; k < 50; ++k)
        order.push_back(int(rng() % unsigned(pages)));
    for (auto _ : state) {
        for (int p : order) {
            const auto t0 = std::chrono::steady_clock::now();
            CardData& c = cardData();
            c.PluPageNo = p;
            // Must run before the load, which takes its first record from PluPageFirst.
            GotoPluPage(cardData());
            const bool ok = LoadRecords(cardData(), 1, c.PluPageFirst, kPage);
            const auto t1 = std::chrono::steady_clock::now();
            if (!ok || c.PluRecordNo != c.PluPageFirst) {
                state.SkipWithError("page change failed");
                return;
            }
            g_changeMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    state.counters["changes"] = double(g_changeMs.size());
}

BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstOpen)->Unit(benchmark::kMillisecond);
// One iteration keeps the list at the 100 changes that the summary line describes.
BENCHMARK(BM_PageChange)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "core_paging: %s\n", g_setupError.c_str());
        return 1;
    }

    // Memory first, while the tables are still unallocated; the peak is
    // restarted so that writing the fixture does not count.
    {
        // Writing 5 sets the kernel's peak back to the current resident size. The inner block
        // closes the stream, which flushes the write before memoryNow reads the peak.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const auto before = memoryNow();
    const bool opened = kavora::LoadRecords(kavora::cardData(), 0, 1, kavora::kMaxWindowRows);
    const auto after = memoryNow();
    const double rssMb = double(after.first - before.first) / (1024.0 * 1024.0);
    // The peak is measured from the resident size before the load, and a negative difference
    // counts as 0.
    const double peakMb = double(std::max(0L, after.second - before.first)) / (1024.0 * 1024.0);

    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);

    int status = 0;
    if (!opened || kavora::cardData().PluRecordCount != kRecords) {
        std::printf("memory: the 300-row load failed\n");
        status = 1;
    } else {
        std::printf("memory growth for %d codes + %d rows: %.1f MB resident, %.1f MB peak (target<20MB) %s\n", kRecords,
                    kavora::kMaxWindowRows, rssMb, peakMb, kvbench::verdict(peakMb < 20));
    }
    // A benchmark filter on the command line can leave either one out; the ratio needs both.
    if (rep.has("BM_SequentialRead") && rep.has("BM_FirstOpen")) {
        const double ratio = rep.ns["BM_FirstOpen"] / rep.ns["BM_SequentialRead"];
        std::printf("first open: %.2f ms, sequential read %.2f ms, ratio %.2fx (target<=3x) %s\n",
                    rep.ns["BM_FirstOpen"] / 1e6, rep.ns["BM_SequentialRead"] / 1e6, ratio,
                    kvbench::verdict(ratio <= 3));
    }
    if (!g_changeMs.empty()) {
        std::vector<double> v = g_changeMs;
        std::sort(v.begin(), v.end());
        // With 100 values this is index 50, the upper of the two middle ones. The target is judged
        // on the slowest change, not on the median.
        const double median = v[v.size() / 2], worst = v.back();
        std::printf("page change (%zu: 50 forward + 50 random): median %.3f ms, max %.3f ms (target<20ms each) %s\n",
                    v.size(), median, worst, kvbench::verdict(worst < 20));
    }
    if (kvbench::reportUnexpectedBox(*g_boxes))
        status = 1;
    // Released here, boxes first, instead of at static destruction after main has returned.
    g_boxes.reset();
    g_env.reset();
    benchmark::Shutdown();
    return kvbench::exitStatus(status);
}
