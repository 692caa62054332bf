// meltrn_run: runs one command file the way the engine's run handler does,
// on in-process cells whose timers tick on the wall clock.
//   meltrn_run --start <folder> [--tick-ms 100] [--break-at <ms>]
//              [--line-state-at <ms>=<value>] [--line-watch <ticks>] <command file>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "conv/conversion.h"
#include "conv/convtables.h"
#include "plat/init.h"
#include "plat/path.h"
#include "exchange/cells_if.h"
#include "exchange/commandrun.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: meltrn_run --start <folder> [--tick-ms n] [--break-at ms] [--line-state-at ms=value]"
                         " [--line-watch ticks] <command file>\n");
    return 2;
}

// Base 0 accepts hexadecimal as well as decimal, so 0x1000 and 4096 are the same, while a leading
// zero means octal: 010 is 8. Text that is no number gives 0.
long number(const char* s) { return std::strtol(s, nullptr, 0); }

// Counts the processor time of all threads of the process, in milliseconds: 1 s and 500000000 ns
// make 1500.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

}  // namespace

// The exit code tells only how far the program got: 2 for bad arguments or a folder it cannot
// enter, 1 for tables that fail to load, 0 once the command file was run. The outcome of the run
// is in the result line on standard output, even when it is not 0.
int main(int argc, char** argv)
{
    plat::init(argc, argv);
    std::string start, file;
    int tick = 100;
    long watchTicks = 0;
    engine::SteadyClock clock;
    // Events are collected first because the cells that take them need the tick length, which may
    // come later on the command line.
    struct Sched {
        bool isBreak;
        long at;
        long value;
    };
    std::vector<Sched> sched;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves the loop index on, so the value is not read again as an option. At the end of the
        // list it gives a null pointer, which each caller turns into the usage text.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--start") {
            const char* v = next();
            if (!v)
                return usage();
            start = v;
        } else if (a == "--tick-ms") {
            const char* v = next();
            if (!v)
                return usage();
            tick = static_cast<int>(number(v));
        } else if (a == "--break-at") {
            const char* v = next();
            if (!v)
                return usage();
            sched.push_back({true, number(v), 0x1000});
        } else if (a == "--line-state-at") {
            const char* v = next();
            const char* eq = v ? std::strchr(v, '=') : nullptr;
            if (!eq)
                return usage();
            // The first number stops at the equals sign, so 500=0x0234 means value 564 at 500 ms.
            sched.push_back({false, number(v), number(eq + 1)});
        } else if (a == "--line-watch") {
            const char* v = next();
            if (!v)
                return usage();
            watchTicks = number(v);
        } else if (!a.empty() && a[0] != '-' && file.empty()) {
            // Only the first plain argument is taken as the command file; a second one falls
            // through to the usage text.
            file = a;
        } else {
            return usage();
        }
    }
    if (start.empty() || file.empty())
        return usage();

    engine::ClockCells timed(clock, tick);
    for (const auto& s : sched) {
        if (s.isBreak)
            timed.scheduleBreak(s.at, static_cast<std::uint16_t>(s.value));
        else
            timed.scheduleLineState(s.at, static_cast<std::int32_t>(s.value));
    }

    // A path that starts with a slash is converted, anything else is taken to be in Windows form
    // already.
    std::string winStart = start[0] == '/' ? plat::toWindows(start) : start;
    if (!plat::setCurrentDirectory(winStart)) {
        std::fprintf(stderr, "meltrn_run: cannot enter %s\n", start.c_str());
        return 2;
    }
    auto load = engine::LoadConversionTables(winStart);
    if (load.result != 0) {
        std::fprintf(stderr, "meltrn_run: tables: step %d result %d\n", load.step, load.result);
        std::printf("result %d\n", load.result);
        return 1;
    }
    engine::ConversionEngine& conv = engine::ConversionEngine::instance();
    conv.setStartFolder(winStart);
    engine::Transfer transfer(timed, conv);

    if (watchTicks > 0) {
        // Another party watching the line: DSR gone for N ticks with the line up -> line down.
        auto since = std::make_shared<std::int64_t>(-1);
        // The watcher holds references to the clock, the transfer and the tick settings, which all
        // live until main returns. With 300 ticks of 100 ms it acts after DSR has been away for
        // 30000 ms, and any return of DSR starts the count again.
        timed.setWatcher([&, since] {
            engine::LinePort* p = transfer.line().port();
            // There is no port to ask before the line has been opened or after it was closed.
            if (!p)
                return;
            bool dsr = p->modemStatus() & plat::kMsDsrOn;
            std::int64_t now = clock.nowMs();
            if (dsr) {
                *since = -1;
            } else if (*since < 0) {
                *since = now;
            } else if (now - *since >= watchTicks * tick) {
                timed.SetLineState(256);
                *since = -1;
            }
        });
    }

    // As the run handler does: timers cleared, return cell busy.
    for (int n = 0; n < 3; ++n)
        timed.StartTimer(n, 0);
    timed.SetReturnCell(1, 0);
    // Reset last, so that the scheduled times count from the start of the run and not from the
    // loading of the tables.
    timed.resetOrigin();
    double cpu0 = cpuMs();
    auto t0 = std::chrono::steady_clock::now();
    int result = transfer.RunCommandFile(file);
    auto t1 = std::chrono::steady_clock::now();
    double cpu1 = cpuMs();
    timed.SetManageFlag(1, 0);
    // The busy mark goes back to 0 together with the result, after the flag has been cleared.
    timed.SetReturnCell(0, result);
    std::printf("result %d\n", result);
    std::printf("elapsed %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count()));
    std::printf("cpu %.0f\n", cpu1 - cpu0);
    std::fflush(stdout);
    return 0;
}
