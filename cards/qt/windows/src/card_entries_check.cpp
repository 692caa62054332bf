// The final check of the focused text box before a menu opens or a spin
// button steps: a refused value keeps the focus and nothing else happens.
#include "cards/card_entries.h"

#include <QApplication>

#include "form/form.h"
#include "kavora/app.h"
#include "kavora/carddata.h"
#include "kavora/inputchk.h"
#include "kavora/textboxedit.h"
#include "plaintext/plaintext.h"

namespace cards {

using namespace kavora;

namespace {

std::int32_t checkFocusedBox(bool second)
{
    auto* box = qobject_cast<ui::VbTextBox*>(QApplication::focusWidget());
    if (!box)
        return -1;
    // The code boxes of list pages edit no field: nothing to check.
    const std::string tag = ui::form::tagOf(box);
    if (tag.empty())
        return -1;
    const std::int32_t f = FindFieldIndex(cardData(), tag);
    if (f < 0 || f >= static_cast<std::int32_t>(cardData().FieldTable.size()))
        return 0;  // a box of no field cannot be checked
    TextBoxEdit edit(*box);
    std::int32_t key = 0;
    const std::string& type = cardData().FieldTable[static_cast<std::size_t>(f)].TypeCode;
    return second ? ValidateEditText2(cardData(), edit, type, false, key)
                  : ValidateEditText(cardData(), edit, type, false, key);
}

}  // namespace

std::int32_t CardEntries::ValidateActiveTextBox() { return checkFocusedBox(false); }

std::int32_t CardEntries::ValidateActiveTextBox2() { return checkFocusedBox(true); }

}  // namespace cards
