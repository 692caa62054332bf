// The small dialogs of the card windows: the print-cancel box.
#include "common.h"

namespace kavora::standins {

void installDialogStandins(Forms& f)
{
    if (!f.PrintCancel)
        f.PrintCancel = std::make_unique<OkCancelStandin>("PrintCancel");
}

} // namespace kavora::standins
