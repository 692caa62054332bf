// The card's text boxes: Text1 (text items), Text2 (number items) and Text3
// (the text of a spin box). Keys are filtered by the field's type as they are
// typed, Enter checks the value at once, and leaving a box checks it in full;
// a refused value keeps the focus in its box.
#include "cards/card_entries.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QValidator>

#include "cards/values.h"
#include "clipboard/clipboard.h"
#include "form/form.h"
#include "kavora/app.h"
#include "kavora/carddata.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "kavora/textboxedit.h"
#include "kv/vb.h"
#include "msgbox/msgbox.h"
#include "plaintext/plaintext.h"

namespace cards {

using namespace kavora;

namespace {

std::int32_t fieldOf(const cards::CardEditor& e, const ui::VbTextBox* box)
{
    const std::string tag = ui::form::tagOf(box);
    const std::int32_t f = tag.empty() ? -1 : e.FindFieldIndex(tag);
    return f >= 0 && f < static_cast<std::int32_t>(e.card().FieldTable.size()) ? f : -1;
}

std::string typeOf(const cards::CardEditor& e, std::int32_t f)
{
    return f < 0 ? std::string() : e.card().FieldTable[static_cast<std::size_t>(f)].TypeCode;
}

// The field may not change: its controlling field holds a value other than 0.
bool locked(const cards::CardEditor& e, std::int32_t f)
{
    return f >= 0 && cards::IsControllingFieldOff(e.card(), f) == 0;
}

std::int32_t byteLength(const ui::VbTextBox* box) { return static_cast<std::int32_t>(box->textCp1252().size()); }

bool outsideCodePage(const QString& text) { return !text.isEmpty() && ui::withinCp1252(text) != text; }

// The record files hold code page 1252: a pasted or dropped text loses the
// characters the code page lacks instead of storing them as '?'.
class CodePageOnly : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        if (!outsideCodePage(input))
            return Acceptable;
        const QString before = ui::withinCp1252(input.left(pos));
        input = before + ui::withinCp1252(input.mid(pos));
        pos = static_cast<int>(before.size());
        return Acceptable;
    }
};

}  // namespace

CardEntries::CardEntries(CardCollection& controls, CardLayout& layout, cards::CardEditor& editor,
                         cards::EditorWindow& window, std::function<void()> entryLeft)
    : controls_(controls), layout_(layout), editor_(editor), window_(window), entryLeft_(std::move(entryLeft))
{
}

bool CardEntries::eventFilter(QObject* o, QEvent* e)
{
    if (auto* box = qobject_cast<ui::VbTextBox*>(o); box && textBoxEvent(box, e))
        return true;
    return QObject::eventFilter(o, e);
}

void CardEntries::enableTextEditItems(bool cutCopy, bool paste)
{
    for (const char* e : {"menuEditCut", "menuEditCopy"})
        if (QAction* a = controls_.menuEntry(QString::fromLatin1(e)))
            a->setEnabled(cutCopy);
    if (QAction* a = controls_.menuEntry(QStringLiteral("menuEditPast")))
        a->setEnabled(paste);
}

void CardEntries::wireTextBox(ui::VbTextBox* box)
{
    connect(box, &ui::VbTextBox::gotFocus, this, [this, box] { textGotFocus(box); });
    connect(box, &ui::VbTextBox::lostFocus, this, [this, box] { textLostFocus(box); });
    box->keys.keyPress = [this, box](int& key) { textKeyPress(box, key); };
    box->setValidator(new CodePageOnly(box));
    box->installEventFilter(this);
}

bool CardEntries::textBoxEvent(ui::VbTextBox* box, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->matches(QKeySequence::Paste)) {
            // The paste key meets the box's key filter as Ctrl+V; the text
            // comes through the clipboard service, without the characters the
            // code page lacks, so that they do not count against MaxLength.
            int key = 22;
            textKeyPress(box, key);
            if (key != 0)
                box->insert(ui::fromCp1252(ui::clipboard().text()));
            e->accept();
            return true;
        }
        // A character the code page lacks would reach the key handlers as '?'.
        if (outsideCodePage(k->text())) {
            ui::beep();
            e->accept();
            return true;
        }
        return false;
    }
    case QEvent::InputMethod:
        // Composed text: the validator leaves such characters out.
        if (outsideCodePage(static_cast<QInputMethodEvent*>(e)->commitString()))
            ui::beep();
        return false;
    case QEvent::MouseButtonDblClick:
        // A number box takes the whole number, not the word under the pointer.
        if (ui::controlOf(box).name != QStringLiteral("Text2"))
            return false;
        box->selectAllText();
        return true;
    default: return false;
    }
}

void CardEntries::textGotFocus(ui::VbTextBox* box)
{
    const QString array = ui::controlOf(box).name;
    if (array == QStringLiteral("Text3"))
        editor_.SpinTextEditing = true;
    enableTextEditItems(true, !ui::clipboard().text().empty());
    box->selectAllText();
    if (array != QStringLiteral("Text1"))
        LastFocusName() = box->textCp1252();
}

