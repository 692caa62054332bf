// What the line and link code needs of the shared cells, and two ways to
// provide it: the real shared objects (time counted by the timer program) and
// ClockCells, an in-process stand-in whose timers run on a clock.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kv::link {
class SharedObjects;
}

namespace engine {

// Milliseconds since some fixed point, and a way to let time pass.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() = 0;
    virtual void sleepMs(int ms) = 0;
};

class SteadyClock : public Clock {
public:
    std::int64_t nowMs() override;
    void sleepMs(int ms) override;
};

// Time that moves only when somebody sleeps: tests run without waiting.
class ManualClock : public Clock {
public:
    std::int64_t nowMs() override { return now_; }
    void sleepMs(int ms) override { now_ += ms > 0 ? ms : 0; }
    void advance(std::int64_t ms) { now_ += ms; }

private:
    std::int64_t now_ = 0;
};

// Control-block cells the engine reads, as 32-bit cell indexes.
constexpr int kCellTimerWnd = 2;
constexpr int kCellModemOwnerPid = 76;

class LinkCells {
public:
    virtual ~LinkCells() = default;
    // n is 0..2 for timers 1..3.
    virtual int StartTimer(int n, std::int32_t count) = 0;
    virtual int TimerRunning(int n) = 0;
    virtual std::int32_t GetLineState() = 0;
    virtual void SetLineState(std::int32_t value) = 0;
    virtual std::int32_t GetRtsState() = 0;
    virtual void RaiseRts() = 0;
    virtual void LowerRts() = 0;
    virtual void setRtsPort(std::function<void(bool raise)> port) = 0;
    virtual std::int32_t GetManageFlag(int which) = 0;  // 0 BreakRequest, 1 UseModemHandle
    virtual void SetManageFlag(int which, std::int32_t value) = 0;
    virtual void SetLineMode(std::int32_t mode) = 0;
    virtual std::int32_t GetModemPortHandle() = 0;
    virtual std::uint32_t GetManageWnd(int cell) = 0;
    virtual void SetTimerPortHandle(std::int32_t handle) = 0;
    virtual void SetReturnCell(std::int32_t busy, std::int32_t code) = 0;
    // UM_LINEUP to the timer program's window.
    virtual void PostLineUp() = 0;
    virtual Clock& clock() = 0;
};

// The engine process: the ten shared objects, real time.
class SharedCells : public LinkCells {
public:
    explicit SharedCells(kv::link::SharedObjects& objects) : o_(objects) {}
    int StartTimer(int n, std::int32_t count) override;
    int TimerRunning(int n) override;
    std::int32_t GetLineState() override;
    void SetLineState(std::int32_t value) override;
    std::int32_t GetRtsState() override;
    void RaiseRts() override;
    void LowerRts() override;
    void setRtsPort(std::function<void(bool raise)> port) override;
    std::int32_t GetManageFlag(int which) override;
    void SetManageFlag(int which, std::int32_t value) override;
    void SetLineMode(std::int32_t mode) override;
    std::int32_t GetModemPortHandle() override;
    std::uint32_t GetManageWnd(int cell) override;
    void SetTimerPortHandle(std::int32_t handle) override;
    void SetReturnCell(std::int32_t busy, std::int32_t code) override;
    void PostLineUp() override;
    Clock& clock() override { return clock_; }

private:
    kv::link::SharedObjects& o_;
    SteadyClock clock_;
};

// In-process cells for tests, benches and the harness. Timer n expires when
// now >= start + count x tick. Writes of BreakRequest and LineStateCell can
// be scheduled at times measured from the last resetOrigin().
class ClockCells : public LinkCells {
public:
    explicit ClockCells(Clock& clock, int tickMs = 100);

    void resetOrigin();
    void scheduleBreak(std::int64_t atMs, std::uint16_t value);
    void scheduleLineState(std::int64_t atMs, std::int32_t value);
    // Called on every line-state and flag read: a stand-in for another
    // party that watches the line (the harness's --line-watch).
    void setWatcher(std::function<void()> watcher) { watcher_ = std::move(watcher); }
    int tickMs() const { return tick_; }
    std::int32_t timerPortHandle() const { return timerPortHandle_; }
    std::int32_t lineMode() const { return lineMode_; }
    std::pair<std::int32_t, std::int32_t> returnCell() const { return {busy_, code_}; }
    int lineUpPosts() const { return lineUpPosts_; }
    void setModemPort(std::int32_t handle, std::uint32_t ownerPid)
    {
        modemHandle_ = handle;
        modemOwner_ = ownerPid;
    }

    int StartTimer(int n, std::int32_t count) override;
    int TimerRunning(int n) override;
    std::int32_t GetLineState() override;
    void SetLineState(std::int32_t value) override;
    std::int32_t GetRtsState() override { return rts_; }
    void RaiseRts() override;
    void LowerRts() override;
    void setRtsPort(std::function<void(bool raise)> port) override { rtsPort_ = std::move(port); }
    std::int32_t GetManageFlag(int which) override;
    void SetManageFlag(int which, std::int32_t value) override;
    void SetLineMode(std::int32_t mode) override { lineMode_ = mode; }
    std::int32_t GetModemPortHandle() override { return modemHandle_; }
    std::uint32_t GetManageWnd(int cell) override;
    void SetTimerPortHandle(std::int32_t handle) override { timerPortHandle_ = handle; }
    void SetReturnCell(std::int32_t busy, std::int32_t code) override
    {
        busy_ = busy;
        code_ = code;
    }
    void PostLineUp() override { ++lineUpPosts_; }
    Clock& clock() override { return clock_; }

private:
    struct Pending {
        std::int64_t at;
        bool isBreak;
        std::int32_t value;
    };
    void applyDue();

    Clock& clock_;
    int tick_;
    std::int64_t origin_ = 0;
    std::vector<Pending> pending_;
    std::function<void()> watcher_;
    std::function<void(bool)> rtsPort_;
    std::int64_t start_[3] = {0, 0, 0};
    std::int64_t count_[3] = {0, 0, 0};
    std::int32_t lineState_ = 256, rts_ = 0, lineMode_ = 1, useModem_ = 0, modemHandle_ = -1;
    std::int32_t timerPortHandle_ = -1, busy_ = 0, code_ = 0;
    std::uint32_t modemOwner_ = 0;
    std::uint16_t break_ = 0;
    int lineUpPosts_ = 0;
};

}  // namespace engine
