// linkprobe: loads libmt_dll.so by path, drives its exports from a script
// given as arguments, owns a window and prints what it receives.
//
//   lib <path>                  load the library (absolute path)
//   initmt <n> | endmt | cnvload | rc | break
//   cmdfile <path> <flag>       SetCmdfnmShm
//   hwnd <index> <value|wnd>    SetHwndShm (wnd = the probe's window)
//   window <class> <caption>    register the probe's window
//   pump <ms>                   deliver messages for ms (printed as "msg m w l")
//   until <msg> <ms>            deliver until that message arrived or ms passed
//   sleep <ms> | wait           (wait: until a line arrives on stdin)
//   post <id> <msg> <w> <l>     postMessage -> "post 1|0"
//   find <class> <caption>      findWindow ("-" = any) -> "found <id>"
//   handoff <id> <value>        pipe, hand over its write end, print what comes back
//   take <pid> <value>          takeHandedOver; writes "ok" into it
//   dump <i> <offset> <len>     bytes of mapping i (through GetMapFile) in hex
//   hold <mutex name>           lock a named mutex and stay
// Every command prints one line; WM_CLOSE prints "closed" and ends the probe.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/handoff.h"
#include "plat/init.h"
#include "plat/library.h"
#include "plat/named_mutex.h"
#include "plat/winmsg.h"

