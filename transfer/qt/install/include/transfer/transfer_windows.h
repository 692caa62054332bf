// Installs the transfer windows into kavora's window registry.
#pragma once

namespace transfer {

// Fills the slots of forms() that these windows own.
void installTransferWindows();

}  // namespace transfer
