// A window's designed controls as a table: one row a control, in the order
// the design lists them (that order is the children's order and the tab
// order). build() makes the rows on a client area: each control named,
// placed at its twips rectangle, captioned, in its font, shown or hidden and
// tagged as its row says. What a row cannot say (events, grid sizes, control
// arrays) the window adds through the callback or after the build.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace ui::form {

enum class Kind {
    Label,          // ui::VbLabel
    TextBox,        // ui::VbTextBox
    DropDownCombo,  // ui::VbCombo, style 0
    SimpleCombo,    // ui::VbCombo, style 1
    DropDownList,   // ui::VbCombo, style 2
    Button,         // QPushButton
    Frame,          // QFrame with a box, a container for later rows
    Panel,          // QFrame without a box
    Grid,           // ui::FlexGrid
    Line,           // ui::VbLine
    Spin,           // ui::SpinBuddy
};

// Left, Top, Width, Height in twips of the parent's client area; for a
// Line its X1, Y1, X2, Y2.
struct DesignRect {
    double left = 0, top = 0, width = 0, height = 0;
};

// A family of nullptr: the control keeps the font it inherits.
struct DesignFont {
    const char* family = nullptr;
    double points = 0;
    bool bold = false;
};

inline constexpr int kOnClient = -1;

struct DesignControl {
    Kind kind;
    const char* name;
    const char* caption = nullptr;     // a label's caption, a button's text
    std::optional<DesignRect> rect{};  // none: Qt's default geometry
    const char* tag = nullptr;         // none: no Tag at all
    bool visible = true;
    DesignFont font{};
    int parent = kOnClient;  // the row of the Frame it sits in
};

// Makes the rows on `client` in order and returns them in that order;
// `made` (optional) runs for each one right after it is made, before the
// next row, so that what the window adds keeps its place among them.
std::vector<QWidget*> build(QWidget* client, std::span<const DesignControl> table,
                            const std::function<void(const DesignControl&, QWidget*)>& made = {});

}  // namespace ui::form
