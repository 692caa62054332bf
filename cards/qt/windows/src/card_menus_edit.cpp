// The card window's Edit menu: item states worked out when it opens, Cut,
// Copy and Paste of selected text through the clipboard service, Copy and
// Paste of whole records on list cards, and the Character Pad.
#include "cards/card_menus.h"

#include <QApplication>
#include <QLineEdit>

#include "cards/clipboard.h"
#include "cards/values.h"
#include "clipboard/clipboard.h"
#include "form/form.h"
#include "kavora/app.h"
#include "kavora/mssage.h"
#include "msgbox/msgbox.h"
#include "plaintext/plaintext.h"

namespace cards {

using namespace kavora;

namespace {

// Lets the record copy and paste functions work on a grid through the ClipboardGrid interface,
// converting between the grid's Unicode text and code page 1252. It holds a plain pointer and
// doesn't own the grid, so it should live no longer than the call it is made for.
struct GridView : cards::ClipboardGrid {
    explicit GridView(ui::FlexGrid* grid) : g(grid) {}
    std::int32_t row() const override { return g->row(); }
    std::int32_t rows() const override { return g->rows(); }
    std::int32_t cols() const override { return g->cols(); }
    std::string text(std::int32_t r, std::int32_t c) const override { return ui::toCp1252(g->textMatrix(r, c)); }
    void setText(std::int32_t r, std::int32_t c, std::string_view t) override
    {
        g->setTextMatrix(r, c, ui::fromCp1252(t));
    }
    ui::FlexGrid* g;
};

void enable(QAction* a, bool on)
{
    if (a)
        a->setEnabled(on);
}

// The text that Cut, Copy and Paste work on: a text box, or the edit part of
// an editable combo (whichever of the two Qt reports as focused).
QLineEdit* focusedTextEdit()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* box = qobject_cast<ui::VbTextBox*>(focus))
        return box;
    // A combo that only offers a list has no text to edit and gives null.
    if (auto* c = qobject_cast<ui::VbCombo*>(focus))
        return c->isEditable() ? c->lineEdit() : nullptr;
    // A bare line edit counts only when it is the edit part of a VbCombo. Any other one gives
    // null, and the callers then go on to their grid handling or stop.
    if (auto* e = qobject_cast<QLineEdit*>(focus))
        if (auto* c = qobject_cast<ui::VbCombo*>(e->parentWidget()); c && c->lineEdit() == e)
            return e;
    return nullptr;
}

}  // namespace

// The item states are worked out each time the menu is about to open, so they follow the focus,
// the selection and the clipboard of that moment.
void CardMenus::wireEditMenu(QMenu* edit)
{
    connect(edit, &QMenu::aboutToShow, this, [this] { editMenuOpening(); });
    connect(controls_.menuEntry(QStringLiteral("menuEditCut")), &QAction::triggered, this, [this] { editCut(); });
    connect(controls_.menuEntry(QStringLiteral("menuEditCopy")), &QAction::triggered, this, [this] { editCopy(); });
    connect(controls_.menuEntry(QStringLiteral("menuEditPast")), &QAction::triggered, this, [this] { editPaste(); });
    connect(controls_.menuEntry(QStringLiteral("menuEditCharacter")), &QAction::triggered, this,
            [this] { editCharacterPad(); });
}

