// Receiving a large PLU file from ecrsim: the engine's wall time, less the
// waits the protocol itself prescribes, against the line time (paced at
// 38400 bit/s), and its CPU per received byte (unpaced) against a plain
// reader of the same stream through the same port layer.
//   engine_receive [--records N] [benchmark options]   (default 10000, smoke 200)
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "conv/conversion.h"
#include "conv/convtables.h"
#include "plat/path.h"
#include "plat/serial.h"
#include "plat/settings.h"
#include "plat/testing.h"
#include "exchange/cells_if.h"
#include "exchange/commandrun.h"
#include "run_times.h"

namespace fs = std::filesystem;

namespace {

// Handed to ecrsim as --seed-plu. main settles it before the benchmarks run.
int g_records = 10000;

// What the runs found, judged after them.
struct Paced {
    // The times are in seconds and ratio is (wall - waits) / line. ran is set at the end of a
    // successful run, so main prints nothing for a benchmark that failed or was filtered out.
    double wall, waits, line, ratio;
    bool ran;
} g_paced{};
// Microseconds of CPU per byte the engine received. ran also needs a baseline time above zero,
// since the ratio divides by it.
struct Cpu {
    double engineUs, baselineUs, ratio;
    bool ran;
} g_cpu{};

// Counts the calling thread alone, so both readings of an interval must be taken on the same
// thread. Work done by the baseline's writer thread stays out of the figure.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Bytes {
    long toEngine = 0, fromEngine = 0;
    std::vector<std::string> received;  // the register's units, in order, as written
};

// Byte counts of an ecrsim trace: "<t> E>R|R>E <hex> ; ...".
Bytes parseTrace(const std::string& text)
{
    Bytes b;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string t, dir, tok;
        // The time stamp is read just to step over it; the direction decides where the bytes are
        // counted.
        l >> t >> dir;
        std::string unit;
        // Reading stops at the semicolon, so the rest of the line is ignored. "12 R>E 02 41 ; x"
        // adds 2 to toEngine and appends one unit of two bytes; "12 E>R 05 ;" adds 1 to fromEngine
        // and no unit.
        while (l >> tok && tok != ";") {
            if (dir == "R>E") {
                ++b.toEngine;
                unit += static_cast<char>(std::stoi(tok, nullptr, 16));
            } else {
                ++b.fromEngine;
            }
        }
        // One trace line becomes one unit, which baselineCpuMs() later sends as one piece. Lines
        // from the engine leave unit empty and are passed over.
        if (!unit.empty())
            b.received.push_back(std::move(unit));
    }
    return b;
}

// The engine's own clock, counting the waits the protocol prescribes: every
// pause of 100 ms or more (the settle times around connecting, ending and
// between commands). The 1 ms polls while waiting for bytes are the line's.
class WaitCountingClock : public engine::SteadyClock {
public:
    void sleepMs(int ms) override
    {
        // The requested time is added, not the measured one, so any oversleep stays in the
        // engine's share of the wall time.
        if (ms >= 100)
            waitedMs += ms;
        engine::SteadyClock::sleepMs(ms);
    }
    std::int64_t waitedMs = 0;
};

// One transfer against a simulator of its own. The calls go in order: prepare() makes the folders
// and files, startEcr() starts ecrsim and points COM1 at it, engine() runs the command file, and
// stopEcr() ends ecrsim and reads its trace.
struct Run {
    std::string base, start, work, mem, cmd;
    // -1 while no simulator is known. stopEcr() tests for a positive value before signalling,
    // because kill() with -1 would address every process the user may signal.
    pid_t ecr = -1;
    std::string slave;

