// communicator: runs a command file over the link (the tail names it) or
// opens the command-file editor (a tail of blanks). Results are reported by
// message number; in "/p" and "/f" runs they go to error.txt.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "app/views.h"
#include "filedlg/filedlg.h"
#include "plat/init.h"
#include "plat/instance.h"
#include "plat/path.h"
#include "plat/winmsg_qt.h"
#include "program/shared_procs.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    char c = 1;
    (void)!::write(g_signalPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    // A second copy ends at once, writing nothing.
    auto lock = plat::InstanceLock::tryAcquire("communicator");
    if (lock.status() == plat::InstanceLock::Status::AlreadyRunning)
        return 0;
    const std::string tail = plat::commandTail();
    if (!plat::commandTailPresent() || tail.empty())
        return 0;

    int qargc = 1;
    QApplication app(qargc, argv);
    ui::installQtServices();
    plat::enableQtMessageDelivery();

    comm::CommState st;
    st.setProgramFolder(plat::programFolder());
    comm::MeltrinProfile profile(st.g_IniPath);
    auto link = comm::makeMtDllLink(st.programFolder);
    comm::QtSleeper sleeper;
    comm::Program prog(st, profile, *link, sleeper, *ui::fileDialogService());
    comm::MeltrinForm form(prog);

    // SIGTERM / SIGINT are the outside close of the window.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGINT, &sa, nullptr);
    }
    QSocketNotifier sigNote(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&sigNote, &QSocketNotifier::activated, &form, [&] {
        char buf[16];
        while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
        }
        form.outsideClose();
    });

    const bool runMode = !comm::trimBlanks(tail).empty();
    switch (prog.load(form, runMode)) {
    case comm::Program::LoadResult::End:
        return 0;
    case comm::Program::LoadResult::Unload:
        prog.unload();
        return 0;
    case comm::Program::LoadResult::Loaded:
        break;
    }
    // A file run never shows the main window.
    if (!runMode && plat::consumeFirstWindowShow())
        form.show();
    QTimer::singleShot(0, &form, [&] { form.firstActivation(tail); });
    app.exec();
    return 0;
}