void CardMenus::editMenuOpening()
{
    // The focused entry is validated first, even if the card isn't ready. If the entry fails, or
    // the card isn't ready, the items keep the states they had.
    if (editor_.validateActiveTextBox() == 0 || appState().CardReady != 1)
        return;
    auto& e = editor_;
    if (e.KeyComboIndex != -1)
        if (auto* key = layout_.DLCombo->at(e.KeyComboIndex); key && key->listIndex() != e.KeyComboListIndex) {
            // The key combo is put back on the entry the editor remembers. SelectorClickArmed is
            // down just for this change, which marks it as made by the program and not by the
            // user.
            e.SelectorClickArmed = false;
            key->setListIndex(e.KeyComboListIndex);
            e.SelectorClickArmed = true;
        }
    QAction* cut = controls_.menuEntry(QStringLiteral("menuEditCut"));
    QAction* copy = controls_.menuEntry(QStringLiteral("menuEditCopy"));
    QAction* paste = controls_.menuEntry(QStringLiteral("menuEditPast"));
    // Paste inserts text directly and wouldn't pass the key check of the code box, so the three
    // items are off while that box has the focus. The return also leaves the Character Pad item as
    // it was.
    if (listPage_.CodeBoxFocused) {
        for (QAction* a : {cut, copy, paste})
            enable(a, false);
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    // The focused control's tag names its display item, which leads to a field and its type. An
    // empty tag, an unknown item or an index outside the field table leaves x false.
    const std::string tag = ui::form::tagOf(focus);
    bool x = false;
    const std::int32_t item = tag.empty() ? -1 : FindDisplayItemIndex(editor_.card(), tag);
    if (item >= 0) {
        const std::int32_t f = editor_.card().DisplayItems[static_cast<std::size_t>(item)].FieldIndex;
        x = f >= 0 && f < static_cast<std::int32_t>(editor_.card().FieldTable.size()) &&
            editor_.card().FieldTable[static_cast<std::size_t>(f)].TypeCode == "X";
    }
    enable(controls_.menuEntry(QStringLiteral("menuEditCharacter")), x);
    if (auto* box = qobject_cast<ui::VbTextBox*>(focus)) {
        // Text items need at least one record in the card. Cut and Copy also need a selection, and
        // Paste needs text on the clipboard. If the focus is on neither a text box nor a grid, the
        // three items keep their states.
        const bool records = GetRecordCount(editor_.card()) != 0;
        enable(cut, records && box->selLength() > 0);
        enable(copy, records && box->selLength() > 0);
        enable(paste, records && !ui::clipboard().text().empty());
    } else if (qobject_cast<ui::FlexGrid*>(focus)) {
        // The grid copies records, not text: Paste follows the record clipboard.
        const bool records = GetRecordCount(editor_.card()) > 0;
        enable(cut, false);
        enable(copy, records);
        enable(paste, records && listPage_.CopiedRecordNo != 0);
    }
}

void CardMenus::editCut()
{
    // The clipboard is emptied before anything is checked, so Cut without a selection still clears
    // it.
    ui::clipboard().clear();
    QLineEdit* edit = focusedTextEdit();
    if (!edit || !edit->hasSelectedText())
        return;
    // The selection is deleted only once the clipboard has taken the text, so a failed copy loses
    // nothing. Inserting an empty string into a QLineEdit replaces the selection with nothing.
    if (ui::clipboard().setText(ui::toCp1252(edit->selectedText())))
        edit->insert(QString());
}

void CardMenus::editCopy()
{
    // Text in a text box or combo is copied as text on every card; the
    // record clipboard belongs to the list grid.
    QLineEdit* edit = focusedTextEdit();
    if (edit || !isListCardKind(editor_.card().DataKind)) {
        // On this path the old clipboard text goes even when nothing is selected. Copying a record
        // from the grid doesn't come here and leaves that text alone.
        ui::clipboard().clear();
        if (edit && edit->hasSelectedText())
            ui::clipboard().setText(ui::toCp1252(edit->selectedText()));
        return;
    }
    auto* g = qobject_cast<ui::FlexGrid*>(QApplication::focusWidget());
    if (!g)
        return;
    GridView view(g);
    // A result of 0 means no record was copied, and the number remembered from an earlier copy
    // stays valid. Otherwise the number is kept on the list page, where the grid's focus handler
    // and editPaste read it.
    if (const std::int32_t r = cards::CopyListRecord(editor_.card(), view); r != 0) {
        listPage_.CopiedRecordNo = r;
        enable(controls_.menuEntry(QStringLiteral("menuEditPast")), true);
    }
}

// Text wins over records: with the focus in a text entry the clipboard text replaces the selection
// there. Only a focused grid on a list card gets as far as pasting a record.
void CardMenus::editPaste()
{
    if (QLineEdit* edit = focusedTextEdit()) {
        // Characters outside the code page are left out of the pasted text.
        edit->insert(ui::fromCp1252(ui::clipboard().text()));
        return;
    }
    if (!isListCardKind(editor_.card().DataKind))
        return;
    QWidget* focus = QApplication::focusWidget();
    auto* g = qobject_cast<ui::FlexGrid*>(focus);
    if (!g)
        return;
    GridView view(g);
    // The check comes before the question, so the user is asked only about a paste that can be
    // done. Any answer but Yes leaves the record unchanged. CopiedRecordNo isn't cleared, so the
    // same record can be pasted again.
    if (!cards::CanPasteListRecord(editor_.card(), view, listPage_.CopiedRecordNo))
        return;
    if (ui::msgBox(GetMessageText(0, 23), ui::vbYesNo, GetMessageText(1, 13)) != ui::vbYes)
        return;
    cards::PasteListRecord(editor_.card(), view, listPage_.CopiedRecordNo, window_.cardName());
}

// Opens the pad for the focused entry with its text in stored form. A control that is neither a
// text box nor a combo hands over empty text.
void CardMenus::editCharacterPad()
{
    if (appState().CardReady != 1)
        return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    const std::string tag = ui::form::tagOf(focus);
    std::string text;
    if (auto* box = qobject_cast<ui::VbTextBox*>(focus))
        text = box->textCp1252();
    else if (auto* c = qobject_cast<ui::VbCombo*>(focus))
        text = ui::toCp1252(c->text());
    const std::int32_t f = editor_.FindFieldIndex(tag);
    // The pad gets an empty string when the tag names no field or when the text can't be put into
    // stored form.
    const std::string stored = f >= 0 ? editor_.formatForStore(text, f).value_or(std::string()) : std::string();
    OpenCharacterPad(focus, window_.cardName(), tag, stored);
}

}  // namespace cards
