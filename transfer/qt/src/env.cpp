/*
 * Creates the seven transfer windows, passing each the environment, and keeps the pointers it gets
 * back in that same environment.
 */
#include <QWidget>

#include "transfer/views.h"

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

}  // namespace kavora
