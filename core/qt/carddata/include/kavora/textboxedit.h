// A card window's VbTextBox as the input checks see it, and the calls its
// event handlers make: on focus the text is kept for Esc; Esc swaps it back;
// every other key goes through the key filter (Enter checks the value); on
// leaving the value is checked and a refused box takes the focus back (the
// box it takes the focus from is checked when the user leaves it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kavora/inputchk.h"

namespace ui {
class VbTextBox;
}

namespace kavora {

class TextBoxEdit : public EditBox {
public:
    explicit TextBoxEdit(ui::VbTextBox& box) : box_(box) {}
    std::string text() const override;
    void setText(std::string_view text) override;
    std::string tag() const override;
    void selectAll() override;
    void setFocus() override;
    std::string unselectedText() const override;

private:
    ui::VbTextBox& box_;
};

// The type code of the field a box edits ("" when its tag names no field).
std::string boxTypeCode(const ui::VbTextBox& box);

// Installs the input checks on the box's events. `afterLeave` receives the
// result of the check on leaving (-1 text field, 10 accepted, 0 refused).
// The box must outlive nothing but itself: the handlers live in the box.
void attachInputChecks(ui::VbTextBox& box, std::function<void(std::int32_t)> afterLeave = {});

}  // namespace kavora
