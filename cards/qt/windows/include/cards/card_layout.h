// The card's controls made real: the control arrays whose elements a card
// loads, the card font, and the layout plan turned into placed, tagged and
// tab-ordered widgets of the window's collection.
#pragma once

#include <QFont>
#include <QPushButton>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cards/editor.h"
#include "cards/layout.h"
#include "ctlarray/ctlarray.h"
#include "flexgrid/flexgrid.h"
#include "cards/card_collection.h"
#include "kavora/carddata.h"
#include "spinbuddy/spinbuddy.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbline/vbline.h"
#include "vbtextbox/vbtextbox.h"

namespace cards {

class CardLayout : public kavora::FontWindow {
public:
    CardLayout(CardCollection& controls, cards::CardEditor& editor);
    ~CardLayout() override;

    // The arrays: element 0 is the designed template, the others belong to
    // the open card. The window builds the templates; the other parts reach
    // the loaded elements here.
    std::unique_ptr<ui::ControlArray<ui::VbLabel>> Label1;
    std::unique_ptr<ui::ControlArray<ui::VbLine>> Line1;
    std::unique_ptr<ui::ControlArray<ui::VbCombo>> DDCombo, SCombo, DLCombo;
    std::unique_ptr<ui::ControlArray<ui::VbTextBox>> Text1, Text2, Text3;
    std::unique_ptr<ui::ControlArray<ui::SpinBuddy>> Spin1;
    std::unique_ptr<ui::ControlArray<QPushButton>> Command0;
    std::unique_ptr<ui::ControlArray<ui::FlexGrid>> Grid1;

    // The card font of a new load (Arial 8 bold), which the window takes too.
    const QFont& resetCardFont();
    // The plan of the open card, measured in the card font.
    cards::CardLayoutPlan plan(std::vector<kavora::DisplayItem>& items, std::int32_t layoutMax1,
                               std::int32_t layoutMax2, const cards::CardLayoutInput& in);
    // What the window wires as a control is made: a spin box (once its buddy
    // is set) and an entry control (text box, list or grid, once placed).
    struct Wiring {
        std::function<void(ui::SpinBuddy*)> spin;
        std::function<void(QWidget*)> entry;
    };
    void materialise(const cards::CardLayoutPlan& plan, const Wiring& wiring);
    // Generated controls only: the designed ones and the menus stay.
    void UnloadCardControls();

    // The grids of the card (cards::EditorWindow's grid part).
    std::int32_t gridCols(std::int32_t element);
    std::string gridText(std::int32_t element, std::int32_t row, std::int32_t col);
    void setGridCellText(std::int32_t element, std::int32_t row, std::int32_t col, std::string_view text);
    // SelectGridRow: the whole data part of `row` selected and made the top row.
    void selectGridRow(std::int32_t element, std::int32_t row);

    // FontWindow (the card font as GetFontMetrics sets it)
    bool setFontName(std::string_view name) override;
    bool setFontSize(double points) override;
    bool setFontStyle(bool bold, bool italic) override;
    bool fontSize(double& points) const override;
    bool textMetrics(std::int32_t& tmHeight, std::int32_t& tmAveCharWidth) const override;

private:
    class Metrics;
    std::int32_t listWidthChars(std::string_view name, std::string_view kind, std::int32_t start);

    CardCollection& controls_;
    cards::CardEditor& editor_;
    QFont cardFont_;
};

}  // namespace cards
