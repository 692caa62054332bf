// Installs the home card, the tax card, the About box and the please-wait box into kavora's window registry.
#pragma once

namespace home {

// Fills the slots of forms() that these windows own.
void installHomeWindows();

}  // namespace home
