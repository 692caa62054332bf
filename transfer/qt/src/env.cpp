#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "transfer/views.h"

namespace kavora {

void runModal(ui::FormHost& form)
{
    QWidget* w = form.ensureLoaded();
    if (!form.isLoaded() || !w)
        return;   // the window finished its work inside its load
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    auto done = [&] {
        if (!form.isLoaded() || !form.widget() || !form.widget()->isVisible())
            loop.quit();
    };
    QObject::connect(&form, &ui::FormHost::unloaded, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, done);
    poll.start(20);
    w->show();
    if (form.isLoaded() && w->isVisible())
        loop.exec();
}

} // namespace kavora

namespace kavora {

void createTransferWindows(TransferEnv& env)
{
    env.OpenForm = new OpenFormWindow(env);
    env.CrTempForm = makeCrTempForm(env);
    env.MeltrinWaitForm = makeMeltrinWaitForm(env);
    env.CreateCMDForm = makeCreateCMDForm(env);
    env.SelectFileForm = makeSelectFileForm(env);
    env.SettingsForm = makeSettingsForm(env);
    env.MakeLOGOdata = makeMakeLOGOdata(env);
}

} // namespace kavora
