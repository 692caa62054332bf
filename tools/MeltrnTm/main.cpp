// MeltrnTm: counts the engine's waits in ticks. No visible window; it opens
// the shared objects, publishes its window in TimerWnd and ends on WM_DESTROY.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "link/cells.h"
#include "plat/init.h"
#include "plat/winmsg.h"
#include "plat/winmsg_qt.h"

using namespace kv::link;

namespace {

int tickMs()
{
    const char* v = std::getenv("MELTRNTM_TICK_MS");
    if (v && *v) {
        int n = std::atoi(v);
        if (n >= 1 && n <= 1000)
            return n;
    }
    return 100;
}

// One tick: each running count loses 1; a count this tick brought to 0 sets
// its flag, written only after the count's mutex is released.
void tick(SharedObjects& objects)
{
    for (int n = 0; n < 3; ++n) {
        bool expired = false;
        objects.write(kTimerCell1 + n, [&](std::uint8_t* p, std::size_t) {
            std::int32_t c = getS32(p);
            if (c > 0) {
                putS32(p, c - 1);
                expired = c == 1;
            }
        });
        if (expired)
            objects.writeS32(kTimeoutCell1 + n, 0, 1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    QCoreApplication app(argc, argv);
    plat::enableQtMessageDelivery();

    SharedObjects objects;
    // The objects may still be on their way when we start: retry for 2 s.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int r;
    while ((r = objects.open(SharedObjects::Mode::OpenOnly, -11, -21)) != 0) {
        if (std::chrono::steady_clock::now() >= until) {
            std::fprintf(stderr, "MeltrnTm: cannot open the shared objects (%d)\n", r);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool trace = objects.readS32(kManage, kDebugFlag) != 0;
    long counts[3] = {0, 0, 0};

    plat::WindowId wnd =
        plat::WindowPort::create("MeltrnTm", "MeltrnTm", [&](std::uint32_t msg, std::uint32_t, std::int32_t) {
            if (msg == WM_DESTROY) {
                if (trace)
                    std::fprintf(stderr, "MeltrnTm: WM_DESTROY\n");
                QCoreApplication::exit(0);
                return;
            }
            if (msg >= UM_LINEUP && msg <= UM_TIMEREND) {
                long& c = counts[msg - UM_LINEUP];
                ++c;
                if (trace)
                    std::fprintf(stderr, "MeltrnTm: message %u (%ld)\n", msg, c);
            }
        });
    if (wnd == 0) {
        std::fprintf(stderr, "MeltrnTm: cannot register its window\n");
        return 1;
    }
    objects.writeS32(kManage, kTimerWnd, static_cast<std::int32_t>(wnd));

    // Ticks are scheduled against a monotonic clock so that a late tick does
    // not shift the ones after it. Missed ticks are dropped, not caught up:
    // a burst would shorten a count the engine has just written.
    const int period = tickMs();
    QElapsedTimer clock;
    clock.start();
    qint64 next = period;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        qint64 now = clock.elapsed();
        tick(objects);
        next += period;
        if (next <= now)
            next = now + period;
        timer.start(static_cast<int>(next - clock.elapsed() > 0 ? next - clock.elapsed() : 0));
    });
    timer.start(period);
    int rc = app.exec();
    plat::WindowPort::destroy(wnd);
    objects.close();
    return rc;
}
