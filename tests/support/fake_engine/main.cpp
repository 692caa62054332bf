// A stand-in engine for link tests, copied as MeltrnRs beside a copy of the
// link library. FAKE_ENGINE_MODE:
//   normal          publish; a run or load gives {1,0} or {-1,0} then {0,0}
//   never           never publish EngineWnd (ends once the timer program is gone)
//   late=<ms>       publish after a delay
//   dies            take 3024, write {1,0} and exit
//   ignore-destroy  publish and ignore WM_DESTROY
//   answer=L,R,D    a load gives {0,L}; a run gives {1,0}, then {0,R} after D ms
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <signal.h>

#include "link/cells.h"
#include "plat/init.h"
#include "plat/winmsg.h"

using namespace kv::link;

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
    plat::WindowId wnd = plat::WindowPort::create("Mt_rsView", "Mt_rs", [&](std::uint32_t msg, std::uint32_t, std::int32_t) {
        if (msg == WM_DESTROY && mode != "ignore-destroy")
            quit = true;
        if (msg == UM_RUNCMDFILE) {
            objects.SetReturnCell(1, 0);
            if (mode == "dies")
                std::_Exit(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(D));
            objects.SetReturnCell(0, static_cast<std::int32_t>(R));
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
    return 0;
}
