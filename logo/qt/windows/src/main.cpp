/*
 * Starts the platform layer and Qt, then runs logo::Main, which either gives an exit code or
 * leaves a window open for the event loop.
 */
#include <QApplication>
#include <QTimer>

#include "logo/app.h"
#include "services/qt_services.h"
#include "plat/init.h"

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    int qargc = 1;
    // QApplication keeps a reference to qargc, so that variable must outlive app.
    QApplication app(qargc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ui::installQtServices();
    // glyphex ends when its last window is unloaded.
    logo::setLastWindowHook([] { QTimer::singleShot(0, qApp, &QApplication::quit); });

    logo::StartOptions options;
    options.commandTail = plat::commandTail();
    if (auto code = logo::Main(options))
        return *code;
    return app.exec();
}
