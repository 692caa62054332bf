// communicator: runs a command file over the link (the tail names it) or
// opens the command-file editor (a tail of blanks). Results are reported by
// message number; in "/p" and "/f" runs they go to error.txt.
#include <QApplication>
#include <QTimer>

#include "app/views.h"
#include "filedlg/filedlg.h"
#include "plat/init.h"
#include "plat/instance.h"
#include "plat/path.h"
#include "plat/termination.h"
#include "plat/winmsg_qt.h"
#include "program/messenger.h"
#include "program/shared_procs.h"
#include "services/qt_services.h"

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    const std::string tail = plat::commandTail();
    auto lock = plat::InstanceLock::tryAcquire("communicator");
    if (lock.status() == plat::InstanceLock::Status::AlreadyRunning) {
        // A second copy ends at once. A "/p" or "/f" run still leaves its own
        // result: an older error.txt would otherwise read as this run's.
        if (!plat::commandTailPresent() || !comm::parseTail(tail).errorFile)
            return 0;
        int qargc = 1;
        QApplication app(qargc, argv);
        ui::installQtServices();
        comm::CommState st;
        st.setProgramFolder(plat::programFolder());
        comm::Messenger(st).show(comm::kMsgAlreadyRunning, "communicator");
        return 0;
    }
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
    plat::onTerminationRequest(&form, [&form] { form.outsideClose(); });

    const bool runMode = !comm::trimBlanks(tail).empty();
    switch (prog.load(form, runMode)) {
    case comm::Program::LoadResult::End: return 0;
    case comm::Program::LoadResult::Unload: prog.unload(); return 0;
    case comm::Program::LoadResult::Loaded: break;
    }
    // A file run never shows the main window.
    if (!runMode && plat::consumeFirstWindowShow())
        form.show();
    QTimer::singleShot(0, &form, [&] { form.firstActivation(tail); });
    app.exec();
    return 0;
}
