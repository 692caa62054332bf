/*
 * Makes the transfer windows and hands them to their slots in forms() as unique_ptr, while each
 * window keeps a reference to env.
 */
#include <QWidget>

#include "kavora/app.h"
#include "transfer/views.h"

namespace transfer {

using namespace kavora;

void createTransferWindows(TransferEnv& env)
{
    Forms& f = forms();
    auto own = [](ui::FormHost* w) { return std::unique_ptr<ui::FormHost>(w); };
    f.OpenForm = std::make_unique<OpenFormWindow>(env);
    f.CrTempForm = own(makeCrTempForm(env));
    f.MeltrinWaitForm = own(makeMeltrinWaitForm(env));
    f.CreateCMDForm = own(makeCreateCMDForm(env));
    f.SelectFileForm = own(makeSelectFileForm(env));
    f.SettingsForm = own(makeSettingsForm(env));
    f.MakeLOGOdata = own(makeMakeLOGOdata(env));
}

// The cast also gives nullptr when the slot holds some other kind of form.
OpenFormWindow* openFormWindow() { return dynamic_cast<OpenFormWindow*>(forms().OpenForm.get()); }

}  // namespace transfer