    bool prepare(const std::string& name)
    {
        const char* tmp = std::getenv("KV_TEST_TMP");
        const char* inst = std::getenv("KV_INSTALL_DIR");
        if (!inst)
            return false;
        base = std::string(tmp ? tmp : "/tmp") + "/engine_receive/" + name;
        start = base + "/start";
        work = base + "/w";
        mem = base + "/mem";
        std::error_code ec;
        // Clears what an earlier run left. startEcr() polls ecr.out and reads ecr.pid, and stale
        // copies would give it the wrong port and process.
        fs::remove_all(base, ec);
        fs::create_directories(start);
        fs::create_directories(work);
        fs::create_directories(mem);
        // The tables go into the start folder, which engine() makes the current directory and
        // passes to LoadConversionTables().
        for (const char* t : {"charcnv1.dat", "charcnv2.dat", "charcnv3.dat", "cnvfiltb.dat", "cnvramtb.dat"})
            fs::copy_file(std::string(inst) + "/Communicator/" + t, start + "/" + t, ec);
        std::ofstream(start + "/MELTRIN.INI")
            << "[Meltrin Etc]\r\nTextConv=1\r\n[Serial Port Information]\r\nPLUTextIdx=0\r\n";
        cmd = base + "/r.cmd";
        std::string w = plat::toWindows(work);
        // The stream is a temporary, closed at the end of the statement, so the command file is
        // complete on disk before RunCommandFile() opens it. Its paths are in Windows form.
        std::ofstream(cmd) << "1,1,0,1," << w << "\\MELTRIN.LOG\r\n/99-00/;" << w << "\\status\r\n/20-00/11///B000/;"
                           << w << "\\pludata\r\n";
        return true;
    }

