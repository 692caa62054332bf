// The numbered entry list of a Stack_Report card at save time: finding the
// row of the entry being stored and taking the last entry out again when the
// data file could not hold the list.
#include "cards/editor.h"

#include "cards/values.h"
#include "kavora/carddata.h"
#include "kavora/runtime.h"

namespace cards {

namespace {

const kavora::DisplayItem* keyItem(const kavora::CardData& card)
{
    for (const auto& d : card.DisplayItems)
        if (d.KeyFlag == 1)
            return &d;
    return nullptr;
}

void setRow(kavora::CardData& card, std::int32_t row, std::initializer_list<const char*> cells)
{
    std::int32_t col = 1;
    for (const char* v : cells)
        card.RecordData.set(col++, row, v);
}

}  // namespace

void SetStackMenuState(kavora::CardData& card) { card.SaveState = 0; }

EditorControl* CardEditor::stackKeyControl()
{
    const auto* k = keyItem(card_);
    if (!k)
        return nullptr;
    for (std::int32_t i = 0; i < w_.controlCount(); ++i)
        if (EditorControl* c = w_.control(i); c && c->tag() == k->FieldName)
            return c;
    return nullptr;
}

std::int32_t CardEditor::LocateStackEntryRow()
{
    auto& c = card_;
    const auto* k = keyItem(card_);
    std::string value;
    if (k && k->FieldIndex >= 0 && k->FieldIndex < static_cast<std::int32_t>(c.FieldTable.size())) {
        const auto& f = c.FieldTable[static_cast<std::size_t>(k->FieldIndex)];
        EditorControl* key = stackKeyControl();
        value = kavora::ltrimBlanks(OptionCaptionToValue(card_, f.FirstOption, f.OptionTotal, key ? key->text() : ""));
    }
    // A shown text that is no caption stands for the value 0.
    if (value.empty())
        value.push_back('0');
    const bool file = kavora::isModeFile(c.CurrentFileCode);
    std::int32_t r = 1;
    for (; r <= c.RecordData.lastRow(); ++r) {
        const std::string first = c.RecordData.rtrimmed(1, r);
        if (first == "NULL" || (file && c.RecordData.rtrimmed(2, r) == "FF"))
            break;
        if (first == value) {
            c.CurrentRecordIndex = r;
            return r;
        }
    }
    // Not listed: the entry takes the end row's place and the next row ends the list.
    c.CurrentRecordIndex = r;
    if (file)
        setRow(card_, r + 1, {"NULL", "NULL", "NULL", "000000", "000000"});
    else
        setRow(card_, r + 1, {"NULL", "NULL", "0000", "0000"});
    return r;
}

void CardEditor::DropLastStackEntry()
{
    auto& c = card_;
    std::int32_t j = 1;
    while (j <= c.RecordData.lastRow() && c.RecordData.rtrimmed(1, j) != "NULL")
        ++j;
    // With the end row first there is no entry to drop; row 0 holds the defaults.
    if (j >= 2)
        setRow(card_, j - 1, {"NULL", "NULL", "0000", "0000"});
    if (EditorControl* key = stackKeyControl()) {
        if (key->listCount() > 0)
            key->removeItem(key->listCount() - 1);
        if (kavora::isModeFile(c.CurrentFileCode)) {
            const std::int32_t ready = cardReady();
            cardReady() = 0;
            key->setListIndex(0);
            cardReady() = ready;
        } else {
            key->setListIndex(0);
        }
    }
    c.CurrentRecordIndex = 1;
}

}  // namespace cards
