// A card's spin boxes: the up and down buttons step the box to the next or
// previous code; a record key shows that record at once.
#include "cards/card_entries.h"

#include "cards/spin.h"
#include "form/form.h"
#include "kavora/app.h"
#include "kavora/carddata.h"
#include "kavora/textboxedit.h"
#include "msgbox/msgbox.h"
#include "plaintext/plaintext.h"

namespace cards {

using namespace kavora;

void CardEntries::wireSpin(ui::SpinBuddy* spin)
{
    connect(spin, &ui::SpinBuddy::up, this, [this, spin] { spinClick(ui::controlOf(spin).index, +1); });
    connect(spin, &ui::SpinBuddy::down, this, [this, spin] { spinClick(ui::controlOf(spin).index, -1); });
}

void CardEntries::spinClick(int i, int d)
{
    auto& e = editor_;
    // The text item after the spin box is checked before the card moves.
    ui::VbTextBox* item = layout_.Text1->at(i + 1);
    if (item && item->isVisible())
        textLostFocus(item);
    if (e.SpinTextEditing)
        return;  // the box's own text is being typed
    if (ValidateActiveTextBox() == 0)
        return;
    ui::VbTextBox* box = layout_.Text3->at(i);
    if (!box)
        return;
    LastFocusName() = box->textCp1252();
    const std::string tag = ui::form::tagOf(box);
    const std::int32_t k = tag.empty() ? -1 : FindDisplayItemIndex(editor_.card(), tag);
    const std::int32_t keyFlag = k < 0 ? 0 : editor_.card().DisplayItems[static_cast<std::size_t>(k)].KeyFlag;
    const cards::SpinResult r = cards::spinStep(editor_.card(), editor_.card().DataKind, keyFlag, box->textCp1252(), d);
    if (r.text)
        box->setTextCp1252(*r.text);
    if (r.beep) {
        ui::beep();
        return;
    }
    if (r.apply)
        if (cards::EditorControl* ctl = window_.find("Text3", i))
            e.ApplyControlChange(*ctl);
    // Without a following text item the spin box keeps the focus itself.
    ui::VbTextBox* next = item && item->isVisible() ? item : box;
    next->setFocus(Qt::OtherFocusReason);
    next->selectAllText();
}

}  // namespace cards
