// The lists a send builds: the record list of a 50,000-record pludata.lnk
// (MakeRecFiles) and its delete list after every 10th record was deleted on
// the PC (MakeDeleteRecordFile), against a line-by-line read of the same file
// in the same run. The lists are written the way every file of the system is
// written: a temporary copy synced and renamed into place, its folder synced.
// Those syncs cost more than the whole computation, and the plain read pays
// none of them, so the target is stated against a baseline that reads the
// same file line by line and writes outputs of the same sizes durably (the
// same three files through the same writer). Target: at most 3 times that;
// the ratio to the plain read is printed too.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "kavora/filelist.h"
#include "kavora/runtime.h"
#include "plat/atomic.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "boxes.h"
#include "run_times.h"
#include "transfer/cmdfiles.h"
#include "transfer/convert.h"
#include "msgbox/msgbox.h"

namespace {

constexpr int kRecords = 50000;
std::unique_ptr<plat::testing::ScopedEnv> g_env;
std::unique_ptr<ui::ScriptedMessageBoxes> g_boxes;
std::string g_full, g_edited;  // native paths: the received file and the edited one
std::string g_live;            // native path of DATA/pludata.lnk

std::string pluLine(int code)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", code);
    return std::string(buf) +
           ",01,0,2,0,0,0,0,0,00,0,0,0,0,0,0,0,0,0,0,0,0,0,000120,0,0,01,0,0,0,0,1,0,00,00,00,0000,0000,0000,"
           "0000,0000,00,00,00,00,00,00,00,0,0,0,0,0,0E,00,\"434F46464545202020202020\"\r\n";
}

void setUp()
{
    g_env = std::make_unique<plat::testing::ScopedEnv>();
    g_boxes = std::make_unique<ui::ScriptedMessageBoxes>(ui::ScriptedMessageBoxes::Unscripted::Record);
    kavora::setAllFolders(g_env->winPath());
    kavora::Globals& g = kavora::globals();
    g.MachineName = "RQ-K517V";
    g.CommWorkDir = g.ProgramDir + "TEMP\\";
    g.WorkDir = g.ProgramDir + "DATA\\";
    std::string full, edited;
    for (int i = 1; i <= kRecords; ++i) {
        full += pluLine(i);
        if (i % 10 != 0)
            edited += pluLine(i);
    }
    g_full = g_env->write("full.lnk", full);
    g_edited = g_env->write("edited.lnk", edited);
    g_live = g_env->write("DATA/pludata.lnk", full);
    g_env->write("TEMP/.keep", "");
    kavora::TransferFileItem plu;
    plu.Name = "PLU";
    plu.FileCount = 1;
    plu.Selected = 1;
    plu.HasRecordList = 1;
    kavora::transferLists().TransferFileList = {plu};
}

// Puts a PC data file in place between the timed steps. It is written
// durably here, outside the timing: left unsynced, its megabytes would be
// flushed by the next sync of the timed work, which would then pay for the
// set-up's writes.
void copyOver(const std::string& from)
{
    auto bytes = plat::readFile(plat::toWindows(from));
    auto w = plat::AtomicFileWriter::createNative(g_live);
    if (!bytes || !w || !w->write(*bytes) || !w->commit()) {
        std::printf("cannot put %s in place\n", from.c_str());
        std::exit(1);
    }
}

void BM_LineRead(benchmark::State& state)
{
    for (auto _ : state) {
        std::ifstream in(g_full, std::ios::binary);
        std::string line;
        std::size_t n = 0;
        while (std::getline(in, line))
            ++n;
        benchmark::DoNotOptimize(n);
    }
}

// The plain read plus the durable writes the lists need: the record list
// (the codes), the delete list (every 10th record's code and default body)
// and its descriptor.
std::string g_recBytes, g_delBytes, g_fdsBytes;

void BM_LineReadAndDurableWrites(benchmark::State& state)
{
    const std::string dir = g_env->path() + "/base/";
    std::filesystem::create_directories(dir);
    for (auto _ : state) {
        std::ifstream in(g_full, std::ios::binary);
        std::string line;
        std::size_t n = 0;
        while (std::getline(in, line))
            ++n;
        benchmark::DoNotOptimize(n);
        for (const auto& [name, bytes] :
             {std::pair{"a.rec", &g_recBytes}, std::pair{"a.dat", &g_delBytes}, std::pair{"a.fds", &g_fdsBytes}})
            if (!plat::writeFileAtomic(plat::toWindows(dir + name), *bytes)) {
                state.SkipWithError("baseline write failed");
                return;
            }
    }
}

void BM_RecordAndDeleteList(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        copyOver(g_full);
        state.ResumeTiming();
        transfer::MakeRecFiles();
        state.PauseTiming();
        copyOver(g_edited);
        state.ResumeTiming();
        if (!transfer::MakeDeleteRecordFile("PLU", "PLU")) {
            state.SkipWithError("no delete list");
            return;
        }
    }
}

BENCHMARK(BM_LineRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LineReadAndDurableWrites)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecordAndDeleteList)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    setUp();
    // The baseline writes what the work writes: run it once for the sizes.
    copyOver(g_full);
    transfer::MakeRecFiles();
    copyOver(g_edited);
    (void)transfer::MakeDeleteRecordFile("PLU", "PLU");
    const std::string cw = kavora::globals().CommWorkDir;
    g_recBytes = plat::readFile(cw + "pludata.rec").value_or(std::string());
    g_delBytes = plat::readFile(cw + "fl110101del.dat").value_or(std::string());
    g_fdsBytes = plat::readFile(cw + "fl110101del.fds").value_or(std::string());
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    int status = 0;
    auto del = plat::readFile(kavora::globals().CommWorkDir + "fl110101del.dat");
    std::size_t lines = 0;
    if (del)
        for (char c : *del)
            lines += c == '\n';
    if (lines != kRecords / 10) {
        std::printf("delete list: %zu lines, expected %d\n", lines, kRecords / 10);
        status = 1;
    }
    if (rep.has("BM_LineRead") && rep.has("BM_LineReadAndDurableWrites") && rep.has("BM_RecordAndDeleteList")) {
        const double work = rep.ns["BM_RecordAndDeleteList"], read = rep.ns["BM_LineRead"],
                     base = rep.ns["BM_LineReadAndDurableWrites"];
        std::printf("record list + delete list: %.2f ms (median); line read %.2f ms (ratio %.2fx); line read + the "
                    "same durable writes %.2f ms (median, same run): ratio %.2fx (target<=3x) %s\n",
                    work / 1e6, read / 1e6, work / read, base / 1e6, work / base, kvbench::verdict(work / base <= 3));
    }
    if (kvbench::reportUnexpectedBox(*g_boxes))
        status = 1;
    g_boxes.reset();
    g_env.reset();
    benchmark::Shutdown();
    return kvbench::exitStatus(status);
}