void CardEntries::textKeyPress(ui::VbTextBox* box, int& key)
{
    const QString array = ui::controlOf(box).name;
    const std::int32_t f = fieldOf(editor_, box);
    const std::string type = typeOf(editor_, f);
    TextBoxEdit edit(*box);
    const bool text1 = array == QStringLiteral("Text1");
    const bool text3 = array == QStringLiteral("Text3");
    editor_.SpinTextEditing = text3 && key != 13;
    if (key == 27) {
        // Esc swaps the text on entry and the typed one; with nothing to
        // swap it is left to the window, which closes as by its close box.
        if (text1) {
            if (box->isUndoAvailable())
                box->undo();
            else if (box->isRedoAvailable())
                box->redo();
            else
                return;
        } else {
            if (box->textCp1252() == LastFocusName())
                return;
            SelectAllText(edit);
        }
        key = 0;
        return;
    }
    if (text1) {
        if (locked(editor_, f))
            ui::msgBox("Can't Change", ui::vbOKOnly, GetMesText("Window Title", "Title"));
        const std::int32_t max = box->vbMaxLength();
        if (key != 13 && key != 8 && max > 0 && byteLength(box) + 1 > max + box->selLength()) {
            ui::beep();
            key = 0;
            return;
        }
    }
    if (text3) {
        if (cards::EditorControl* c = window_.find("Text3", ui::controlOf(box).index))
            editor_.FilterPscKey(*c, key);
        if (key == 0)
            return;
    }
    if (type == "X")
        return;
    const bool enter = key == 13;
    if (enter && isKeyCodeBox(box)) {
        // A code box checks the code in full and then shows its record.
        std::int32_t none = 0;
        if (editor_.ValidateEditText(edit, type, false, none) != 0)
            applyKeyCode(box);
        box->selectAllText();
        key = 0;
        return;
    }
    editor_.ValidateEditText(edit, type, true, key);
    if (enter) {
        // Enter is the check itself; it never reaches the box.
        if (key != 0)
            box->selectAllText();
        key = 0;
        return;
    }
    if (!text1 && key != 0) {
        if (cards::EditorControl* ctl = window_.find(ui::toCp1252(array), ui::controlOf(box).index))
            editor_.CheckLinkDataType(*ctl);
    }
}

void CardEntries::textLostFocus(ui::VbTextBox* box)
{
    // While a refused box takes the focus back, the box it came from is not checked.
    if (refusing_)
        return;
    const QString array = ui::controlOf(box).name;
    const bool text3 = array == QStringLiteral("Text3");
    const std::int32_t f = fieldOf(editor_, box);
    const std::string type = typeOf(editor_, f);
    auto& e = editor_;
    const std::int32_t max = box->vbMaxLength();
    if (max > 0 && byteLength(box) > max) {
        ui::beep();
        box->setTextCp1252(box->textCp1252().substr(0, static_cast<std::size_t>(max)));
    }
    auto& c = editor_.card();
    if (text3) {
        if (ValidateActiveTextBox2() == 0)
            return;
        enableTextEditItems(false, false);
        if (GetRecordCount(editor_.card()) == 0) {
            e.PendingShortcutKey = 0;
            return;
        }
        if (cards::EditorControl* ctl = window_.find("Text3", ui::controlOf(box).index))
            e.ApplyControlChange(*ctl);
        e.SpinTextEditing = false;
    } else if (f >= 0 && locked(editor_, f)) {
        const std::string now = editor_.formatForStore(box->textCp1252(), f).value_or(box->textCp1252());
        const std::string stored = editor_.GetFieldByDefName(f, c.CurrentRecordIndex);
        if (trimBlanks(now) != trimBlanks(stored)) {
            ui::msgBox("Can't change data", ui::vbOKOnly, GetMesText("Window Title", "Title"));
            box->setTextCp1252(array == QStringLiteral("Text2") ? cards::plainNumber(vb::val(stored)) : stored);
            e.PendingShortcutKey = 0;
            return;
        }
    }
    if (!text3 && GetRecordCount(editor_.card()) == 0) {
        enableTextEditItems(false, false);
        e.PendingShortcutKey = 0;
        return;
    }
    if (type != "X") {
        TextBoxEdit edit(*box);
        std::int32_t key = 0;
        refusing_ = true;
        const std::int32_t r = editor_.ValidateEditText(edit, type, false, key);
        if (r == 0) {
            // The box has the focus again; the leave of the box it came from is skipped.
            QTimer::singleShot(0, this, [this] { refusing_ = false; });
            e.PendingShortcutKey = 0;
            return;
        }
        refusing_ = false;
        if (!text3)
            enableTextEditItems(false, false);
    }
    applyKeyCode(box);
    entryLeft_();
}

bool CardEntries::isKeyCodeBox(ui::VbTextBox* box) const
{
    if (ui::controlOf(box).name != QStringLiteral("Text2"))
        return false;
    const std::string tag = ui::form::tagOf(box);
    const std::int32_t i = tag.empty() ? -1 : FindDisplayItemIndex(editor_.card(), tag);
    return i >= 0 && editor_.card().DisplayItems[static_cast<std::size_t>(i)].KeyFlag == 1 &&
           GetRecordCount(editor_.card()) != 0;
}

void CardEntries::applyKeyCode(ui::VbTextBox* box)
{
    if (refusing_ || !isKeyCodeBox(box))
        return;
    const auto at = ui::controlOf(box);
    const std::string tag = ui::form::tagOf(box);
    const auto& c = editor_.card();
    if (trimBlanks(box->textCp1252()) ==
        trimBlanks(cards::FormatFieldForDisplay(editor_.card(), tag, c.CurrentRecordIndex)))
        return;
    if (cards::EditorControl* ctl = window_.find("Text2", at.index)) {
        // A box shown by the change leaves this one without a second check.
        refusing_ = true;
        editor_.ApplyControlChange(*ctl);
        refusing_ = false;
    }
}

}  // namespace cards
