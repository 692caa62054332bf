/*
 * Shows one window with the program folder, once plat::init has run and the instance lock has
 * shown that no other copy is running.
 */
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "plat/init.h"
#include "plat/instance.h"
#include "plat/path.h"
#include "plat/qt_ansi.h"

int main(int argc, char** argv) {
    plat::init(argc, argv);
    auto lock = plat::InstanceLock::tryAcquire("kavora");
    if (lock.status() == plat::InstanceLock::Status::AlreadyRunning) {
        std::fprintf(stderr, "kavora: another copy is running\n");
        // A second copy ends with 0 before a Qt object exists, so its caller sees no failure.
        return 0;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("kavora"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Program folder: ") + plat::fromAnsi(plat::programFolder()), &window));
    if (plat::consumeFirstWindowShow()) window.show();
    return app.exec();
}
