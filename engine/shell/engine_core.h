// The engine's message handlers, free of any window: what the view does
// with the run, load and debug messages and the two timer buttons.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "command_runner.h"
#include "link/cells.h"
#include "table_loader.h"

namespace engine {

class EngineCore {
public:
    struct Hooks {
        std::function<void(const std::string&)> showCommandFile;  // item 1002, code page 1252
        std::function<void(const std::string&)> showDebugText;    // item 1007
        std::function<void()> quit;                               // WM_DESTROY
    };

    EngineCore(std::unique_ptr<CommandRunner> runner, TableLoader loader);

    // Start order: open the ten mutexes, then the ten mappings (open-only),
    // register the window, publish EngineWnd. 0, or -11-i / -21-i for an
    // object that cannot be opened, -31 when no window can be registered.
    // On failure EngineWnd stays 0 and a line goes to stderr.
    int start(Hooks hooks);
    void stop();

    std::uint32_t window() const { return wnd_; }
    kv::link::SharedObjects& objects() { return objects_; }

    void handle(std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam);
    int OnRunCmdFile();
    int OnCnvDataLoad();
    void OnDebugMsg(std::int32_t kind, std::int32_t value);
    void OnTimerStart();
    void OnTimerEnd();

private:
    void postToTimer(std::uint32_t msg);

    std::unique_ptr<CommandRunner> runner_;
    TableLoader loader_;
    kv::link::SharedObjects objects_;
    Hooks hooks_;
    std::uint32_t wnd_ = 0;
};

}  // namespace engine
