// The programs' style: the platform's own, with a focus mark a keyboard
// user sees at a glance. A focused push button or drop-down list gets a
// dotted frame inside its edge, unlike the default button's heavier
// outline, which stays as the style draws it.
#pragma once

namespace ui::form {

// Installs the style for the whole application (once; later calls do nothing).
void installFocusStyle();

}  // namespace ui::form
