// A stand-in engine for the modem hand-over: it publishes its window, and for
// every run message reads the modem cells, takes the descriptor handed with
// the message (when the run is a modem run) and appends one line to the file
// named by FAKE_ENGINE_LOG:
//   run use=<flag> owner=<pid> handle=<n> fd=<none|dev:ino> extra=<fds left>
// The descriptor is closed at once, as the real engine does when a run ends.
// Other messages: a table load answers {0,0}; WM_DESTROY ends the program.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "link/cells.h"
#include "plat/handoff.h"
#include "plat/init.h"
#include "plat/winmsg.h"

using namespace kv::link;

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    const char* logPath = std::getenv("FAKE_ENGINE_LOG");
    SharedObjects objects;
    if (objects.open(SharedObjects::Mode::OpenOnly, -11, -21) != 0) {
        std::fprintf(stderr, "fake_engine_modem: cannot open the shared objects\n");
        return 1;
    }
    auto log = [&](const std::string& line) {
        if (!logPath)
            return;
        if (FILE* f = std::fopen(logPath, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    };
    bool quit = false;
    plat::WindowId wnd =
        plat::WindowPort::create("Mt_rsView", "Mt_rs", [&](std::uint32_t msg, std::uint32_t, std::int32_t) {
            if (msg == WM_DESTROY)
                quit = true;
            if (msg == UM_CNVDATALOAD)
                objects.SetReturnCell(0, 0);
            if (msg != UM_RUNCMDFILE)
                return;
            objects.SetReturnCell(1, 0);
            const std::int32_t use = objects.readS32(kManage, kUseModemHandle);
            const std::int32_t owner = objects.readS32(kManage, kModemOwnerPid);
            const std::int32_t handle = objects.readS32(kManage, kModemPortHandle);
            std::string got = "none";
            if (use == 1) {
                int fd = plat::takeHandedOver(static_cast<std::uint32_t>(owner), static_cast<std::uint32_t>(handle));
                struct stat st {};
                if (fd >= 0 && ::fstat(fd, &st) == 0)
                    got = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
                if (fd >= 0)
                    ::close(fd);
            }
            // Anything else handed with another label is a leak of the sender's.
            int extra = 0;
            for (std::uint32_t h = 0; h < 1024; ++h)
                if (int fd = plat::takeHandedOver(static_cast<std::uint32_t>(owner), h); fd >= 0) {
                    ++extra;
                    ::close(fd);
                }
            log("run use=" + std::to_string(use) + " owner=" + std::to_string(owner) +
                " handle=" + std::to_string(handle) + " fd=" + got + " extra=" + std::to_string(extra));
            objects.SetReturnCell(0, 0);
        });
    objects.writeS32(kManage, kEngineWnd, static_cast<std::int32_t>(wnd));
    while (!quit)
        plat::pump(50);
    return 0;
}
