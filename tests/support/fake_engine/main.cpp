// A stand-in engine for link tests, copied as MeltrnRs beside a copy of the
// link library. FAKE_ENGINE_MODE:
//   normal          publish; a run or load gives {1,0} or {-1,0} then {0,0}
//   never           never publish EngineWnd (ends once the timer program is gone)
//   late=<ms>       publish after a delay
//   dies            take 3024, write {1,0} and exit
//   ignore-destroy  publish and ignore WM_DESTROY
//   answer=L,R,D    a load gives {0,L}; a run gives {1,0}, then {0,R} after D ms;
//                   BreakRequest set during those D ms ends the run at once with 36
// FAKE_ENGINE_LOG names a file the engine appends to, one line per event:
//   run path=<CmdFilePath> modem=<UseModemHandle> owner=<ModemOwnerPid>
//   end code=<n> break=0x<BreakRequest as seen at the end>
//   exit ns=<CLOCK_REALTIME nanoseconds when it ends>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <signal.h>
#include <time.h>

#include "link/cells.h"
#include "plat/init.h"
#include "plat/winmsg.h"

using namespace kv::link;

namespace {

void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char* fmt, ...)
{
    const char* path = std::getenv("FAKE_ENGINE_LOG");
    if (!path || !*path)
        return;
    FILE* f = std::fopen(path, "a");
    if (!f)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(f, fmt, ap);
    va_end(ap);
    std::fputc('\n', f);
    std::fclose(f);
}

std::string cmdFilePath(SharedObjects& objects)
{
    std::string path;
    objects.read(kManage, [&](const std::uint8_t* p, std::size_t) {
        const char* s = reinterpret_cast<const char*>(p + kCmdFilePath);
        path.assign(s, strnlen(s, kCmdFilePathSize));
    });
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    const char* m = std::getenv("FAKE_ENGINE_MODE");
    std::string mode = m ? m : "normal";
    long late = 0, L = 0, R = 0, D = 0;
    if (mode.rfind("late=", 0) == 0)
        late = std::atol(mode.c_str() + 5);
    if (mode.rfind("answer=", 0) == 0)
        std::sscanf(mode.c_str() + 7, "%ld,%ld,%ld", &L, &R, &D);

    SharedObjects objects;
    if (objects.open(SharedObjects::Mode::OpenOnly, -11, -21) != 0) {
        std::fprintf(stderr, "fake_engine: cannot open the shared objects\n");
        return 1;
    }
    bool quit = false;
    plat::WindowId wnd =
        plat::WindowPort::create("Mt_rsView", "Mt_rs", [&](std::uint32_t msg, std::uint32_t, std::int32_t) {
            if (msg == WM_DESTROY && mode != "ignore-destroy")
                quit = true;
            if (msg == UM_RUNCMDFILE) {
                objects.SetReturnCell(1, 0);
                if (mode == "dies")
                    std::_Exit(0);
                logLine("run path=%s modem=%d owner=%d", cmdFilePath(objects).c_str(), objects.GetManageFlag(1),
                        objects.readS32(kManage, kModemOwnerPid));
                // The run's time passes in short steps, watching for a break.
                std::int32_t code = static_cast<std::int32_t>(R);
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(D);
                for (;;) {
                    if (objects.GetManageFlag(0) != 0) {
                        code = 36;
                        break;
                    }
                    if (std::chrono::steady_clock::now() >= until)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                logLine("end code=%d break=0x%04x", code, unsigned(objects.GetManageFlag(0)));
                objects.SetReturnCell(0, code);
            }
            if (msg == UM_CNVDATALOAD) {
                objects.SetReturnCell(-1, 0);
                objects.SetReturnCell(0, static_cast<std::int32_t>(L));
            }
        });
    if (late > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(late));
    if (mode != "never")
        objects.writeS32(kManage, kEngineWnd, static_cast<std::int32_t>(wnd));
    while (!quit) {
        plat::pump(50);
        const auto timerPid = static_cast<pid_t>(objects.readS32(kManage, kTimerPid));
        if (mode == "never" && timerPid > 0 && ::kill(timerPid, 0) != 0)
            break;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    logLine("exit ns=%lld", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    return 0;
}
