/*
 * Turns SIGTERM and SIGINT into a handler call from the Qt event loop, where ordinary code may
 * run. The signal handler writes a byte to a pipe, and a notifier on the read end wakes the loop.
 */
#include "plat/termination.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>

namespace plat {

namespace {

int g_pipe[2] = {-1, -1};

// Only async-signal-safe work here: the loop does the rest.
void onSignal(int)
{
    const int saved = errno;
    char c = 1;
    (void)!::write(g_pipe[1], &c, 1);
    errno = saved;
}

}  // namespace

void onTerminationRequest(QObject* context, std::function<void()> handler)
{
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGINT, &sa, nullptr);
    }
    auto* note = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(note, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        char buf[16];
        // Non-blocking, so this stops once the pipe is empty; several quick signals can give one
        // call.
        while (::read(g_pipe[0], buf, sizeof buf) > 0) {}
        handler();
    });
}

}  // namespace plat
