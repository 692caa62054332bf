/*
 * Tests the display items of the card now held in the shared CardData and returns the findings as
 * pairs of key and problem text. One loop judges the items singly, the Create/Delete test then
 * looks at the key item, and the last part builds a layout plan with fixed character metrics and
 * compares its edges with the 16-bit limit. The definitions must be loaded beforehand, since the
 * code here only reads them. The character size in the shared CardData is overwritten on the way
 * and stays so after the return.
 */
#include "cards_layout.h"

#include <map>
#include <set>

#include "cards/layout.h"
#include "fixed_metrics.h"
#include "kavora/carddata.h"
#include "kavora/runtime.h"

namespace defcheck {

using namespace kavora;
using namespace cards;

namespace {

// Keys count from 1 and vector positions from 0, so position 0 is reported as "key1".
std::string keyOf(std::size_t i) { return "key" + std::to_string(i + 1); }

}  // namespace

std::vector<std::pair<std::string, std::string>> cardLayoutProblems(const std::string& card)
{
    std::vector<std::pair<std::string, std::string>> out;
    CardData& c = cardData();
    auto& items = c.DisplayItems;
    std::set<std::string> names;
    std::set<std::pair<int, int>> gridCells;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DisplayItem& d = items[i];
        const cards::Kind kind = cards::kindOf(d.Kind);
        if (kind == cards::Kind::Unknown)
            out.emplace_back(keyOf(i), "kind \"" + d.Kind + "\" is none of the thirteen");
        // The chain yields at most one caption problem for an item; an item with side 1 in column
        // 1 is not tested further.
        if (d.CaptionSide < 0 || d.CaptionSide > 2)
            out.emplace_back(keyOf(i), "caption side " + std::to_string(d.CaptionSide) + " outside 0-2");
        else if (d.CaptionSide == 1 && d.CellColumn == 1)
            out.emplace_back(keyOf(i), "caption side 1 in column 1");
        else if (d.CaptionSide == 2 && d.CellRow == 1)
            out.emplace_back(keyOf(i), "caption side 2 in row 1");
        // Grid items may repeat a field name, so they never enter the set.
        if (kind != cards::Kind::Grid && !names.insert(d.FieldName).second)
            out.emplace_back(keyOf(i), "field name \"" + d.FieldName + "\" used by two items");
        // The bound is tested first, because the last item has no follower to read.
        if (kind == cards::Kind::SpinBox && (i + 1 >= items.size() || items[i + 1].Kind != "Text"))
            out.emplace_back(keyOf(i), "SpinBox not followed by a Text item");
        if (kind == cards::Kind::SpinBox && d.KeyFlag == 1 && isWholeTableKind(c.DataKind))
            out.emplace_back(keyOf(i), "key SpinBox on a card of DataKind " + std::to_string(c.DataKind));
        // Items sharing a cell look its definition up once, so a missing "Grid2-3" is reported a
        // single time.
        if (kind == cards::Kind::Grid && gridCells.insert({d.CellColumn, d.CellRow}).second) {
            const std::string key = "Grid" + std::to_string(d.CellColumn) + "-" + std::to_string(d.CellRow);
            auto hit = findNumbered(DefSet::DispPgm, card, key);
            if (!hit)
                out.emplace_back(key, "missing");
            else if (hit->value.find(',') == std::string::npos)
                out.emplace_back(key, "no comma");
        }
    }
    if (IsCreateDeleteOn() == 1) {
        const std::int32_t k = FindKeyDisplayItem(cardData());
        if (k < 0) {
            out.emplace_back("Create/Delete", "ON without a key item");
        } else {
            const std::string& kind = items[static_cast<std::size_t>(k)].Kind;
            if (kind != "DropDownCombo" && kind != "SimpleCombo")
                out.emplace_back(keyOf(static_cast<std::size_t>(k)),
                                 "Create/Delete is ON but the key is a " + kind + ", not an editable list");
        }
    }
    // The extent with fixed metrics: 16-bit twips must hold every position and size.
    c.CharHeight = 345;
    // The width test below multiplies by this value: 234 characters give 32760 twips and pass, 235
    // give 32900 and are reported.
    c.CharWidth = 140;
    kvtest::FixedLayoutMetrics m;
    cards::CardLayoutInput in;
    in.controlFieldAvailable = [](std::string_view) { return true; };
    // A cell without a definition gets the text "NULL", so the plan can still be built; the loop
    // above has already reported it.
    in.gridDefinition = [&](std::int32_t col, std::int32_t row) {
        auto hit = findNumbered(DefSet::DispPgm, card, "Grid" + std::to_string(col) + "-" + std::to_string(row));
        return hit ? hit->value : std::string("NULL");
    };
    auto plan = cards::BuildCardLayoutPlan(kavora::cardData(), items, c.LayoutMax1, c.LayoutMax2, in, m);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Turns the item's control number into a position in plan.controls. Items that land
        // outside the plan have no extent to test and are skipped.
        const std::int32_t idx = items[i].ControlIndex - plan.designedOffset;
        if (items[i].ControlIndex < 0 || idx < 0 || idx >= static_cast<std::int32_t>(plan.controls.size()))
            continue;
        const auto& p = plan.controls[static_cast<std::size_t>(idx)];
        // "Line1" controls give their right end directly in x2, while the others need left plus
        // width.
        const double right = p.array == "Line1" ? p.x2 : p.left + p.width;
        const double bottom = p.array == "Line1" ? p.y1 : p.top + p.height;
        if (right > 32767 || bottom > 32767 || items[i].WidthChars * c.CharWidth > 32767)
            out.emplace_back(keyOf(i), "position or size above 32767 twips");
    }
    auto limits = cards::MeasureButtonArea(plan, items, 15, 975);
    auto buttons = cards::PlaceCardButtons(plan, items, limits);
    if (buttons.windowWidth > 32767 || buttons.windowHeight > 32767)
        out.emplace_back("num", "window size above 32767 twips");
    return out;
}

}  // namespace defcheck
