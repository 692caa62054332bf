// Installs the card editor (Template1, Template2 and the editor factory) into kavora's window registry.
#pragma once

namespace cards {

// Fills the slots of forms() that these windows own.
void installCardWindows();

}  // namespace cards
