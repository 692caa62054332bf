// Access to the ten shared objects under their discipline: wait on the
// object's own mutex (no time-out), read or write through its view, flush
// after a write, release. Nobody holds two of the ten mutexes at once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "link/layout.h"
#include "plat/named_mutex.h"
#include "plat/shm.h"

namespace kv::link {

class SharedObjects {
public:
    enum class Mode { CreateOrOpen, OpenOnly };

    // Opens the ten mutexes, then the ten mappings, in index order. Returns 0,
    // or the negative number of the first failure: mutex i gives
    // mutexFailBase - i, mapping i gives mappingFailBase - i. What opened
    // before a failure stays open.
    int open(Mode mode, int mutexFailBase, int mappingFailBase);
    // Closes the mappings, then the mutexes, in index order.
    void close();
    bool complete() const;

    int mutexFd(int i) const;    // 0 outside 0..9 or when not open
    int mappingFd(int i) const;  // likewise

    // Runs f(data, size) under object i's mutex. False (and f not run) when
    // the object is not open or its mutex cannot be taken.
    bool read(int i, const std::function<void(const std::uint8_t*, std::size_t)>& f);
    bool write(int i, const std::function<void(std::uint8_t*, std::size_t)>& f);

    // Initial contents as InitMT sets them, each object under its own mutex.
    bool initialise(std::int32_t debugFlag);

    // Engine-side operations. n is 0..2 for timers 1..3.
    int StartTimer(int n, std::int32_t count);
    // 1 while the timer runs, 0 once expired, -1 for a bad n. A set flag
    // with a count still above 0 means a restart raced the old expiry: running.
    int TimerRunning(int n);
    std::int32_t GetLineState();
    void SetLineState(std::int32_t value);
    std::int32_t GetRtsState();
    // The port call comes first, then the cell; the port is the caller's.
    void RaiseRts();
    void LowerRts();
    void setRtsPort(std::function<void(bool raise)> port) { rtsPort_ = std::move(port); }
    std::uint32_t GetManageWnd(int i);
    std::int32_t GetModemPortHandle();
    std::int32_t GetManageFlag(int which);  // 0 BreakRequest (16 bits), 1 UseModemHandle, else -1
    void SetManageFlag(int which, std::int32_t value);
    void SetLineMode(std::int32_t mode);
    void SetReturnCell(std::int32_t busy, std::int32_t code);
    std::pair<std::int32_t, std::int32_t> GetReturnCell();

    std::int32_t readS32(int i, std::size_t offset, std::int32_t ifMissing = 0);
    bool writeS32(int i, std::size_t offset, std::int32_t value);

private:
    // Runs f on mapping i while holding its mutex; false when i is not open.
    bool locked(int i, const std::function<void(plat::NamedMapping&)>& f);

    std::array<plat::NamedMutex, kObjectCount> mutexes_;
    std::array<plat::NamedMapping, kObjectCount> mappings_;
    std::function<void(bool)> rtsPort_;
};

}  // namespace kv::link
