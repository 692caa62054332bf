#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

#include "kavora/app.h"
#include "kavora/runtime.h"
#include "plat/process.h"

namespace kavora {

namespace {
// The program the innermost ShellAndWait waits for.
plat::Process* g_child = nullptr;
}

bool ShellRunning() { return g_child && g_child->wait(0) == plat::kWaitTimeout; }

void WaitForShell()
{
    if (g_child)
        g_child->wait(plat::kInfinite);
}

void WaitForProcessEnd(plat::Process& child)
{
    QEventLoop loop;
    auto check = [&] {
        if (child.wait(0) != plat::kWaitTimeout)
            loop.quit();
    };
    // Sleep on the process-end signal instead of polling in a tight loop;
    // the windows keep repainting and taking input inside the loop.
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer timer;
    if (child.pollFd() >= 0) {
        notifier = std::make_unique<QSocketNotifier>(child.pollFd(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, check);
        timer.setInterval(1000);  // safety net only
    } else {
        timer.setInterval(20);
    }
    QObject::connect(&timer, &QTimer::timeout, &loop, check);
    timer.start();
    if (child.wait(0) == plat::kWaitTimeout)
        loop.exec();
}

bool ShellAndWait(std::string_view commandLine)
{
    // Handlers run while we wait; one that starts another program waits
    // for the first one to end.
    while (ShellRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    plat::StartResult started = plat::startProcess(commandLine, plat::Show::Hide, {}, plat::Lifetime::EndsWithStarter);
    if (started.process.pid() == 0) {
        logLine("could not start [" + std::string(commandLine) + "] (error " + std::to_string(started.error) + ")");
        return false;
    }
    plat::Process& child = started.process;
    plat::Process* outer = g_child;
    g_child = &child;
    WaitForProcessEnd(child);
    g_child = outer;
    child.close();
    return true;
}

}  // namespace kavora
