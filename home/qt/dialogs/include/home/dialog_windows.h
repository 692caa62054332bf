// Installs the small dialogs of the card windows (character pad, PLU text size, print cancel) into kavora's window registry.
#pragma once

namespace home {

// Fills the slots of forms() that these windows own.
void installDialogWindows();

}  // namespace home
