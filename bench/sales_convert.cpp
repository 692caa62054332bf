// Sales conversion: a generated RQ-K716U PLU sales file of 50,000 lines goes
// through the CSV conversion and the cut of both PLU reports with ranges;
// the baseline reads the same file once and writes it twice with the same
// line reader and writer. The output is checked once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/testing.h"
#include "boxes.h"
#include "run_times.h"
#include "sales/convert.h"
#include "sales/lines.h"

namespace {

constexpr int kLines = 50000;

std::unique_ptr<plat::testing::ScopedEnv> g_env;
std::unique_ptr<ui::ScriptedMessageBoxes> g_boxes;
std::string g_folder;  // the report folder (Windows form, final "\")

sales::SalesChoice choice()
{
    sales::SalesChoice c;
    c.x1Plu.selectRange();
    c.x1Plu.from = "1";
    c.x1Plu.to = "5000";
    c.x2Plu.selectRange();
    c.x2Plu.from = "2500";
    c.x2Plu.to = "9999";
    return c;
}

bool setUp()
{
    g_env = std::make_unique<plat::testing::ScopedEnv>();
    std::string root = g_env->winPath();
    if (root.back() != '\\')
        root += '\\';
    kavora::setAllFolders(root);
    kavora::globals().CommWorkDir = root + "TEMP\\";
    kavora::globals().MachineName = "RQ-K716U";
    plat::ini::clearCache();
    g_boxes = kvbench::recordBoxes();
    std::string bytes;
    char line[160];
    for (int n = 0; n < kLines; ++n) {
        int code = 1 + n * 9999 / kLines;
        std::snprintf(line, sizeof line, "%04d,%02d,00,00,00,\"50524F445543542020202020\",+%09d,+%05d,+%09d,+%05d\r\n",
                      code, n % 99 + 1, n * 3 % 1000000, n % 100, n * 7 % 1000000, n % 50);
        bytes += line;
    }
    g_env->write("TEMP/Plu.dat", bytes);
    g_env->write("REPORT/.keep", "");
    g_folder = root + "REPORT\\";
    return true;
}

void BM_ReadOnceWriteTwice(benchmark::State& state)
{
    for (auto _ : state) {
        auto lines = sales::readLines(kavora::globals().CommWorkDir + "Plu.dat");
        if (!lines || !sales::writeLines(g_folder + "copy1.csv", *lines) ||
            !sales::writeLines(g_folder + "copy2.csv", *lines)) {
            state.SkipWithError("copy failed");
            return;
        }
    }
}

void BM_ConvertAndCut(benchmark::State& state)
{
    for (auto _ : state) {
        sales::SalesChoice c = choice();
        sales::SalesConversion conv(c);
        conv.ConvertDatToCsv("XPlu", "Plu", g_folder, kavora::GetSalesMTcutFld("XPlu"));
        conv.CreateX1X2File("Plu", g_folder, 4);
    }
}

BENCHMARK(BM_ReadOnceWriteTwice)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ConvertAndCut)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!setUp())
        return 1;
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    int status = 0;
    // The output once: every line in its range, the X1 fields reordered.
    auto x1 = sales::readLines(g_folder + "PluX1.csv");
    auto x2 = sales::readLines(g_folder + "PluX2.csv");
    std::size_t want1 = 0, want2 = 0;
    for (int n = 0; n < kLines; ++n) {
        int code = 1 + n * 9999 / kLines;
        want1 += code <= 5000;
        want2 += code >= 2500;
    }
    if (!x1 || !x2 || x1->size() != want1 || x2->size() != want2 ||
        x1->front() != "0001,01,PRODUCT     ,+00000,+000000000") {
        if (x1 && !x1->empty())
            std::printf("first X1 line: %s\n", x1->front().c_str());
        std::printf("output: PluX1/PluX2 not as expected\n");
        status = 1;
    }
    if (kvbench::reportUnexpectedBox(*g_boxes))
        status = 1;
    if (rep.has("BM_ReadOnceWriteTwice") && rep.has("BM_ConvertAndCut")) {
        const double ratio = rep.ns["BM_ConvertAndCut"] / rep.ns["BM_ReadOnceWriteTwice"];
        std::printf("convert + cut: %.2f ms, read once + write twice %.2f ms, ratio %.2fx (target<=4x) %s\n",
                    rep.ns["BM_ConvertAndCut"] / 1e6, rep.ns["BM_ReadOnceWriteTwice"] / 1e6, ratio,
                    kvbench::verdict(ratio <= 4));
    }
    g_boxes.reset();
    g_env.reset();
    return kvbench::exitStatus(status);
}
