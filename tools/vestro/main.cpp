// vestro T: sends the logo that glyphex left in VESTRO.$$$ (current folder)
// to the register through the communication program, then says how it went.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

#include "logo/logodata.h"
#include "msgbox/msgbox.h"
#include "placement/placement.h"
#include "services/qt_services.h"
#include "plat/fs.h"
#include "plat/init.h"
#include "plat/path.h"
#include "plat/process.h"
#include "plat/sidelock.h"
#include "sender.h"
#include "kv/text.h"
#include "kv/vb.h"

namespace {

constexpr const char* kTitle = "Logo sender";

void removeSendFiles(const std::string& p)
{
    for (const char* n : {"VESTRO_L.DAT", "VESTRO_L.FDS", "VESTRO_S.DAT"})
        if (plat::exists(p + n))
            (void)plat::deleteFile(p + n);
}

// Runs the communication program and waits for it, with the window up;
// past the time limit it is asked to close, and ended a minute later.
void waitWithWindow(plat::Process& proc, int limitSeconds)
{
    QWidget window;
    window.setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel("Sending the logo to the register...", &window);
    label->setObjectName("Label1");
    layout->addWidget(label);
    // In the middle of the screen, as the other windows of the suite open.
    window.adjustSize();
    ui::CenterForm(window);
    window.show();

    QElapsedTimer clock;
    clock.start();
    bool asked = false;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (proc.wait(0) == plat::kWaitObject0) {
            loop.quit();
            return;
        }
        const qint64 secs = clock.elapsed() / 1000;
        if (!asked && secs >= limitSeconds) {
            asked = true;
            // The communication program's own cancel first; a minute later, the end.
            if (!proc.requestClose())
                proc.terminate(1);
        } else if (asked && secs >= limitSeconds + 60) {
            proc.terminate(1);
        }
    });
    poll.start(100);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    if (kv::trimBlanks(plat::commandTail()) != "T") {
        std::fprintf(stderr, "usage: vestro T\n");
        return 0;
    }
    int qargc = 1;
    QApplication app(qargc, argv);
    ui::installQtServices();

    const std::string p = plat::appendSlash(plat::programFolder());
    const std::string here = plat::appendSlash(plat::currentDirectory());
    auto file = plat::readFile(here + "VESTRO.$$$");
    auto logo = file ? vestro::readHandOver(*file) : std::nullopt;
    if (!logo) {
        ui::msgBox("VESTRO.$$$ holds no logo data.", ui::vbCritical, kTitle);
        return 0;
    }
    if (logo->mode == 3) {
        ui::msgBox("The RQ-K517V has one logo image; nothing was sent.", ui::vbExclamation, kTitle);
        return 0;
    }
    const std::string program = vestro::communicatorProgram(p);
    if (program.empty()) {
        ui::msgBox("The communication program is not set up (Meltsys.ini [MELTRIN] exename).", ui::vbCritical, kTitle);
        return 0;
    }
    if (!plat::writeFileAtomic(p + "VESTRO_L.DAT", logo::ToHexLines(logo->picture)) ||
        !plat::writeFileAtomic(p + "VESTRO_L.FDS", vestro::fdsText(logo->dataSize)) ||
        !plat::writeFileAtomic(p + "MELTRIN.$$$", vestro::commandFile(p, vestro::commandHeader(p)))) {
        ui::msgBox("The logo send files cannot be written.", ui::vbCritical, kTitle);
        removeSendFiles(p);
        return 0;
    }
    const std::string folder = vestro::communicatorFolder(p);
    // error.txt is every starter's (kavora's too): held from before our
    // delete until we have read our result. Taken by another starter, its
    // run is under way and a copy of ours would only be refused (115).
    plat::SideLock resultLock = plat::SideLock::tryExclusive(folder + "error.txt");
    if (resultLock.status() == plat::SideLock::Status::Busy) {
        const auto box = vestro::resultBox(115);
        ui::msgBox(box.text, box.style, kTitle);
        removeSendFiles(p);
        return 0;
    }
    if (plat::exists(folder + "error.txt"))
        (void)plat::deleteFile(folder + "error.txt");
    auto started = plat::startProcess("\"" + program + "\" /p " + p + "MELTRIN.$$$", plat::Show::Hide, {},
                                      plat::Lifetime::EndsWithStarter);
    if (started.error != 0 || started.process.pid() == 0) {
        ui::msgBox("The communication program cannot be started.", ui::vbCritical, kTitle);
        removeSendFiles(p);
        return 0;
    }
    waitWithWindow(started.process, vestro::timeLimitSeconds(p));
    const auto box = vestro::resultBox(vestro::readResult(folder + "error.txt"));
    resultLock.release();
    ui::msgBox(box.text, box.style, kTitle);
    removeSendFiles(p);
    return 0;
}
