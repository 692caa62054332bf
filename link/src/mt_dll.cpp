// The link control exports: create the shared objects, start and stop the
// engine and the timer program, hand command files and table loads to the
// engine and report its result.
#include "mt_dll.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "mt_dll_state.h"
#include "plat/handoff.h"
#include "plat/module.h"
#include "plat/path.h"
#include "plat/winmsg.h"

namespace kv::link {

LibraryState& state()
{
    static LibraryState s;
    return s;
}

namespace {

using namespace std::chrono_literals;

long envMs(const char* name, long def)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return def;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return (*end == 0 && n >= 0) ? n : def;
}

bool running(plat::Process& p) { return p.pid() != 0 && p.exitCode() == plat::kStillActive; }

// EngineWnd once the engine has published it; 0 after the bound or when the
// engine this library started has ended.
std::uint32_t waitForEngineWindow()
{
    LibraryState& s = state();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(envMs("KAVORA_LINK_WAIT_MS", 5000));
    for (;;) {
        auto wnd = s.objects.GetManageWnd(1);
        if (wnd != 0)
            return wnd;
        if (s.engine.pid() != 0 && !running(s.engine))
            return 0;
        if (std::chrono::steady_clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for(20ms);
    }
}

std::int32_t unreachable()
{
    state().objects.SetReturnCell(0, kEngineUnreachable);
    return kEngineUnreachable;
}

plat::StartResult startChild(const std::string& folder, const char* name, plat::Show show)
{
    std::string cmd = "\"" + plat::appendSlash(folder) + name + "\"";
    // The engine and the timer serve this process alone: they end with it.
    return plat::startProcess(cmd, show, {}, plat::Lifetime::EndsWithStarter);
}

// A child started moments before may not have published its window when
// EndMT posted WM_DESTROY: it is posted once the window shows, so the child
// ends by itself rather than by force.
void endChild(plat::Process& p, long boundMs, int wndIndex, bool posted)
{
    if (p.pid() == 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (p.wait(50) != plat::kWaitObject0) {
        if (!posted) {
            if (std::uint32_t wnd = state().objects.GetManageWnd(wndIndex); wnd != 0) {
                plat::postMessage(wnd, WM_DESTROY, 0, 0);
                posted = true;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "mt_dll: process %u did not end in %ld ms; ended by force\n", p.pid(), boundMs);
            p.terminate(1);
            p.wait(plat::kInfinite);
            break;
        }
    }
    p.close();
    p = plat::Process();
}

}  // namespace

}  // namespace kv::link

using namespace kv::link;

std::int32_t InitMT(std::int32_t debugLevel)
{
    LibraryState& s = state();
    s.opened = true;
    int r = s.objects.open(SharedObjects::Mode::CreateOrOpen, -1, -11);
    if (r != 0)
        return r;
    s.objects.initialise(debugFlagFrom(debugLevel));

    std::string native = plat::moduleFolderOf(reinterpret_cast<const void*>(&InitMT));
    if (native.empty())
        return -21;
    std::string folder = plat::toWindows(native);
    // Hidden exactly when the low 16 bits are 0.
    plat::Show show = (debugLevel & 0xFFFF) == 0 ? plat::Show::Hide : plat::Show::Show;
    auto engine = startChild(folder, "MeltrnRs", show);
    if (engine.error != 0 || engine.process.pid() == 0)
        return -21;
    s.engine = std::move(engine.process);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto timer = startChild(folder, "MeltrnTm", show);
    if (timer.error != 0 || timer.process.pid() == 0)
        return -22;
    s.timer = std::move(timer.process);
    s.objects.write(kManage, [&](std::uint8_t* p, std::size_t) {
        putU32(p + kEnginePid, s.engine.pid());
        putU32(p + kTimerPid, s.timer.pid());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return 0;
}

std::int32_t SetHwndShm(std::int32_t index, std::uint32_t hwnd)
{
    if (index < 0 || index >= static_cast<std::int32_t>(kManageCells))
        return -1;
    return state().objects.writeS32(kManage, 4 * static_cast<std::size_t>(index), static_cast<std::int32_t>(hwnd)) ? 0
                                                                                                                   : -1;
}

std::int32_t CnvDataLoad()
{
    LibraryState& s = state();
    if (!s.objects.complete())
        return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto wnd = waitForEngineWindow();
    if (wnd == 0)
        return unreachable();
    // Busy before the post, as the engine itself sets it, so a poll right
    // after this call already sees the load under way.
    s.objects.SetReturnCell(-1, 0);
    if (!plat::postMessage(wnd, UM_CNVDATALOAD, 0, 0))
        return unreachable();
    return 0;
}

std::int32_t SetHcomShm()
{
    LibraryState& s = state();
    // Only the number: the descriptor itself travels with the run message.
    return s.objects.writeS32(kManage, kModemPortHandle, s.modemPort) ? 0 : -1;
}

std::int32_t SetMMPidShm(std::int32_t pid) { return state().objects.writeS32(kManage, kModemOwnerPid, pid) ? 0 : -1; }

std::int32_t SetCmdfnmShm(const char* path, std::int32_t useModem)
{
    LibraryState& s = state();
    if (!s.objects.complete())
        return -1;
    char shortPath[kCmdFilePathSize] = {};
    std::uint32_t n = path ? plat::GetShortPathName(path, shortPath, sizeof shortPath) : 0;
    if (n == 0 || n >= kCmdFilePathSize) {
        // No short form, or one that would not fit: store nothing rather
        // than a truncated path that may name another file.
        s.objects.SetReturnCell(0, 2);
        return 2;
    }
    s.objects.write(kManage, [&](std::uint8_t* p, std::size_t) {
        std::memcpy(p + kCmdFilePath, shortPath, kCmdFilePathSize);
        putS32(p + kUseModemHandle, useModem);
    });
    auto wnd = waitForEngineWindow();
    if (wnd == 0)
        return unreachable();
    s.objects.SetReturnCell(1, 0);
    // A run over the modem line: a duplicate of the open port goes ahead of
    // the run message on the same connection, labelled with its number (the
    // kernel supplies our pid). The engine closes it when the run ends.
    if (useModem == 1 && s.modemPort >= 0 &&
        !plat::postHandle(wnd, s.modemPort, static_cast<std::uint32_t>(s.modemPort)))
        std::fprintf(stderr, "mt_dll: the modem port could not be handed to the engine\n");
    if (!plat::postMessage(wnd, UM_RUNCMDFILE, 0, 0))
        return unreachable();
    return 0;
}

std::int32_t EndMT()
{
    LibraryState& s = state();
    bool started = s.engine.pid() != 0 || s.timer.pid() != 0;
    std::uint32_t engineWnd = s.objects.GetManageWnd(1);
    std::uint32_t timerWnd = s.objects.GetManageWnd(2);
    if (engineWnd != 0)
        plat::postMessage(engineWnd, WM_DESTROY, 0, 0);
    if (started)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (timerWnd != 0)
        plat::postMessage(timerWnd, WM_DESTROY, 0, 0);
    if (started)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    long bound = envMs("KAVORA_LINK_ENDMT_MS", 30000);
    endChild(s.timer, bound, 2, timerWnd != 0);
    endChild(s.engine, bound, 1, engineWnd != 0);
    if (started)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s.objects.close();
    if (s.opened) {
        for (int i = 0; i < kObjectCount; ++i) {
            plat::NamedMutex::unlink(kMutexNames[i]);
            plat::NamedMapping::unlink(kMappingNames[i]);
        }
        s.opened = false;
    }
    return 0;
}

std::int32_t GetMapFile(std::int32_t index) { return state().objects.mappingFd(index); }

std::int32_t GetMutex(std::int32_t index) { return state().objects.mutexFd(index); }

std::int32_t SetCtrlBreak()
{
    // Only the two bytes of BreakRequest; the reserved pair after it stays.
    return state().objects.write(kManage, [](std::uint8_t* p, std::size_t) { putU16(p + kBreakRequest, kBreakValue); })
               ? 0
               : -1;
}

std::int32_t GetReturnCode()
{
    LibraryState& s = state();
    std::int32_t busy = 0, code = 0;
    if (!s.objects.read(kReturn, [&](const std::uint8_t* p, std::size_t) {
            busy = getS32(p + kReturnBusy);
            code = getS32(p + kReturnCode);
        }))
        return kEngineUnreachable;
    if (busy == 0)
        return code;
    // An engine that died mid-run never clears Busy.
    if (s.engine.pid() != 0 && !running(s.engine))
        return unreachable();
    return -1;
}
