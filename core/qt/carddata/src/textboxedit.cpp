#include "kavora/textboxedit.h"

#include <QApplication>

#include <algorithm>

#include "kavora/carddata.h"
#include "kavora/services.h"
#include "plat/qt_ansi.h"
#include "vbtextbox/vbtextbox.h"

namespace kavora {

std::string TextBoxEdit::text() const { return box_.textCp1252(); }

void TextBoxEdit::setText(std::string_view text) { box_.setTextCp1252(text); }

std::string TextBoxEdit::tag() const { return plat::toAnsi(box_.tag); }

void TextBoxEdit::selectAll() { box_.selectAllText(); }

void TextBoxEdit::setFocus() { box_.setFocus(Qt::OtherFocusReason); }

std::string TextBoxEdit::unselectedText() const
{
    std::string t = box_.textCp1252();
    const std::size_t at = std::size_t(std::max(0, box_.selStart()));
    if (box_.selLength() > 0 && at < t.size())
        t.erase(at, std::size_t(box_.selLength()));
    return t;
}

std::string boxTypeCode(const ui::VbTextBox& box)
{
    const std::int32_t i = FindFieldIndex(cardData(), plat::toAnsi(box.tag));
    const auto& fields = cardData().FieldTable;
    return i >= 0 && std::size_t(i) < fields.size() ? fields[std::size_t(i)].TypeCode : std::string();
}

void attachInputChecks(ui::VbTextBox& box, std::function<void(std::int32_t)> afterLeave)
{
    ui::VbTextBox* b = &box;
    // The box that last refused its text is forgotten when it goes.
    QObject::connect(b, &QObject::destroyed, [b] {
        if (services().refusedBox == b)
            services().refusedBox = nullptr;
    });
    QObject::connect(b, &ui::VbTextBox::gotFocus, b, [b] { LastFocusName() = b->textCp1252(); });
    b->keys.keyPress = [b](int& keyAscii) {
        TextBoxEdit edit(*b);
        if (keyAscii == 27) {
            SelectAllText(edit);
            keyAscii = 0;
            return;
        }
        std::int32_t key = keyAscii;
        ValidateEditText(cardData(), edit, boxTypeCode(*b), true, key);
        keyAscii = key;
    };
    QObject::connect(b, &ui::VbTextBox::lostFocus, b, [b, afterLeave] {
        ui::VbTextBox*& holder = services().refusedBox;
        if (holder && holder != b && QApplication::focusWidget() == holder) {
            // Left because another box refused its text and took the focus
            // back: refusing here too would take it back again, and the two
            // boxes would pass the focus and their messages on for ever. The
            // text is checked when the user leaves the box.
            if (afterLeave)
                afterLeave(0);
            return;
        }
        TextBoxEdit edit(*b);
        std::int32_t key = 0;
        const std::int32_t result = ValidateEditText(cardData(), edit, boxTypeCode(*b), false, key);
        if (result == 0)
            holder = b;
        else if (holder == b)
            holder = nullptr;
        if (afterLeave)
            afterLeave(result);
    });
}

}  // namespace kavora
