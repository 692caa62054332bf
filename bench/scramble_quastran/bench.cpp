// QUASTRAN and the file cipher against a copy of the same bytes in the same
// run. QUASTRAN makes its output durable (fsync before the rename), so its
// baseline is a durable copy (dd with fsync); a plain cp is shown beside it.
// Each case runs the real program as a process; the time is wall clock from
// start to exit. KV_BENCH_SMOKE=1 shrinks the data for CI.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../run_times.h"
#include "runproc.h"

namespace fs = std::filesystem;

namespace {

// Only the presence of the variable counts: KV_BENCH_SMOKE=0 or an empty value selects the small
// data too.
bool smoke() { return std::getenv("KV_BENCH_SMOKE") != nullptr; }

// The first call builds the folder and later calls return the same path. The process id in the
// name keeps parallel runs apart. main deletes the folder at its end, so no path from here may be
// used after that.
fs::path scratch()
{
    static fs::path dir = [] {
        const char* t = std::getenv("KV_TEST_TMP");
        fs::path d = fs::path(t ? t : "/tmp") / ("bench-sq-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d / "W");
        fs::create_directories(d / "M");
        // The unnamed stream closes at the end of this statement, so the ini file is complete
        // before a child process opens it.
        std::ofstream(d / "Kavrsys.ini") << "[SYSTEM INFO]\r\nWORKDIR=" << (d / "W").string()
                                         << "\r\nMTWORKDIR=" << (d / "M").string() << "\r\n";
        return d;
    }();
    return dir;
}

// Each call replaces the file and yields the same bytes for the same n and kind. The stream closes
// on return, so fs::file_size gives the full size straight afterwards. An unknown kind falls
// through to the message lines.
void writeRecords(const fs::path& file, std::size_t n, const char* kind)
{
    std::ofstream out(file, std::ios::binary);
    char line[200];
    for (std::size_t i = 1; i <= n; ++i) {
        int len = 0;
        // Record 100 gets 003700, 01 and 0100 in its last three computed fields.
        if (std::string(kind) == "plu")  // about 120 bytes, as the register sends them
            len = std::snprintf(line, sizeof line,
                                "%012zu,ITEM %06zu DESCRIPTION,%06zu,%02zu,%04zu,0,1,0,0,00000000,000000,"
                                "000000000000,00,00,0,0,0,0,1,0000,0000\r\n",
                                i, i, (i * 37) % 100000, i % 99, i % 9999);
        else if (std::string(kind) == "link")
            len = std::snprintf(line, sizeof line, "%02zu,%zu,%06zu,%06zu\r\n", i % 100, i % 3, i, i + 1);
        else
            len = std::snprintf(line, sizeof line, "MESSAGE TEXT NUMBER %06zu FOR THE RECEIPT\r\n", i);
        // snprintf returns the length the whole text needs, so the buffer must stay larger than
        // the longest record; a longer format has to enlarge it.
        out.write(line, len);
    }
}

// A non-zero status or any text in r.err is reported, but the time is still returned and the
// benchmark goes on. A program run through here must therefore stay silent when it succeeds.
double runSeconds(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
{
    auto t0 = std::chrono::steady_clock::now();
    auto r = kvtest::runProgram(args, env);
    auto t1 = std::chrono::steady_clock::now();
    if (r.status != 0 || !r.err.empty())
        std::fprintf(stderr, "bench: %s failed: %s\n", args[0].c_str(), r.err.c_str());
    return std::chrono::duration<double>(t1 - t0).count();
}

// Best-of-N is reported through the "min" aggregate; each iteration is one run.
void timeProcess(benchmark::State& state, const std::vector<std::string>& args, const std::vector<std::string>& env,
                 std::uint64_t bytes)
{
    // The reported time is what runSeconds measured, which takes effect only because the cases are
    // registered with UseManualTime.
    for (auto _ : state)
        state.SetIterationTime(runSeconds(args, env));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// At 116 bytes a record, CR LF included, the PLU file has 5,800,000 bytes, or 232,000 in a smoke
// run.
std::size_t records() { return smoke() ? 2000 : 50000; }

// Each PLU case writes its own input before the timed part, so it can run alone under a filter,
// and all three work on equal bytes.
void BM_QuastranPlu(benchmark::State& state)
{
    fs::path d = scratch();
    writeRecords(d / "M/pludata.dat", records(), "plu");
    timeProcess(state, {QUASTRAN, "/r", (d / "Kavrsys.ini").string(), "PLU"}, {}, fs::file_size(d / "M/pludata.dat"));
}

void BM_CpPlu(benchmark::State& state)
{
    fs::path d = scratch();
    writeRecords(d / "M/pludata.dat", records(), "plu");
    timeProcess(state, {"/bin/cp", (d / "M/pludata.dat").string(), (d / "W/pludata.cp").string()}, {},
                fs::file_size(d / "M/pludata.dat"));
}

// The same bytes copied and made durable, as QUASTRAN leaves its output.
void BM_DurableCpPlu(benchmark::State& state)
{
    fs::path d = scratch();
    writeRecords(d / "M/pludata.dat", records(), "plu");
    // conv=fsync makes dd flush the file before it exits, which puts the flush inside the measured
    // time. status=none suppresses the summary dd prints on standard error, which runSeconds would
    // take for a failure.
    timeProcess(state,
                {"/bin/dd", "if=" + (d / "M/pludata.dat").string(), "of=" + (d / "W/pludata.cp").string(), "bs=1M",
                 "conv=fsync", "status=none"},
                {}, fs::file_size(d / "M/pludata.dat"));
}

// The input goes into W, the WORKDIR of the ini file, whereas the receive cases put theirs into M.
void BM_QuastranLinkPluSend(benchmark::State& state)
{
    fs::path d = scratch();
    writeRecords(d / "W/lpludata.lnk", records(), "link");
    timeProcess(state, {QUASTRAN, "/s", (d / "Kavrsys.ini").string(), "LinkPLU"}, {},
                fs::file_size(d / "W/lpludata.lnk"));
}

void BM_QuastranMessageReceive(benchmark::State& state)
{
    fs::path d = scratch();
    writeRecords(d / "M/message.dat", records(), "message");
    timeProcess(state, {QUASTRAN, "/r", (d / "Kavrsys.ini").string(), "Message_Text"}, {},
                fs::file_size(d / "M/message.dat"));
}

// The cipher: a 10,000,000-byte .lnk through file2enc_dec.
fs::path cipherFolder()
{
    // Built once and shared by the cipher cases and by main, which needs the size of big.lnk for
    // its rates. The subfolders are the ones the ini file of request() names, plus their source
    // DATA.
    static fs::path f = [] {
        fs::path c = scratch() / "C";
        for (const char* sub : {"DATA", "CUR", "MRS", "TEMP"})
            fs::create_directories(c / sub);
        std::ofstream(c / "scramble.key") << "Bench77\n";
        std::string block(1000, '\0');
        // The factor 131 is odd, so the bytes run through all 256 values before they repeat: 7,
        // 138, 13 and so on. The pattern starts again with each block of 1000.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 131 + 7);
        std::ofstream out(c / "DATA/big.lnk", std::ios::binary);
        for (int i = 0; i < (smoke() ? 1000 : 10000); ++i)
            out << block;
        return c;
    }();
    return f;
}

// The program is told what to do only through this file in its folder, so request() must come
// before each change of direction. It holds one request at a time.
void request(const fs::path& c, const char* sw)
{
    std::ofstream(c / "scramble.ini") << "[option]\r\nswitch=" << sw
                                      << "\r\ndata_id=CUR\r\n[path]\r\nenc_path=\\DATA\\\r\nCUR_dec_path=\\CUR\\\r\n"
                                         "MRS_dec_path=\\MRS\\\r\nFDS_enc_path=\\TEMP\\\r\n[file_ext]\r\nnum=1\r\n"
                                         "ext1=lnk\r\nfds=fds\r\n";
}

void BM_CipherEncipher(benchmark::State& state)
{
    fs::path c = cipherFolder();
    request(c, "/e");
    timeProcess(state, {CALL_FILE2ENC_DEC, LIBSCRAMBLE, c.string()},
                {"SCRAMBLE_KEY_FILE=" + (c / "scramble.key").string()}, fs::file_size(c / "DATA/big.lnk"));
}

void BM_CipherDecipher(benchmark::State& state)
{
    fs::path c = cipherFolder();
    // One untimed enciphering comes first, so that deciphering has its input even when
    // BM_CipherEncipher was filtered out. The switch may change only after that run has ended.
    request(c, "/e");
    runSeconds({CALL_FILE2ENC_DEC, LIBSCRAMBLE, c.string()}, {"SCRAMBLE_KEY_FILE=" + (c / "scramble.key").string()});
    request(c, "/D");
    timeProcess(state, {CALL_FILE2ENC_DEC, LIBSCRAMBLE, c.string()},
                {"SCRAMBLE_KEY_FILE=" + (c / "scramble.key").string()}, fs::file_size(c / "DATA/big.lnk"));
}

void BM_CpCipherFile(benchmark::State& state)
{
    fs::path c = cipherFolder();
    timeProcess(state, {"/bin/cp", (c / "DATA/big.lnk").string(), (c / "CUR/big.cp").string()}, {},
                fs::file_size(c / "DATA/big.lnk"));
}

// The vector must not be empty, as the result of min_element is dereferenced; the registration
// below passes five values.
double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// One iteration per repetition makes each of the five samples a single process run, with the
// set-up of the case done again before it. The statistic name "min" becomes the "_min" ending that
// best() looks for.
#define KV_PROCESS_BENCH(fn)                                                                                           \
    BENCHMARK(fn)                                                                                                      \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->Iterations(1)                                                                                                \
        ->Repetitions(5)                                                                                               \
        ->ComputeStatistics("min", minOf)                                                                              \
        ->ReportAggregatesOnly(true)

KV_PROCESS_BENCH(BM_CpPlu);
KV_PROCESS_BENCH(BM_DurableCpPlu);
KV_PROCESS_BENCH(BM_QuastranPlu);  // target: min <= 2 x BM_DurableCpPlu min
KV_PROCESS_BENCH(BM_QuastranLinkPluSend);
KV_PROCESS_BENCH(BM_QuastranMessageReceive);
KV_PROCESS_BENCH(BM_CpCipherFile);
KV_PROCESS_BENCH(BM_CipherEncipher);  // target: >= 20 MB/s
KV_PROCESS_BENCH(BM_CipherDecipher);  // target: >= 20 MB/s

}  // namespace

// The best of the runs of a benchmark (its "min" aggregate), in ns; 0 when missing.
double best(const kvbench::TimesReporter& r, const std::string& fn)
{
    // The slash after fn stops a longer benchmark name that merely begins with fn from matching,
    // and the ending leaves out the mean and median entries.
    for (const auto& [name, ns] : r.ns)
        if (name.rfind(fn + "/", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == "_min")
            return ns;
    return 0;
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    kvbench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double q = best(reporter, "BM_QuastranPlu"), durable = best(reporter, "BM_DurableCpPlu"),
                 cp = best(reporter, "BM_CpPlu");
    // A case left out by a filter has the value 0, so this test also guards the division.
    if (q > 0 && durable > 0) {
        std::printf("QUASTRAN PLU / durable copy (copy + fsync): %.2f x (target <= 2 x) %s\n", q / durable,
                    kvbench::verdict(q / durable <= 2));
        if (cp > 0)
            std::printf("QUASTRAN PLU / cp (not durable, for comparison): %.2f x\n", q / cp);
    }
    for (const char* fn : {"BM_CipherEncipher", "BM_CipherDecipher"})
        if (const double ns = best(reporter, fn); ns > 0) {
            // Bytes times 1000 over nanoseconds gives 10^6 bytes per second: 10,000,000 bytes in
            // 500,000,000 ns are 20 MB/s, just on target.
            const double mbs = static_cast<double>(fs::file_size(cipherFolder() / "DATA/big.lnk")) * 1e3 / ns;
            std::printf("%s: %.1f MB/s (target >= 20 MB/s) %s\n", fn, mbs, kvbench::verdict(mbs >= 20));
        }
    // This must follow the rate loop above, which still reads the size of big.lnk in this folder.
    fs::remove_all(scratch());
    return kvbench::exitStatus(0);
}
