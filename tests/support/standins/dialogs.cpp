// The small dialogs of the card windows: all of them are real windows now.
#include "common.h"

namespace kavora::standins {

void installDialogStandins(Forms&) {}

}  // namespace kavora::standins
