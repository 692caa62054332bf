// The entry list of a Stack_Report card at save time: finding the stored
// entry's row, the new end row of either storage mode, and dropping the last
// entry after the data file refused the list, alone and through the card's save.
#include "fake_window.h"

using kavora::cardData;

namespace {

class StackEntries : public EditorFixture {
protected:
    // A key list of entry numbers whose options map captions "Entry n" to "0n".
    void build(bool modeFile, std::vector<std::vector<std::string>> rows, const char* shown)
    {
        write("Ctrldata1.ini", std::string("[Stack_Report]\nMode=") + (modeFile ? "File" : "Fix") + "\n");
        auto& c = cardData();
        c.CurrentFileCode = "Stack_Report";
        c.FieldTable.assign(1, kavora::FieldDef{});
        c.FieldTable[0].Name = "Entry No.";
        c.FieldTable[0].TypeCode = "B";
        c.FieldTable[0].FirstOption = 0;
        c.FieldTable[0].OptionTotal = 9;
        c.FieldCount = 1;
        c.OptionList.clear();
        for (int v = 1; v <= 9; ++v)
            c.OptionList.push_back({1, "Entry", "0" + std::to_string(v), "Entry " + std::to_string(v)});
        kavora::DisplayItem d;
        d.FieldName = "Entry No.";
        d.KeyFlag = 1;
        d.Kind = "DropDownList";
        d.FieldIndex = 0;
        d.ControlIndex = 0;
        c.DisplayItems = {d};
        c.RecordData.recreate(5, 10);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t k = 0; k < rows[r].size(); ++k)
                c.RecordData.set(static_cast<std::int32_t>(k + 1), static_cast<std::int32_t>(r + 1), rows[r][k]);
        window = std::make_unique<FakeWindow>();
        auto key = std::make_unique<FakeControl>();
        key->array = "DLCombo";
        key->el = 1;
        key->tagText = "Entry No.";
        key->comboStyle = 2;
        key->items = {"Entry 1", "Entry 3", shown};
        key->value = shown;
        key->index = 2;
        window->controls.push_back(std::move(key));
        editor = std::make_unique<cards::CardEditor>(*window, kavora::cardData());
    }
    std::vector<std::string> row(std::int32_t r)
    {
        std::vector<std::string> out;
        for (std::int32_t k = 1; k <= 5; ++k)
            out.push_back(cardData().RecordData.rtrimmed(k, r));
        return out;
    }
    using Row = std::vector<std::string>;
};

TEST_F(StackEntries, ANewEntryTakesTheEndRow)
{
    build(false, {{"01", "A"}, {"03", "B"}, {"NULL", "NULL", "0000", "0000"}}, "Entry 7");
    EXPECT_EQ(editor->LocateStackEntryRow(), 3);
    EXPECT_EQ(cardData().CurrentRecordIndex, 3);
    EXPECT_EQ(row(4), (Row{"NULL", "NULL", "0000", "0000", ""}));

    // Mode "File": column 2 "FF" ends the list as well.
    build(true, {{"01", "A"}, {"03", "B"}, {"05", "FF"}}, "Entry 7");
    EXPECT_EQ(editor->LocateStackEntryRow(), 3);
    EXPECT_EQ(row(4), (Row{"NULL", "NULL", "NULL", "000000", "000000"}));
    EXPECT_EQ(row(3), (Row{"05", "FF", "", "", ""}));
}

TEST_F(StackEntries, AListedEntryIsFoundAndNothingElseChanges)
{
    build(false, {{"01", "A"}, {"03", "B"}, {"NULL", "NULL"}}, "Entry 3");
    EXPECT_EQ(editor->LocateStackEntryRow(), 2);
    EXPECT_EQ(row(4), (Row{"", "", "", "", ""}));
    // A shown text that is no caption is looked up as "0".
    build(false, {{"0", "A"}, {"NULL", "NULL"}}, "nothing");
    EXPECT_EQ(editor->LocateStackEntryRow(), 1);
}

TEST_F(StackEntries, DropLastEntry)
{
    for (bool file : {false, true}) {
        build(file, {{"01", "A", "1"}, {"03", "B", "2"}, {"NULL", "NULL", "0000", "0000"}}, "Entry 7");
        cardData().CurrentRecordIndex = 3;
        kavora::appState().CardReady = 1;
        editor->DropLastStackEntry();
        EXPECT_EQ(row(2), (Row{"NULL", "NULL", "0000", "0000", ""})) << file;
        EXPECT_EQ(row(1), (Row{"01", "A", "1", "", ""}));
        auto& key = *window->controls[0];
        EXPECT_EQ(key.items, (std::vector<std::string>{"Entry 1", "Entry 3"}));
        EXPECT_EQ(key.index, 0);
        EXPECT_EQ(cardData().CurrentRecordIndex, 1);
        EXPECT_EQ(kavora::appState().CardReady, 1);
    }
    // The end row first: the defaults in row 0 stay.
    build(false, {{"NULL", "NULL", "0000", "0000"}}, "Entry 7");
    cardData().RecordData.set(1, 0, "99");
    editor->DropLastStackEntry();
    EXPECT_EQ(cardData().RecordData.rtrimmed(1, 0), "99");
    EXPECT_EQ(row(1), (Row{"NULL", "NULL", "0000", "0000", ""}));
    EXPECT_EQ(cardData().CurrentRecordIndex, 1);
}

// The card's save with an entry to add: its row is found before the values
// are collected; a register file that takes the list keeps it, a refusal takes
// the new entry out again.
TEST_F(StackEntries, SaveAddsTheEntryOrTakesItBack)
{
    for (bool writerThere : {false, true}) {
        build(false, {{"01", "A"}, {"03", "B"}, {"NULL", "NULL", "0000", "0000"}}, "Entry 7");
        auto& c = cardData();
        c.FieldTable[0].ColumnName = "stkrep";
        c.FieldTable[0].Column = 1;
        c.FieldTable[0].Width = 2;
        c.FieldMap = {{"stkrep", 4, 0}};
        c.ColumnAttributes = {0, 2, 2, 6, 6};  // as the stack report's load leaves them
        c.DataBlockSuffix = "01";
        c.StackRecordLength = 40;
        c.CurrentRecordIndex = 1;
        c.SaveState = 1;  // the entry shown is not in the list yet
        window->name = "Stack_Report";
        kavora::appState().CardReady = 1;
        const std::string block(36, 'F');
        if (writerThere)
            writeRaw("DATA/flstkrep01.lnk", block + "FF\r\n");
        else
            boxes.answer(ui::vbOK);
        editor->SaveCard();
        auto& key = *window->controls[0];
        if (writerThere) {
            EXPECT_EQ(c.SaveState, 0);
            EXPECT_EQ(c.CurrentRecordIndex, 3);
            EXPECT_EQ(row(3)[0], "07");
            EXPECT_EQ(row(4), (Row{"NULL", "NULL", "0000", "0000", ""}));
            EXPECT_EQ(key.items.size(), 3u);
            EXPECT_TRUE(boxes.boxes().empty());
        } else {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(c.SaveState, 1);
            EXPECT_EQ(row(3), (Row{"NULL", "NULL", "0000", "0000", ""}));
            EXPECT_EQ(row(2), (Row{"03", "B", "", "", ""}));
            EXPECT_EQ(key.items, (std::vector<std::string>{"Entry 1", "Entry 3"}));
            EXPECT_EQ(key.index, 0);
            EXPECT_EQ(c.CurrentRecordIndex, 1);
        }
        boxes.clear();
    }
}

}  // namespace
