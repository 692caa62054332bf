// Posted window messages delivered through the Qt event loop: one notifier
// on the receiver's event fd, one message dispatched per event-loop turn.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>

#include "plat/winmsg.h"
#include "plat/winmsg_qt.h"

namespace plat {

namespace {

class Delivery : public QObject {
public:
    void watch()
    {
        int fd = winmsg::eventFd();
        if (fd < 0 || (notifier_ && notifier_->socket() == fd))
            return;
        delete notifier_;
        notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            winmsg::drain();
            schedule();
        });
        winmsg::drain();
        schedule();
    }

private:
    void schedule()
    {
        if (scheduled_ || inHandler_ || !winmsg::pending())
            return;
        scheduled_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                scheduled_ = false;
                if (inHandler_)
                    return;  // a handler's nested loop: the outer turn picks it up
                inHandler_ = true;
                winmsg::dispatchOne();
                inHandler_ = false;
                schedule();
            },
            Qt::QueuedConnection);
    }

    QSocketNotifier* notifier_ = nullptr;
    bool scheduled_ = false;
    bool inHandler_ = false;
};

}  // namespace

void enableQtMessageDelivery()
{
    static Delivery* d = nullptr;
    if (d)
        return;
    d = new Delivery;
    if (auto* app = QCoreApplication::instance())
        d->setParent(app);
    winmsg::setListenHook([] { d->watch(); });
}

}  // namespace plat
