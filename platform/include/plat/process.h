// Starting and watching other programs: Windows command-line rules, but no
// shell, no PATH, no current-folder search and no inherited descriptors.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "plat/error.h"
#include "plat/init.h"

namespace plat {

constexpr std::uint32_t kStillActive = 259;        // exitCode() while running
constexpr std::uint32_t kWaitObject0 = 0;          // wait(): ended
constexpr std::uint32_t kWaitTimeout = 258;        // wait(): still running
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;  // wait() on a handle that holds no process
constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

class Process {
public:
    Process();
    Process(Process&&) noexcept;
    Process& operator=(Process&&) noexcept;
    ~Process();  // closes the handle; never kills

    std::uint32_t pid() const;  // 0 when not started
    // 259 while running, then the exit status, the terminate() code or
    // 128 + signal. A process we did not start reports 0 once ended.
    std::uint32_t exitCode();
    // 0 when ended, 258 on time-out, kWaitFailed without a process;
    // kInfinite waits without limit.
    std::uint32_t wait(std::uint32_t ms);
    // SIGKILL; exitCode() then reports `code`. False when it had already
    // ended or is not ours to end.
    bool terminate(std::uint32_t code);
    // Asks a still-running child of this process to end (SIGTERM) and
    // returns at once. False when it had ended or is not our child.
    bool requestClose();
    // Readable once the process has ended (for event loops); -1 when closed
    // (or on kernels without pidfds, where wait() looks by time instead).
    int pollFd() const;
    void close();

    struct State;

private:
    friend struct ProcessAccess;
    std::shared_ptr<State> s_;
};

struct StartResult {
    Process process;
    Code error = 0;  // != 0 -> process.pid() == 0
};

// Whether a started program may outlive us. A program we start and wait for
// ends with us (whatever ends us, within a second): left alone it would go
// on with work nobody waits for any more, and hold what the next run needs.
// Only programs built on plat::init() obey this.
enum class Lifetime { Own, EndsWithStarter };

// Program token: quoted -> up to the closing quote; unquoted -> the shortest
// blank-separated prefix that names an executable file (".exe" optional).
// A bare name is looked for only in programFolder(). The tail after exactly
// one blank reaches the child verbatim as its single argument. `cwd` is a
// Windows path (empty: inherit). Never throws: failure -> pid 0 + code.
StartResult startProcess(std::string_view commandLine, Show show, std::string_view cwd = {},
                         Lifetime lifetime = Lifetime::Own);

// Called by plat::init(): when the starter asked for it, ends this process
// (SIGKILL) as soon as the process that started it has ended, or at once
// when it ended before we looked. The starter is followed by its id and
// start time, not as our parent: a wrapper that runs us as its own child
// does not matter. `KAVORA_STARTER=<pid>:<start time>` (field 22 of
// /proc/<pid>/stat) asks for it; scripts may set it for their own process.
void endWithStarter();

// A handle on a running process by id (our own children keep their exit
// code; for others the code is unknown and reported as 0).
Result<Process> openProcess(std::uint32_t pid);

// The id of this process.
std::uint32_t currentProcessId();

// Reads every key waiting on a console (a terminal descriptor) without
// waiting; true when one of them is `key`. Not a terminal: false.
bool consoleKeyPressed(int consoleFd, char key);

// Reaps children whose handles were closed while they ran. Every process
// call does this too; event loops may call it when idle.
void reapClosedChildren();

}  // namespace plat
