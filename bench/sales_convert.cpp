// Sales conversion: a generated RQ-K716U PLU sales file of 50,000 lines goes
// through the CSV conversion and the cut of both PLU reports with ranges;
// the baseline reads the same file once and writes it twice with the same
// line reader and writer. Then the whole upload of the largest set (the 11
// files of an RQ-K716U upload, 9,999 PLUs) goes through SaveUploadedSales
// into its 10 reports, against reading the 11 files once and writing every
// file the conversion leaves once, durably. The output is checked once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "boxes.h"
#include "run_times.h"
#include "sales/convert.h"
#include "sales/lines.h"

namespace {

// Measures two sales conversions, each against plain file reading and writing of the same data,
// and checks what they produced. setUp writes the 50,000-line file into TEMP; setUpWholeSet
// gathers a full upload in memory, and collectMade converts it once to learn which files result.
// That trial has to come before the benchmarks, since the whole-set baseline writes exactly the
// files it recorded. The two inputs share the global CommWorkDir, which UploadFolder switches for
// a scope and puts back. After the runs main checks the reports, then compares the medians.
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

// Both the report folder and the work folder are built by plain concatenation, so root has to end
// in a backslash. The message boxes are recorded from here on, and main fails the run if an
// unexpected one appeared.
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
        // Spreads the codes evenly in rising order, about five lines to a code: n = 0 gives 1, n =
        // 5 still gives 1, n = 6 gives 2, and n = 49,999 gives 9999. The largest product,
        // 499,940,001, still fits in an int.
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

// Choice and conversion are built anew in each iteration, so no pass starts from state left by the
// one before. The results aren't checked here: main reads the two report files after the runs.
void BM_ConvertAndCut(benchmark::State& state)
{
    for (auto _ : state) {
        sales::SalesChoice c = choice();
        sales::SalesConversion conv(c);
        conv.ConvertDatToCsv("XPlu", "Plu", g_folder, kavora::GetSalesMTcutFld("XPlu"));
        conv.CreateX1X2File("Plu", g_folder, 4);
    }
}

// The whole upload: its files by name, as the engine leaves them.
constexpr int kSetPlus = 9999;
// Filled once by setUpWholeSet and then only read; putUpload writes it out again before each
// conversion.
std::map<std::string, std::string> g_upload;
std::map<std::string, std::string> g_made;  // every file a conversion leaves, by Windows path
std::string g_setFolder;                    // the report set's folder (Windows form, final "\")
std::vector<std::string> g_uploadPaths;

// The whole set is received into a folder of its own, apart from the 50,000-line file.
class UploadFolder {
public:
    // was_ is initialised before the body overwrites CommWorkDir, so it holds the folder to return
    // to.
    UploadFolder() : was_(kavora::globals().CommWorkDir)
    {
        kavora::globals().CommWorkDir = kavora::globals().ProgramDir + "UPLOAD\\";
    }
    // Without this the TEMP benchmarks would look for the 50,000-line Plu.dat in UPLOAD, because
    // collectMade runs before them.
    ~UploadFolder() { kavora::globals().CommWorkDir = was_; }
    // A copy would restore the folder a second time, at the end of its own life.
    UploadFolder(const UploadFolder&) = delete;
    UploadFolder& operator=(const UploadFolder&) = delete;

private:
    std::string was_;
};

// Puts the disk back to the state before a conversion. Rewriting the upload undoes changes to
// those files, but CsrSal.001 and the report tree aren't part of it and have to be deleted. The
// error_code overloads keep the first call, when neither exists yet, from throwing.
void putUpload()
{
    for (const auto& [name, bytes] : g_upload)
        g_env->write("UPLOAD/" + name, bytes);
    std::error_code ec;
    std::filesystem::remove(g_env->path() + "/UPLOAD/CsrSal.001", ec);
    std::filesystem::remove_all(g_env->path() + "/DATA/Sales-Report", ec);
    plat::clearPathCache();
}

// Prepares the full upload in g_upload without writing it to UPLOAD. WorkDir has to be set before
// deriveFolderPaths, and the fixture files come from the folder KV_SALES_FIXTURE names.
bool setUpWholeSet()
{
    auto& g = kavora::globals();
    g.WorkDir = g.ProgramDir + "DATA\\";
    kavora::deriveFolderPaths();
    g_env->write("DATA/.keep", "");
    kavora::LoadXchgCodeTable();
    const std::string dir = std::string(KV_SALES_FIXTURE) + "/";
    for (const char* n : {"Clerk.DAT", "CsrSal.002", "CsrSal.DAT", "DailyN.DAT", "Dept.DAT", "FuncText.DAT",
                          "Hourly.DAT", "Trans.DAT", "mtimtbl.DAT"}) {
        std::string name = n;
        // Only the ending changes: Clerk.DAT becomes Clerk.dat, while CsrSal.002 keeps its name.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".DAT")
            name = name.substr(0, name.size() - 4) + ".dat";
        g_upload[name] = plat::testing::readAll(dir + n);
    }
    std::string plu;
    char line[160];
    for (int n = 1; n <= kSetPlus; ++n) {
        // Here each code from 0001 to 9999 occurs exactly once, unlike the file in TEMP.
        std::snprintf(line, sizeof line, "%04d,%02d,00,00,00,\"50524F445543542020202020\",+%09d,+%05d,+%09d,+%05d\r\n",
                      n, n % 99 + 1, n * 3 % 1000000, n % 100, n * 7 % 1000000, n % 50);
        plu += line;
    }
    g_upload["Plu.dat"] = plu;
    for (const auto& [name, bytes] : g_upload)
        g_uploadPaths.push_back(kavora::globals().ProgramDir + "UPLOAD\\" + name);
    auto& list = kavora::transferLists().SalesFileList;
    list.clear();
    for (int i = 0; i < 6; ++i) {
        kavora::TransferFileItem item;
        item.Name = kavora::GetSalesFileName(i);
        item.FileCount = kavora::GetFileKind(item.Name);
        // An index without a sales file name stays in the list, but unselected.
        item.Selected = item.Name.empty() ? 0 : 1;
        list.push_back(item);
    }
    list.emplace_back();
    return true;
}

// Five X1 choices (Trans, Clerk, Hourly, Dept, Plu) and five X2 choices (Trans, Clerk, DailyN,
// Dept, Plu) make the 10 reports main expects.
sales::SalesChoice everything()
{
    sales::SalesChoice c;
    c.x1Trans = c.x1Clerk = c.x1Hourly = c.x2Trans = c.x2Clerk = c.x2DailyN = 1;
    c.x1Dept.selectAll();
    c.x2Dept.selectAll();
    c.x1Plu.selectAll();
    c.x2Plu.selectAll();
    return c;
}

bool saveWholeSet()
{
    sales::SalesChoice c = everything();
    sales::SalesConversion conv(c);
    return conv.SaveUploadedSales();
}

// What the conversion leaves: the report files and what it made beside the upload.
bool collectMade()
{
    UploadFolder upload;
    g_made.clear();
    putUpload();
    if (!saveWholeSet())
        return false;
    for (const char* sub : {"DATA", "UPLOAD"})
        for (auto& e : std::filesystem::recursive_directory_iterator(g_env->path() + "/" + sub)) {
            if (!e.is_regular_file())
                continue;
            const std::string name = e.path().filename().string();
            // The name alone isn't enough: an uploaded file whose bytes the conversion changed
            // counts as made, so the baseline writes it too.
            if (name == ".keep" || (std::string(sub) == "UPLOAD" && g_upload.count(name) &&
                                    g_upload[name] == plat::testing::readAll(e.path().string())))
                continue;  // an uploaded file left as it was
            g_made[plat::toWindows(e.path().string())] = plat::testing::readAll(e.path().string());
            // The folder of the first file met under DATA is taken as the report folder; main
            // counts only .csv files whose path starts with it.
            if (std::string(sub) == "DATA" && g_setFolder.empty())
                g_setFolder = plat::toWindows(e.path().parent_path().string()) + "\\";
        }
    return !g_made.empty();
}

// Writes over the files collectMade left, so their folders must still exist. It is therefore
// registered ahead of the SaveUploadedSales benchmark, whose putUpload removes the report tree.
void BM_WholeSetReadOnceWriteOnce(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const std::string& p : g_uploadPaths)
            if (auto b = plat::readFile(p))
                bytes += b->size();
        for (const auto& [path, data] : g_made)
            if (!plat::writeFileAtomic(path, data)) {
                state.SkipWithError("a durable write failed");
                return;
            }
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_WholeSetSaveUploadedSales(benchmark::State& state)
{
    UploadFolder upload;
    for (auto _ : state) {
        // Restoring the upload is preparation and is kept out of the measured time. It's needed in
        // every iteration, because a conversion may alter its input and leaves reports behind.
        state.PauseTiming();
        putUpload();
        state.ResumeTiming();
        if (!saveWholeSet()) {
            state.SkipWithError("SaveUploadedSales failed");
            return;
        }
    }
}

// With repetitions, TimesReporter files the median under the bare function name, which is the key
// main looks up.
BENCHMARK(BM_ReadOnceWriteTwice)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ConvertAndCut)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WholeSetReadOnceWriteOnce)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WholeSetSaveUploadedSales)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!setUp())
        return 1;
    int status = 0;
    if (!setUpWholeSet() || !collectMade()) {
        std::printf("whole set: SaveUploadedSales did not make the report set\n");
        status = 1;
    }
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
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
    std::size_t reports = 0;
    // The length test comes before substr, since size() - 4 would wrap round for a shorter path.
    for (const auto& [path, data] : g_made)
        reports += path.rfind(g_setFolder, 0) == 0 && path.size() > 4 && path.substr(path.size() - 4) == ".csv";
    if (reports != 10) {
        std::printf("whole set: %zu reports, expected 10\n", reports);
        status = 1;
    }
    if (kvbench::reportUnexpectedBox(*g_boxes))
        status = 1;
    if (std::getenv("KV_BENCH_LIST_MADE"))
        for (const auto& [path, data] : g_made)
            std::printf("made: %s (%zu bytes)\n", path.c_str(), data.size());
    if (rep.has("BM_WholeSetSaveUploadedSales") && rep.has("BM_WholeSetReadOnceWriteOnce")) {
        const double work = rep.ns["BM_WholeSetSaveUploadedSales"], base = rep.ns["BM_WholeSetReadOnceWriteOnce"];
        // The target is tested as work <= 4 * base, without the division; 36 ms against 10 ms
        // prints 3.60x and is met.
        std::printf("whole set (%zu uploaded files, %d PLUs, %zu reports, %zu files made): SaveUploadedSales %.2f ms "
                    "(median); read the uploaded files once and write every made file once durably %.2f ms (median, "
                    "same run); ratio %.2fx (target<=4x) %s\n",
                    g_upload.size(), kSetPlus, reports, g_made.size(), work / 1e6, base / 1e6, work / base,
                    kvbench::verdict(base > 0 && work <= 4 * base));
    }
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
