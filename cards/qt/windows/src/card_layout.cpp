/*
 * Turns a card's display items into live controls and takes them down again. The layout planner
 * works out sizes and places, calling back through Metrics for text and control measurements;
 * materialise then loads one control for each plan entry, hands entries and spins to the caller's
 * wiring and registers them in the control collection. UnloadCardControls reverses this before
 * another card is built. The card font is shared state: header and list widths are measured with
 * it, so it has to be set before planning. The grid methods work on grids already loaded.
 */
#include "cards/card_layout.h"

#include <algorithm>

#include "cards/values.h"
#include "form/form.h"
#include "kavora/app.h"
#include "kavora/cardlist.h"
#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "plaintext/plaintext.h"
#include "twips/twips.h"

namespace cards {

using namespace kavora;

// Answers the planner's questions about the screen. The double results are twips, while
// headerPixels and scrollBarPixels stay in pixels and listWidthChars counts characters, so the
// planner must not mix them.
class CardLayout::Metrics : public cards::LayoutMetrics {
public:
    explicit Metrics(CardLayout& w) : w_(w) {}
    QFont font(double points, bool bold, bool italic)
    {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(points);
        f.setBold(bold);
        f.setItalic(italic);
        return f;
    }
    double labelWidth(std::string_view text, double points, bool bold, bool italic) override
    {
        // Text is drawn at fractional advances, up to half a pixel past the
        // whole-pixel measure: the room keeps a label from wrapping.
        constexpr int kRoom = 2;
        // At 15 twips per pixel a text 40 pixels wide gives (40 + 2) * 15 = 630 twips.
        return double(ui::twips::textWidthPixels(font(points, bold, italic), ui::fromCp1252(text)) + kRoom) *
               ui::twips::twipsPerPixel();
    }
    double captionGap(double points, bool bold, bool italic) override
    {
        return double(ui::twips::textWidthPixels(font(points, bold, italic), QStringLiteral(" "))) *
               ui::twips::twipsPerPixel();
    }
    double labelHeight(double points, bool bold, bool italic) override
    {
        return double(ui::twips::textMetrics(font(points, bold, italic)).height) * ui::twips::twipsPerPixel();
    }
    double comboHeight(double points, bool bold, bool italic) override
    {
        return double(ui::twips::comboHeightPixels(font(points, bold, italic))) * ui::twips::twipsPerPixel();
    }
    double spinWidth() override
    {
        // Element 0 serves as the sample for every spin box; without it the width falls back to
        // 255 twips.
        auto* s = w_.Spin1->at(0);
        return s ? ui::twips::twipsRect(s).width : 255;
    }
    std::int32_t scrollBarPixels() override { return ui::twips::scrollBarExtentPixels(); }
    std::int32_t twipsPerPixel() override { return ui::twips::twipsPerPixel(); }
    std::int32_t headerPixels(std::string_view text) override
    {
        // Measured in the card font, unlike the label methods, which build a font from the item's
        // own size and style.
        return ui::twips::textWidthPixels(w_.cardFont_, ui::fromCp1252(text));
    }
    std::int32_t listWidthChars(std::string_view name, std::string_view kind, std::int32_t start) override
    {
        return w_.listWidthChars(name, kind, start);
    }

private:
    CardLayout& w_;
};

CardLayout::CardLayout(CardCollection& controls) : controls_(controls) {}

CardLayout::~CardLayout() = default;

// The returned reference is to the member itself, so later calls to the font setters show through
// it.
const QFont& CardLayout::resetCardFont()
{
    cardFont_ = QFont(QStringLiteral("Arial"));
    cardFont_.setPointSize(8);
    cardFont_.setBold(true);
    return cardFont_;
}

cards::CardLayoutPlan CardLayout::plan(std::vector<DisplayItem>& items, std::int32_t layoutMax1,
                                       std::int32_t layoutMax2, const cards::CardLayoutInput& in)
{
    Metrics metrics(*this);
    return cards::BuildCardLayoutPlan(items, layoutMax1, layoutMax2, in, metrics);
}

// Finds the widest text a list may have to show, in units of the card's CharWidth. The result
// never falls below start, which is also the answer when nothing can be measured.
std::int32_t CardLayout::listWidthChars(std::string_view name, std::string_view kind, std::int32_t start)
{
    auto& c = cardData();
    std::int32_t best = start;
    const int tpp = ui::twips::twipsPerPixel();
    auto measure = [&](const std::string& text) {
        if (c.CharWidth <= 0)
            return;
        // Pixels become twips and then characters, plus one to spare: 50 pixels at 15 twips with a
        // CharWidth of 120 is 6.25, rounded to 6, giving 7. The guard above avoids dividing by
        // zero.
        const double px = ui::twips::textWidthPixels(cardFont_, ui::fromCp1252(text));
        best = std::max(best, roundToInt(px * tpp / c.CharWidth) + 1);
    };
    if (kind == "Combo") {
        const auto& lists = cardLists();
        // The two card groups lie in different stretches of the same list, so only the titles of
        // the current card's group count. The loop also stops at the list's end in case a count
        // reaches past it.
        const bool group1 = IsSecondGroupCard(globals().CurrentCardName) == 0;
        const std::int32_t from = group1 ? lists.SrvCardIndex : lists.CardListCount;
        const std::int32_t n = group1 ? lists.CardGroup1Count : lists.CardGroup2Count;
        for (std::int32_t i = from; i < from + n && i < static_cast<std::int32_t>(lists.CardList.size()); ++i)
            measure(lists.CardList[static_cast<std::size_t>(i)].Title);
        return best;
    }
    const std::int32_t f = FindFieldIndex(cardData(), name);
    if (f < 0)
        return start;
    const FieldDef& fd = c.FieldTable[static_cast<std::size_t>(f)];
    // The field's options are one run in the shared option list: FirstOption 4 with OptionTotal 3
    // measures entries 4, 5 and 6. Indexes outside the list are skipped.
    if (fd.TypeCode == "B") {
        for (std::int32_t k = fd.FirstOption; k < fd.FirstOption + fd.OptionTotal; ++k)
            if (k >= 0 && k < static_cast<std::int32_t>(c.OptionList.size()))
                measure(c.OptionList[static_cast<std::size_t>(k)].Caption);
    } else if (!fd.ColumnName.empty() && fd.ColumnName[0] == '[') {
        // The column's rows are read from 1 up to the first "NULL", which ends the values even if
        // more rows follow. The text is measured as formatted for display, not as stored.
        const std::int32_t col = cards::GroupColumnOf(f);
        for (std::int32_t r = 1; r <= c.RecordData.lastRow() && c.RecordData.rtrimmed(col, r) != "NULL"; ++r)
            measure(cards::FormatFieldForDisplay(name, r));
    }
    return best;
}

// Builds the controls in plan order; an entry whose control cannot be loaded is skipped and the
// rest go on.
void CardLayout::materialise(const cards::CardLayoutPlan& plan, const Wiring& wiring)
{
    std::vector<std::pair<int, QWidget*>> tabbed;
    for (const auto& p : plan.controls) {
        QWidget* w = nullptr;
        const int n = p.element;
        if (p.array == "Label1") {
            auto* l = Label1->load(n);
            if (!l)
                continue;
            QFont f = l->font();
            f.setPointSizeF(p.fontSize);
            f.setBold(p.bold);
            f.setItalic(p.italic);
            l->setFont(f);
            l->setAutoSize(false);
            l->setCaptionCp1252(p.text);
            w = l;
        } else if (p.array == "Line1") {
            auto* l = Line1->load(n);
            if (!l)
                continue;
            // An unplaced line keeps the points and border it was loaded with.
            if (p.placed) {
                l->setPoints(p.x1, p.y1, p.x2, p.y2);
                l->setBorderWidth(p.borderWidth);
            }
            w = l;
        } else if (p.array == "DDCombo" || p.array == "SCombo" || p.array == "DLCombo") {
            auto& a = p.array == "DDCombo" ? DDCombo : p.array == "SCombo" ? SCombo : DLCombo;
            auto* c = a->load(n);
            if (!c)
                continue;
            c->clearList();
            w = c;
        } else if (p.array == "Text1" || p.array == "Text2" || p.array == "Text3") {
            auto& a = p.array == "Text1" ? Text1 : p.array == "Text2" ? Text2 : Text3;
            auto* t = a->load(n);
            if (!t)
                continue;
            t->setEnabled(p.enabled);
            w = t;
        } else if (p.array == "Spin1") {
            auto* s = Spin1->load(n);
            if (!s)
                continue;
            // The buddy is looked up by the same element number, so the plan has to list a Text3
            // box before its Spin1.
            s->setBuddy(Text3->at(n));
            wiring.spin(s);
            w = s;
        } else if (p.array == "Command0") {
            auto* b = Command0->load(n);
            if (!b)
                continue;
            b->setText(ui::fromCp1252(p.text));
            w = b;
        } else if (p.array == "Grid1") {
            auto* g = Grid1->load(n);
            if (!g)
                continue;
            g->setRows(p.gridRows);
            g->setCols(p.gridCols);
            g->setFixedRows(1);
            g->setFixedCols(std::min(1, p.gridCols));
            // Each width needs a header at the same index, so the plan must supply at least as
            // many headers as widths.
            for (std::size_t c = 0; c < p.colWidths.size() && static_cast<int>(c) < p.gridCols; ++c) {
                g->setColWidth(static_cast<int>(c), p.colWidths[c]);
                setGridCellText(n, 0, static_cast<int>(c), p.headers[c]);
            }
            g->setTopRow(1);
            g->setLeftCol(std::min(1, p.gridCols - 1));
            w = g;
        }
        if (!w)
            continue;
        // Labels already have their font from above; a font size of 0 leaves the control's own
        // font in place.
        if (p.array != "Label1" && p.array != "Line1" && p.array != "Spin1" && p.fontSize > 0) {
            QFont f = w->font();
            f.setPointSizeF(p.fontSize);
            f.setBold(p.bold);
            f.setItalic(p.italic);
            w->setFont(f);
        }
        // The tag ties the control to its field, and the entry handlers look the field up by it,
        // so it is set before the entry is wired.
        ui::form::setTag(w, p.tag);
        if (p.array != "Line1" && p.array != "Spin1") {
            // An unplaced control takes the planned size but stays at its present left and top.
            if (p.placed)
                ui::twips::setTwipsRect(w, p.left, p.top, p.width, p.height);
            else
                ui::twips::setTwipsRect(w, ui::twips::twipsRect(w).left, ui::twips::twipsRect(w).top, p.width,
                                        p.height);
        }
        w->setVisible(p.visible);
        if (p.tabIndex >= 0)
            tabbed.emplace_back(p.tabIndex, w);
        if (p.array == "Text1" || p.array == "Text2" || p.array == "Text3" || p.array == "DDCombo" ||
            p.array == "SCombo" || p.array == "DLCombo" || p.array == "Grid1")
            wiring.entry(w);
        // Generated controls are added behind the designed ones; UnloadCardControls relies on that
        // order.
        controls_.add(ui::fromCp1252(p.array), n, w);
    }
    // Tab order is chained pair by pair, so the controls must be sorted first: indexes 3, 1, 2
    // link 1 to 2 and then 2 to 3. Negative indexes were left out above.
    std::sort(tabbed.begin(), tabbed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    QWidget* prev = nullptr;
    for (auto& [i, w] : tabbed) {
        w->setProperty("TabIndex", i);
        if (prev)
            QWidget::setTabOrder(prev, w);
        prev = w;
    }
}

void CardLayout::UnloadCardControls()
{
    // Generated controls only: the designed ones and the menus stay.
    const auto& entries = controls_.entries();
    // Runs backwards and stops at the designed controls: with 10 entries, 6 of them designed, it
    // visits 9, 8, 7 and 6. A spin box listed after its text box is thus unloaded before it.
    for (std::size_t i = entries.size(); i-- > static_cast<std::size_t>(controls_.designedCount());) {
        const CardCollection::Entry& e = entries[i];
        const int n = e.element;
        if (e.name == "Label1")
            Label1->unload(n);
        else if (e.name == "Line1")
            Line1->unload(n);
        else if (e.name == "DDCombo")
            DDCombo->unload(n);
        else if (e.name == "SCombo")
            SCombo->unload(n);
        else if (e.name == "DLCombo")
            DLCombo->unload(n);
        else if (e.name == "Text1")
            Text1->unload(n);
        else if (e.name == "Text2")
            Text2->unload(n);
        else if (e.name == "Text3")
            Text3->unload(n);
        else if (e.name == "Spin1")
            Spin1->unload(n);
        else if (e.name == "Command0")
            Command0->unload(n);
        else if (e.name == "Grid1")
            Grid1->unload(n);
    }
    // Dropped only after the loop, which still reads the names and element numbers from these
    // entries.
    controls_.dropGenerated();
}

std::int32_t CardLayout::gridCols(std::int32_t element)
{
    auto* g = Grid1->at(element);
    return g ? g->cols() : 0;
}

std::string CardLayout::gridText(std::int32_t element, std::int32_t row, std::int32_t col)
{
    auto* g = Grid1->at(element);
    // A missing grid and an empty cell both give an empty string.
    return g ? ui::toCp1252(g->textMatrix(row, col)) : std::string();
}

void CardLayout::setGridCellText(std::int32_t element, std::int32_t row, std::int32_t col, std::string_view text)
{
    auto* g = Grid1->at(element);
    if (!g)
        return;
    // Alignment and text go to the current cell, so the cell is selected first. This moves the
    // grid's current cell; a caller that wants a row highlighted selects it afterwards.
    g->setRow(row);
    g->setCol(col);
    g->setCellAlignment(1);
    g->setText(ui::fromCp1252(text));
}

void CardLayout::selectGridRow(std::int32_t element, std::int32_t row)
{
    auto* g = Grid1->at(element);
    auto& s = appState();
    if (!g)
        return;
    // Row 0 holds the headers and cannot be selected. A row outside the data leaves the selection
    // alone, but the grid still scrolls to the nearest data row: with 10 rows, row 15 brings row 9
    // to the top.
    if (g->rows() > row && row >= 1) {
        g->setRow(row);
        g->setRowSel(row);
        g->setCol(std::min(1, g->cols() - 1));
        g->setColSel(g->cols() - 1);
    }
    if (s.GridTopRow < 1)
        s.GridTopRow = 1;
    // Keeps the top row within the data rows so that the grid stays usable.
    g->setTopRow(std::clamp(row, 1, std::max(1, g->rows() - 1)));
}

// FontWindow

bool CardLayout::setFontName(std::string_view name)
{
    cardFont_.setFamily(ui::fromCp1252(name));
    return true;
}

bool CardLayout::setFontSize(double points)
{
    // A refused size leaves the font as it was.
    if (points <= 0)
        return false;
    cardFont_.setPointSizeF(points);
    return true;
}

bool CardLayout::setFontStyle(bool bold, bool italic)
{
    // Affects later measurements only; controls already built keep their fonts.
    cardFont_.setBold(bold);
    cardFont_.setItalic(italic);
    return true;
}

bool CardLayout::fontSize(double& points) const
{
    points = cardFont_.pointSizeF();
    return true;
}

bool CardLayout::textMetrics(std::int32_t& tmHeight, std::int32_t& tmAveCharWidth) const
{
    // Both values are in pixels; Metrics multiplies the same height by twips per pixel for the
    // planner.
    const auto m = ui::twips::textMetrics(cardFont_);
    tmHeight = m.height;
    tmAveCharWidth = m.aveCharWidth;
    return true;
}

}  // namespace cards
