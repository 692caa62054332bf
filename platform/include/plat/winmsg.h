// Posted window messages between processes. A window is a 32-bit id,
// (pid << 10) | n; each process with windows listens on its own socket in
// the namespace's wnd/ folder. Delivery runs in the owner's event loop (Qt,
// see plat/winmsg_qt.h) or in pump() for programs without one.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace plat {

using WindowId = std::uint32_t;

constexpr std::uint32_t kWmDestroy = 0x0002;
constexpr std::uint32_t kWmClose = 0x0010;

using MessageHandler = std::function<void(std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam)>;

class WindowPort {
public:
    // Registers a window of this process; 0 on failure (stderr line).
    static WindowId create(std::string_view className, std::string_view caption, MessageHandler handler);
    static bool setCaption(WindowId id, std::string_view caption);
    static void destroy(WindowId id);
};

// Never blocks. False for id 0, a missing endpoint, a dead peer or a full queue.
bool postMessage(WindowId id, std::uint32_t msg, std::uint32_t wParam = 0, std::int32_t lParam = 0);

// Window by class and caption, case-insensitive; null matches any. Entries
// of processes that have ended are ignored and removed. The lowest id wins.
WindowId findWindow(const char* className, const char* caption);

std::uint32_t windowPid(WindowId id);

// Delivery without Qt: waits up to timeoutMs (-1: no limit) for messages and
// dispatches everything queued, one handler at a time. Returns the number
// dispatched.
int pump(int timeoutMs);

namespace winmsg {
// For event-loop integrations: an fd readable when messages may be waiting
// (-1 before the first window is created).
int eventFd();
// Takes in whatever has arrived, without waiting.
void drain();
// Dispatches the oldest queued message; false when none is queued or a
// handler is already running (handlers never nest).
bool dispatchOne();
bool pending();
// Called whenever the receiver starts listening (so an integration can watch eventFd()).
void setListenHook(std::function<void()> hook);
// Tests: accept only peers with this uid instead of our own.
void setExpectedPeerUidForTest(std::uint32_t uid);
}  // namespace winmsg

}  // namespace plat