    bool startEcr(const std::string& extra)
    {
        const char* tools = std::getenv("KV_TOOL_DIR");
        if (!tools)
            return false;
        std::string out = base + "/ecr.out";
        // The trailing & puts ecrsim in the background, and the shell stores its process id in
        // ecr.pid. A zero status from system() therefore says that the shell did its part, not
        // that ecrsim is ready.
        std::string line = "\"" + std::string(tools) + "/ecrsim\" --memory \"" + mem + "\" --trace \"" + base +
                           "/trace\" --seed-plu " + std::to_string(g_records) + " --tick-ms 100 " + extra + " > \"" +
                           out + "\" 2> \"" + base + "/ecr.err\" & echo $! > \"" + base + "/ecr.pid\"";
        if (std::system(line.c_str()) != 0)
            return false;
        // Up to 200 tries 50 ms apart, about 10 seconds. Waiting for the newline keeps a
        // half-written first line from being parsed.
        for (int i = 0; i < 200; ++i) {
            std::string o = plat::testing::readAll(out);
            if (!o.empty() && o.find('\n') != std::string::npos) {
                std::istringstream s(o);
                std::string w1, w2, lines;
                // The third word of the line is the serial device and the fifth the modem line
                // file; w1 and w2 just absorb the others.
                s >> w1 >> w2 >> slave >> w1 >> lines;
                ecr = static_cast<pid_t>(std::stol(plat::testing::readAll(base + "/ecr.pid")));
                std::ofstream(base + "/platform.ini") << "[Drives]\r\nC=/\r\n[Serial]\r\nCOM1=" << slave
                                                      << "\r\n[ModemLines]\r\nCOM1=file:" << lines << "\r\n";
                // The file must be written and the variable set before reloadSettings(), or COM1
                // would not lead to this run's simulator.
                setenv("KAVORA_PLATFORM_INI", (base + "/platform.ini").c_str(), 1);
                plat::reloadSettings();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    Bytes stopEcr()
    {
        if (ecr > 0) {
            ::kill(ecr, SIGTERM);
            // ecrsim was started by the shell and is not a child of this process, so waitpid()
            // cannot be used. Signal 0 merely tests whether the process exists, for at most 200 x
            // 25 ms, or 5 seconds, so that the trace is normally finished before it is read.
            for (int i = 0; i < 200 && ::kill(ecr, 0) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            ecr = -1;
        }
        return parseTrace(plat::testing::readAll(base + "/trace"));
    }

    // 0 and the engine's wall and thread CPU time and its prescribed waits, or the result.
    int engine(double& wallS, double& cpuMs, double* waitsS = nullptr)
    {
        std::string win = plat::toWindows(start);
        // -1 stands for a failed preparation; otherwise the caller gets the result of
        // RunCommandFile(). Loading the tables comes before the clocks are read and is in neither
        // time.
        if (!plat::setCurrentDirectory(win) || engine::LoadConversionTables(win).result != 0)
            return -1;
        engine::ConversionEngine& conv = engine::ConversionEngine::instance();
        conv.setStartFolder(win);
        // A new clock for each run, so waitedMs starts at zero. The transfer sleeps through the
        // cells built on it, which is how the pauses get counted.
        WaitCountingClock clock;
        engine::ClockCells cells(clock, 100);
        engine::Transfer t(cells, conv);
        t.consoleFd = -1;
        double c0 = threadCpuMs();
        auto t0 = std::chrono::steady_clock::now();
        int r = t.RunCommandFile(cmd);
        wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpuMs = threadCpuMs() - c0;
        if (waitsS)
            *waitsS = double(clock.waitedMs) / 1e3;
        return r;
    }
};

void BM_ReceivePaced(benchmark::State& state)
{
    for (auto _ : state) {
        Run run;
        if (!run.prepare("paced") || !run.startEcr("--pace 38400 --duplex full")) {
            state.SkipWithError("ecrsim or the installation is missing");
            return;
        }
        double wall = 0, cpu = 0, waits = 0;
        int r = run.engine(wall, cpu, &waits);
        // The simulator is stopped before the result is checked, so a failed transfer does not
        // leave it running.
        Bytes b = run.stopEcr();
        if (r != 0) {
            state.SkipWithError(("run result " + std::to_string(r)).c_str());
            return;
        }
        // A byte takes ten bits on the line: start bit, eight data bits and stop bit. Both
        // directions are added, so 384,000 bytes in all come to 100 seconds.
        double line = double(b.toEngine + b.fromEngine) * 10.0 / 38400.0;
        // Manual time leaves the simulator's start and stop out of the reported figure.
        state.SetIterationTime(wall);
        state.counters["wall_s"] = wall;
        state.counters["line_s"] = line;
        state.counters["waits_s"] = waits;
        g_paced = {wall, waits, line, line > 0 ? (wall - waits) / line : 0, true};
    }
}

// The same stream read from a pty by a plain loop: readByte, 1 ms polls, into
// a file. The stream has the engine's shape: each unit is written at once, as
// the unpaced register writes it, and only after the reader has taken the
// previous one, as the register waits for the engine's answer.
double baselineCpuMs(const std::vector<std::string>& units, const std::string& outPath)
{
    // The writer thread feeds the master side while this thread reads the slave side as COM2. The
    // return value is the reader's CPU time in milliseconds, or -1 if the pty or the port cannot
    // be opened.
    auto pty = plat::Pty::create();
    if (!pty)
        return -1;
    std::string ini = outPath + ".ini";
    std::ofstream(ini) << "[Drives]\r\nC=/\r\n[Serial]\r\nCOM2=" << pty->slavePath() << "\r\n";
    // This replaces the settings that startEcr() installed, so the engine's transfer must be over
    // by now.
    setenv("KAVORA_PLATFORM_INI", ini.c_str(), 1);
    plat::reloadSettings();
    auto port = plat::SerialPort::open(2);
    if (!port)
        return -1;
    (void)port->configure(38400);
    // The stream has no end mark; the reader stops when it has taken this many bytes.
    std::size_t total = 0;
    for (const auto& u : units)
        total += u.size();
    // got is the count of bytes the reader has taken, published for the writer. failed lets the
    // writer leave its loops when the reader gives up.
    std::atomic<std::size_t> got{0};
    std::atomic<bool> failed{false};
    std::thread writer([&] {
        // sent is the total of the units already written. With units of 5 and 7 bytes, the writer
        // sends 5, waits until got reaches 5, then sends 7, and the reader ends at 12.
        std::size_t sent = 0;
        for (const auto& u : units) {
            // The writer's waiting is not the reader's CPU time.
            while (got.load(std::memory_order_acquire) < sent && !failed.load())
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            std::size_t pos = 0;
            while (pos < u.size() && !failed.load()) {
                // write() may take just part of a unit, so pos moves on by what was accepted. When
                // nothing was accepted, the writer pauses 1 ms and tries again.
                ssize_t w = ::write(pty->master(), u.data() + pos, u.size() - pos);
                if (w > 0)
                    pos += static_cast<std::size_t>(w);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            sent += u.size();
        }
    });
    std::FILE* out = std::fopen(outPath.c_str(), "wb");
    double c0 = threadCpuMs();
    std::size_t n = 0;
    // After the last byte the loop ends without publishing got. That is enough, since the writer
    // waits before a unit and not after the last one.
    while (n < total) {
        int b = port->readByte();
        if (b >= 0) {
            std::fputc(b, out);
            ++n;
        } else if (b == plat::SerialPort::kReadNone) {
            got.store(n, std::memory_order_release);  // all taken: the next unit may come
            port->waitReadable(1);
        } else {
            // Without this flag the writer could wait for ever on bytes that will not be taken,
            // and join() below would not return.
            failed = true;
            break;
        }
    }
    // Read before fclose(), so the final flush of the output buffer is not charged to the reader.
    double cpu = threadCpuMs() - c0;
    std::fclose(out);
    writer.join();
    return cpu;
}

void BM_ReceiveCpu(benchmark::State& state)
{
    for (auto _ : state) {
        Run run;
        if (!run.prepare("unpaced") || !run.startEcr("--duplex full")) {
            state.SkipWithError("ecrsim or the installation is missing");
            return;
        }
        double wall = 0, cpu = 0;
        int r = run.engine(wall, cpu);
        Bytes b = run.stopEcr();
        // An empty reception is refused here because the figures below divide by toEngine.
        if (r != 0 || b.toEngine == 0) {
            state.SkipWithError(("run result " + std::to_string(r)).c_str());
            return;
        }
        // Replays the units that the engine has just received, so both CPU times cover the same
        // bytes and can share one divisor.
        double base = baselineCpuMs(b.received, run.base + "/baseline.bin");
        state.SetIterationTime(wall);
        // Milliseconds times 1e3 are microseconds: 50 ms for 100,000 bytes is 0.5 us per byte.
        state.counters["engine_us_per_byte"] = cpu * 1e3 / double(b.toEngine);
        state.counters["baseline_us_per_byte"] = base * 1e3 / double(b.toEngine);
        state.counters["ratio"] = base > 0 ? cpu / base : 0;
        // A baseline that failed with -1 gives ratio 0 and ran false, and main then leaves the
        // line out.
        g_cpu = {cpu * 1e3 / double(b.toEngine), base * 1e3 / double(b.toEngine), base > 0 ? cpu / base : 0, base > 0};
    }
}

}  // namespace

// One iteration is a whole transfer. Time comes from SetIterationTime(), in seconds.
BENCHMARK(BM_ReceivePaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ReceiveCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // The smoke size is set first, so that an explicit --records still overrides it.
    if (std::getenv("KV_BENCH_SMOKE"))
        g_records = 200;
    // The bound i + 1 < argc ensures that a value follows the option.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--records") {
            g_records = std::atoi(argv[i + 1]);
            // Takes the option and its value out before benchmark::Initialize() sees the
            // arguments. The bound also moves the closing null pointer: with argc 4 and --records
            // at 1, argv[3] goes to 1 and the null to 2, and argc becomes 2.
            for (int j = i; j + 2 < argc + 1; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    if (g_paced.ran)
        std::printf("paced receive of %d PLUs: wall %.2f s, protocol waits %.2f s, line time %.2f s, "
                    "(wall - waits) / line %.3f (target<=1.10) %s\n",
                    g_records, g_paced.wall, g_paced.waits, g_paced.line, g_paced.ratio,
                    kvbench::verdict(g_paced.ratio <= 1.10));
    if (g_cpu.ran)
        std::printf("unpaced receive: engine %.3f us/byte, plain reader %.3f us/byte, ratio %.2fx (target<=3x) %s\n",
                    g_cpu.engineUs, g_cpu.baselineUs, g_cpu.ratio, kvbench::verdict(g_cpu.ratio <= 3));
    return kvbench::exitStatus(0);
}
