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
bool g_running = false;
}

bool ShellRunning()
{
    return g_running;
}

void ShellAndWait(std::string_view commandLine)
{
    // Handlers run while we wait; one that starts another program waits
    // for the first one to end.
    while (g_running)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    plat::StartResult started = plat::startProcess(commandLine, plat::Show::Hide);
    if (started.process.pid() == 0) {
        logLine("could not start [" + std::string(commandLine) + "] (error " + std::to_string(started.error) + ")");
        return;
    }
    plat::Process& child = started.process;
    g_running = true;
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
            timer.setInterval(1000);   // safety net only
        } else {
            timer.setInterval(20);
        }
        QObject::connect(&timer, &QTimer::timeout, &loop, check);
        timer.start();
        if (child.wait(0) == plat::kWaitTimeout)
            loop.exec();
    }
    child.close();
    g_running = false;
}

} // namespace kavora
