// platcli commands for processes, single instance and the code page.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "cli.h"
#include "plat/ansi.h"
#include "plat/instance.h"
#include "plat/process.h"

namespace {

using platcli::Args;

// On false, out is left as it was. The callers declare their variable without a value, so they
// must return before using it, as their usage checks do.
bool parseShow(const std::string& s, plat::Show& out)
{
    if (s == "hide")
        out = plat::Show::Hide;
    else if (s == "show")
        out = plat::Show::Show;
    else
        return false;
    return true;
}

platcli::Register startCmd("start", "<hide|show> <commandline> [--wait] [--tied]", [](const Args& a) {
    plat::Show show;
    if (a.size() < 2 || !parseShow(a[0], show))
        return platcli::usage("start");
    bool wait = false, tied = false;
    // The options may come in either order but once each: a repeated one fails its "not yet set"
    // test and ends in the usage text, before any process is started.
    for (std::size_t i = 2; i < a.size(); ++i) {
        if (a[i] == "--wait" && !wait)
            wait = true;
        else if (a[i] == "--tied" && !tied)
            tied = true;
        else
            return platcli::usage("start");
    }
    auto r = plat::startProcess(a[1], show, {}, tied ? plat::Lifetime::EndsWithStarter : plat::Lifetime::Own);
    if (r.error)
        return platcli::fail(r.error);
    // With --wait the command blocks without limit and reports the exit code. Otherwise it prints
    // the process id and returns at once, while the process may still be running.
    if (wait) {
        r.process.wait(plat::kInfinite);
        std::printf("exit=%u\n", r.process.exitCode());
    } else {
        std::printf("pid=%u\n", r.process.pid());
    }
    return 0;
});

platcli::Register pollCmd("poll", "<ms> <hide|show> <commandline> [--terminate-after <ms> --code <n>]",
                          [](const Args& a) {
                              plat::Show show;
                              if (a.size() < 3 || !parseShow(a[1], show))
                                  return platcli::usage("poll");
                              // atol gives 0 for a word without a number, which the check on every
                              // below refuses.
                              const long every = std::atol(a[0].c_str());
                              // -1 means no termination is due; 0 is a real value and ends the
                              // process right after the first sample.
                              long terminateAfter = -1;
                              std::uint32_t code = 1;
                              // Options are read as pairs, and i + 1 keeps the value's index
                              // inside the list. A lone last word is skipped by this loop and
                              // caught by the remainder test after it: 4 words leave (4 - 3) % 2 =
                              // 1, so usage.
                              for (std::size_t i = 3; i + 1 < a.size(); i += 2) {
                                  if (a[i] == "--terminate-after")
                                      terminateAfter = std::atol(a[i + 1].c_str());
                                  else if (a[i] == "--code")
                                      code = static_cast<std::uint32_t>(std::strtoul(a[i + 1].c_str(), nullptr, 10));
                                  else
                                      return platcli::usage("poll");
                              }
                              if (every <= 0 || (a.size() - 3) % 2 != 0)
                                  return platcli::usage("poll");
                              auto r = plat::startProcess(a[2], show);
                              if (r.error)
                                  return platcli::fail(r.error);
                              using Clock = std::chrono::steady_clock;
                              const auto start = Clock::now();
                              // Each due time is counted from the previous due time, not from now,
                              // so the time spent printing does not add up over many samples.
                              auto next = start;
                              for (;;) {
                                  // The code is printed before it is tested, so the last line
                                  // shows the final exit code. Any value other than kStillActive
                                  // ends the loop.
                                  std::uint32_t c = r.process.exitCode();
                                  std::printf("code=%u\n", c);
                                  std::fflush(stdout);
                                  if (c != plat::kStillActive)
                                      return 0;
                                  next += std::chrono::milliseconds(every);
                                  auto until = next;
                                  bool killNow = false;
                                  if (terminateAfter >= 0) {
                                      // A termination due before or at the next sample shortens
                                      // the sleep. With 500 ms steps and a limit of 700, samples
                                      // come at 0 and 500; then next is 1000, the sleep ends at
                                      // 700, the process is terminated and the following sample is
                                      // taken at once.
                                      auto at = start + std::chrono::milliseconds(terminateAfter);
                                      if (at <= until) {
                                          until = at;
                                          killNow = true;
                                      }
                                  }
                                  std::this_thread::sleep_until(until);
                                  if (killNow) {
                                      r.process.terminate(code);
                                      // Cleared so that terminate is called once only; later
                                      // rounds just sample until the exit code changes.
                                      terminateAfter = -1;
                                  }
                              }
                          });

platcli::Register instanceCmd("instance", "<name> <seconds> [--then-start <commandline>]", [](const Args& a) {
    if (a.size() != 2 && !(a.size() == 4 && a[2] == "--then-start"))
        return platcli::usage("instance");
    // The lock object must stay in scope through the sleep below, since the sleep is what gives a
    // second instance something to run into. Only AlreadyRunning is turned away; any other status
    // goes on as acquired.
    auto lock = plat::InstanceLock::tryAcquire(a[0]);
    if (lock.status() == plat::InstanceLock::Status::AlreadyRunning) {
        std::printf("already-running\n");
        return 1;
    }
    std::printf("acquired\n");
    // Output to a pipe is buffered, so without this flush a script waiting for "acquired" would
    // see it only after the sleep.
    std::fflush(stdout);
    if (a.size() == 4) {
        // The program is started while the lock object is alive, and nothing waits for it, so it
        // can outlast this command.
        auto r = plat::startProcess(a[3], plat::Show::Hide);
        if (r.error)
            return platcli::fail(r.error);
    }
    // Fractions of a second work: 0.25 becomes 250 ms. A word without a number gives 0 and no
    // pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(std::atof(a[1].c_str()) * 1000)));
    return 0;
});

platcli::Register folderInstanceCmd("folder-instance", "<program> <folder> <seconds>", [](const Args& a) {
    if (a.size() != 3)
        return platcli::usage("folder-instance");
    // Works as the instance command does, but the lock is asked for by program and folder
    // together, and no further program can be started.
    auto lock = plat::InstanceLock::tryAcquireInFolder(a[0], a[1]);
    if (lock.status() == plat::InstanceLock::Status::AlreadyRunning) {
        std::printf("already-running\n");
        return 1;
    }
    std::printf("acquired\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(std::atof(a[2].c_str()) * 1000)));
    return 0;
});

platcli::Register ansiCmd("ansi", "to-utf8|from-utf8  (stdin -> stdout; exit 3 when lossy)", [](const Args& a) {
    if (a.size() != 1 || (a[0] != "to-utf8" && a[0] != "from-utf8"))
        return platcli::usage("ansi");
    // Stream buffer iterators take every byte, blanks and line ends included, which formatted
    // reading would skip.
    std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    bool lossy = false;
    // Only from-utf8 is given the lossy flag, so to-utf8 cannot exit with 3. The converted text is
    // written out even when it is lossy.
    std::string out = a[0] == "to-utf8" ? plat::ansi::toUtf8(in) : plat::ansi::fromUtf8(in, &lossy);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return lossy ? 3 : 0;
});

}  // namespace
