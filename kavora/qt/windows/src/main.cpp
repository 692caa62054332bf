#include <QApplication>

#include "kavora/app.h"
#include "kavora/windows.h"
#include "services/qt_services.h"
#include "plat/init.h"

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    QApplication app(argc, argv);
    // The program ends through its exit protocol, never by running out of windows.
    QApplication::setQuitOnLastWindowClosed(false);
    ui::installQtServices();
    kavora::installWindows();

    kavora::StartOptions options;
    options.commandTail = plat::commandTail();
    if (auto code = kavora::Main(options))
        return *code;
    return app.exec();
}
