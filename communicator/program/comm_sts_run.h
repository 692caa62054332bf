// The status window's logic: check the command file, hand it to the link,
// poll the result every 500 ms and report it exactly once (151, the result,
// 108, or 113 when cancelled). The Qt window is a thin view over it.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "program/link_api.h"
#include "program/meltrin_ini.h"

namespace comm {

class CommStsRun {
public:
    struct Hooks {
        std::function<void(bool)> setTimer;  // poll timer on (500 ms) / off
        std::function<void()> close;         // close the window (program's own close)
        std::function<void(const std::string&)> statusChanged;
        std::function<void()> restoreMainWindow;
        std::function<void(bool)> busy;  // busy cursor
    };

    CommStsRun(CommState& st, MeltrinIni& ini, LinkApi& link, Sleeper& sleeper, Hooks hooks)
        : st_(st), ini_(ini), link_(link), sleeper_(sleeper), h_(std::move(hooks))
    {
    }

    // Load step; false when the window is to close at its first activation.
    bool load();
    // First activation: closes, or starts the transfer (with `windowId` as
    // the caller window).
    void activate(std::uint32_t windowId);
    void tick();
    // Cancel button, Ctrl+Break, close box, outside close: one step.
    void cancel();

    bool reported() const { return reported_; }
    int reportedNumber() const { return reportedNumber_; }
    bool closeOnActivate() const { return closeOnActivate_; }
    bool hiddenRun() const { return hidden_; }  // first field 0: nothing shown

    // Screen texts.
    std::string caption = "Communication Status", termLabel, status, button = "Cancel";
    std::array<std::string, 11> StatusTexts;

private:
    bool LoadCommStsScreen();
    bool CheckCmdFile(std::string& firstField);
    void finish(int message, int statusIndex);

    CommState& st_;
    MeltrinIni& ini_;
    LinkApi& link_;
    Sleeper& sleeper_;
    Hooks h_;
    bool closeOnActivate_ = false, transferStarted_ = false, reported_ = false, hidden_ = false;
    int reportedNumber_ = 0;
};

}  // namespace comm
