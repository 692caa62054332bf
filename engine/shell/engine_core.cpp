/*
 * Connects the engine to its callers through shared objects and window messages. start() opens the
 * shared objects, creates the window and publishes its handle; handle() then dispatches each
 * message to a command-file run, a table load or a debug text. Results travel through the return
 * cell, not through the message handlers' return values.
 */
#include "engine_core.h"

#include <cstdio>
#include <cstring>

#include "plat/path.h"
#include "plat/winmsg.h"

namespace engine {

using namespace kv::link;

EngineCore::EngineCore(std::unique_ptr<CommandRunner> runner, TableLoader loader)
    : runner_(std::move(runner)), loader_(std::move(loader))
{
}

int EngineCore::start(Hooks hooks)
{
    hooks_ = std::move(hooks);
    int r = objects_.open(SharedObjects::Mode::OpenOnly, -11, -21);
    if (r != 0) {
        std::fprintf(stderr, "MeltrnRs: cannot open the shared objects (%d); not published\n", r);
        return r;
    }
    // The callback captures this, so the object must neither move nor be destroyed while the
    // window exists.
    wnd_ = plat::WindowPort::create("Mt_rsView", "Mt_rs",
                                    [this](std::uint32_t m, std::uint32_t w, std::int32_t l) { handle(m, w, l); });
    if (wnd_ == 0) {
        std::fprintf(stderr, "MeltrnRs: cannot register its window; not published\n");
        return -31;
    }
    // The handle is published last, when the window and its handler are already in place for
    // whoever reads it.
    if (!objects_.writeS32(kManage, kEngineWnd, static_cast<std::int32_t>(wnd_))) {
        std::fprintf(stderr, "MeltrnRs: cannot write its window into the control block\n");
        return -32;
    }
    return 0;
}

void EngineCore::stop()
{
    if (wnd_)
        plat::WindowPort::destroy(wnd_);
    // Clearing the handle keeps a second stop() from destroying the window again.
    wnd_ = 0;
    objects_.close();
}

void EngineCore::handle(std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam)
{
    switch (msg) {
    case UM_RUNCMDFILE: OnRunCmdFile(); break;
    case UM_CNVDATALOAD: OnCnvDataLoad(); break;
    case UM_DEBUGMSG: OnDebugMsg(static_cast<std::int32_t>(wParam), lParam); break;
    case WM_DESTROY:
        if (hooks_.quit)
            hooks_.quit();
        break;
    default: break;
    }
}

int EngineCore::OnRunCmdFile()
{
    // The extra zeroed byte keeps the path terminated even when the stored field is filled to its
    // last byte.
    char path[kCmdFilePathSize + 1] = {};
    std::uint32_t timerWnd = 0;
    objects_.read(kManage, [&](const std::uint8_t* p, std::size_t) {
        std::memcpy(path, p + kCmdFilePath, kCmdFilePathSize);
        timerWnd = getU32(p + kTimerWnd);
    });
    if (hooks_.showCommandFile)
        hooks_.showCommandFile(path);
    for (int n = 0; n < 3; ++n)
        objects_.StartTimer(n, 0);
    plat::postMessage(timerWnd, UM_TIMERSTART);
    // The return cell gets 1 before the run and 0 together with the result after it, so this order
    // has to stay.
    objects_.SetReturnCell(1, 0);
    int result = runner_ ? runner_->run(path) : 0;
    objects_.write(kManage, [&](std::uint8_t* p, std::size_t) {
        // The timer window is read afresh, as the control block may have changed during the run.
        // The same access clears the modem handle flag.
        timerWnd = getU32(p + kTimerWnd);
        putU32(p + kUseModemHandle, 0);
    });
    plat::postMessage(timerWnd, UM_TIMEREND);
    objects_.SetReturnCell(0, result);
    return 0;
}

int EngineCore::OnCnvDataLoad()
{
    objects_.SetReturnCell(-1, 0);
    std::uint32_t caller = 0;
    std::int32_t debugFlag = 0;
    objects_.read(kManage, [&](const std::uint8_t* p, std::size_t) {
        caller = getU32(p + kCallerWnd);
        debugFlag = getS32(p + kDebugFlag);
    });
    // Without a loader the default outcome is reported.
    TableLoadOutcome r = loader_ ? loader_(plat::currentDirectory()) : TableLoadOutcome{};
    // The step is posted to the caller only when the debug flag is 2; the result goes into the
    // return cell in either case.
    if (debugFlag == 2)
        plat::postMessage(caller, UM_CNVLOADRESULT, static_cast<std::uint32_t>(r.step), r.result);
    objects_.SetReturnCell(0, r.result);
    return r.result;
}

void EngineCore::OnDebugMsg(std::int32_t kind, std::int32_t value)
{
    char text[64];
    std::snprintf(text, sizeof text, "Debug kind=<%d>,value=<%d>", kind, value);
    if (hooks_.showDebugText)
        hooks_.showDebugText(text);
}

// The window is looked up at each call, so no stored handle can go stale.
void EngineCore::postToTimer(std::uint32_t msg) { plat::postMessage(objects_.GetManageWnd(2), msg); }

void EngineCore::OnTimerStart() { postToTimer(UM_TIMERSTART); }

void EngineCore::OnTimerEnd() { postToTimer(UM_TIMEREND); }

}  // namespace engine
