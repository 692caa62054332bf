// MeltrnRs: the transfer engine process.
#include <QApplication>

#include <memory>

#include "engine_core.h"
#include "engine_view.h"
#include "plat/init.h"
#include "plat/qt_ansi.h"
#include "plat/winmsg_qt.h"
#include "runner.h"

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mt_rs"));
    plat::enableQtMessageDelivery();

    engine::EngineCore core(std::make_unique<engine::LinkCommandRunner>(), engine::defaultTableLoader());
    engine::CMainFrame* frame = nullptr;
    // Objects and window are published before the widgets exist; a failure
    // leaves EngineWnd at 0 but the window is still made.
    core.start({[&](const std::string& s) {
                    if (frame)
                        frame->view()->setCommandFile(plat::fromAnsi(s));
                },
                [&](const std::string& s) {
                    if (frame)
                        frame->view()->setDebugText(plat::fromAnsi(s));
                },
                [] { QApplication::exit(0); }});
    engine::CMainFrame mainFrame(core);
    frame = &mainFrame;
    if (plat::consumeFirstWindowShow())
        mainFrame.show();
    int rc = app.exec();
    frame = nullptr;
    core.stop();
    return rc;
}