namespace {

struct Exports {
    std::int32_t (*InitMT)(std::int32_t) = nullptr;
    std::int32_t (*EndMT)() = nullptr;
    std::int32_t (*CnvDataLoad)() = nullptr;
    std::int32_t (*GetReturnCode)() = nullptr;
    std::int32_t (*SetCtrlBreak)() = nullptr;
    std::int32_t (*SetCmdfnmShm)(const char*, std::int32_t) = nullptr;
    std::int32_t (*SetHwndShm)(std::int32_t, std::uint32_t) = nullptr;
    std::int32_t (*GetMapFile)(std::int32_t) = nullptr;
};

template <class F> bool bind(const plat::Library& lib, const char* name, F& f)
{
    auto s = lib.symbol(name);
    if (!s)
        return false;
    f = reinterpret_cast<F>(*s);
    return true;
}

bool g_closed = false;
std::uint32_t g_last = 0;

void out(const std::string& s)
{
    std::fputs((s + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    std::vector<std::string> a(argv + 1, argv + argc);
    std::vector<plat::Library> libs;
    Exports x;
    plat::WindowId wnd = 0;
    out("pid " + std::to_string(::getpid()));
    auto num = [](const std::string& s) { return static_cast<std::int64_t>(std::strtoll(s.c_str(), nullptr, 0)); };
    for (std::size_t i = 0; i < a.size() && !g_closed; ++i) {
        const std::string& c = a[i];
        auto arg = [&]() -> std::string { return i + 1 < a.size() ? a[++i] : std::string(); };
        if (c == "lib") {
            auto lib = plat::Library::open(arg());
            if (!lib) {
                out("lib failed " + plat::Library::lastError());
                return 2;
            }
            bind(*lib, "InitMT", x.InitMT);
            bind(*lib, "EndMT", x.EndMT);
            bind(*lib, "CnvDataLoad", x.CnvDataLoad);
            bind(*lib, "GetReturnCode", x.GetReturnCode);
            bind(*lib, "SetCtrlBreak", x.SetCtrlBreak);
            bind(*lib, "SetCmdfnmShm", x.SetCmdfnmShm);
            bind(*lib, "SetHwndShm", x.SetHwndShm);
            bind(*lib, "GetMapFile", x.GetMapFile);
            libs.push_back(std::move(*lib));
            out("lib ok");
        } else if (c == "initmt") {
            out("InitMT " + std::to_string(x.InitMT(static_cast<std::int32_t>(num(arg())))));
        } else if (c == "endmt") {
            out("EndMT " + std::to_string(x.EndMT()));
        } else if (c == "cnvload") {
            out("CnvDataLoad " + std::to_string(x.CnvDataLoad()));
        } else if (c == "rc") {
            out("rc " + std::to_string(x.GetReturnCode()));
        } else if (c == "break") {
            out("SetCtrlBreak " + std::to_string(x.SetCtrlBreak()));
        } else if (c == "cmdfile") {
            std::string p = arg();
            auto flag = static_cast<std::int32_t>(num(arg()));
            out("SetCmdfnmShm " + std::to_string(x.SetCmdfnmShm(p.c_str(), flag)));
        } else if (c == "hwnd") {
            auto idx = static_cast<std::int32_t>(num(arg()));
            std::string v = arg();
            auto value = v == "wnd" ? wnd : static_cast<std::uint32_t>(num(v));
            out("SetHwndShm " + std::to_string(x.SetHwndShm(idx, value)));
        } else if (c == "window") {
            std::string cls = arg(), cap = arg();
            wnd = plat::WindowPort::create(cls, cap, [](std::uint32_t m, std::uint32_t w, std::int32_t l) {
                g_last = m;
                out("msg " + std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
                if (m == plat::kWmClose) {
                    out("closed");
                    g_closed = true;
                }
            });
            out("window " + std::to_string(wnd));
        } else if (c == "pump" || c == "until") {
            std::uint32_t want = c == "until" ? static_cast<std::uint32_t>(num(arg())) : 0;
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(num(arg()));
            g_last = 0;
            while (!g_closed && !(want != 0 && g_last == want) && std::chrono::steady_clock::now() < end)
                plat::pump(20);
            out("pumped");
        } else if (c == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(num(arg())));
            out("slept");
        } else if (c == "wait") {
            std::string line;
            std::getline(std::cin, line);
            out("go");
        } else if (c == "post") {
            auto id = static_cast<plat::WindowId>(num(arg()));
            auto msg = static_cast<std::uint32_t>(num(arg()));
            auto w = static_cast<std::uint32_t>(num(arg()));
            auto l = static_cast<std::int32_t>(num(arg()));
            out(std::string("post ") + (plat::postMessage(id, msg, w, l) ? "1" : "0"));
        } else if (c == "find") {
            std::string cls = arg(), cap = arg();
            out("found " + std::to_string(plat::findWindow(cls == "-" ? nullptr : cls.c_str(),
                                                           cap == "-" ? nullptr : cap.c_str())));
        } else if (c == "handoff") {
            auto id = static_cast<plat::WindowId>(num(arg()));
            auto value = static_cast<std::uint32_t>(num(arg()));
            int fds[2];
            if (::pipe(fds) != 0)
                return 3;
            bool ok = plat::postHandle(id, fds[1], value);
            ::close(fds[1]);
            char buf[16] = {};
            ssize_t n = ok ? ::read(fds[0], buf, sizeof buf - 1) : 0;
            out(std::string("handoff ") + (ok ? "1 " : "0 ") +
                std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0));
        } else if (c == "take") {
            auto pid = static_cast<std::uint32_t>(num(arg()));
            auto value = static_cast<std::uint32_t>(num(arg()));
            int fd = plat::takeHandedOver(pid, value);
            if (fd >= 0) {
                ssize_t w = ::write(fd, "ok", 2);
                (void)w;
                ::close(fd);
            }
            out(std::string("take ") + (fd >= 0 ? "1" : "0"));
        } else if (c == "dump") {
            auto idx = static_cast<std::int32_t>(num(arg()));
            auto off = static_cast<std::size_t>(num(arg()));
            auto len = static_cast<std::size_t>(num(arg()));
            int fd = x.GetMapFile(idx);
            struct stat st {};
            if (fd <= 0 || ::fstat(fd, &st) != 0 || off + len > static_cast<std::size_t>(st.st_size)) {
                out("dump failed");
                continue;
            }
            auto* p = static_cast<unsigned char*>(
                ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0));
            std::string hex;
            char b[3];
            for (std::size_t k = 0; k < len; ++k) {
                std::snprintf(b, sizeof b, "%02X", p[off + k]);
                hex += b;
            }
            ::munmap(p, static_cast<std::size_t>(st.st_size));
            out("dump " + hex);
        } else if (c == "hold") {
            auto m = plat::NamedMutex::open(arg());
            if (!m || !m->lock()) {
                out("hold failed");
                return 4;
            }
            out("locked");
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        } else {
            out("unknown " + c);
            return 1;
        }
    }
    return 0;
}
