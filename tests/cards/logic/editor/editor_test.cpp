// The record logic of the card editor on the shipped definitions with a
// window double: showing, applying, the save question, key changes, refused
// creations and the change tests.
#include "fake_window.h"

#include "kavora/linking.h"

using kavora::appState;
using kavora::cardData;
using kavora::globals;

namespace {

const char* kTimes = "0800,1200\r\n0830,1230\r\n0900,1300\r\n";

class Editor : public EditorFixture {
protected:
    Editor()
    {
        // Short, distinct texts let a test tell from a box which message number was used. mes210
        // pairs with the 210 that FakeRewriter returns for a refused insertion.
        write("Mes_Text.ini",
              "[Warning Message]\nmes8=Save the changes?\nmes15=There is no record with this code.\nmes16=FULL\n"
              "mes17=CREATE?\nmes19=PLU\nmes31=The value is not accepted.\nmes210=NOREWRITE\n"
              "[Warning Title]\nmes4=HOME\nmes5=PREV\nmes6=NEXT\nmes8=Save Changes\nmes10=Data File\nmes14=NOCODE\n"
              "mes16=NEWREC\nmes21=Input Check\n[Window Title]\nTitle=Kavora\n");
        put("DATA/mtimtbl.lnk", kTimes);
    }
};

// Record 2 is the row 0830,1230: times are shown without the leading zero, and the list index
// counts from 0, so record 2 has index 1.
TEST_F(Editor, ShowsTheRecordAndItsKeyList)
{
    ASSERT_TRUE(open("Time_Preset", 2));
    EXPECT_EQ(tagged("Start").value, "830");
    EXPECT_EQ(tagged("End").value, "1230");
    auto& key = tagged("Preset No.");
    EXPECT_EQ(key.items, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(key.index, 1);
    EXPECT_EQ(tagged("Start").maxLength, 4);
}

// Only the edited field of row 2 may change in the file. The way back leads to StartForm because
// open() put it in the card history.
TEST_F(Editor, ApplySavesWithoutAskingAndGoesBack)
{
    ASSERT_TRUE(open("Time_Preset", 2));
    tagged("End").value = "1330";
    editor->ApplyClick();
    EXPECT_EQ(file("DATA/mtimtbl.lnk"), "0800,1200\r\n0830,1330\r\n0900,1300\r\n");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(window->opened, (std::vector<std::string>{"StartForm@1"}));
}

// Runs Prev after an unsaved edit once per answer: Cancel stays and keeps the edit, No leaves with
// the file as it was, Yes leaves with 805 stored as 0805.
TEST_F(Editor, SaveQuestionOfPrev)
{
    struct Case {
        int answer;
        const char* line1;
        bool leaves;
    } cases[] = {{ui::vbCancel, "0800,1200", false}, {ui::vbNo, "0800,1200", true}, {ui::vbYes, "0805,1200", true}};
    for (const auto& k : cases) {
        // The Yes case changes the file and each case adds a box, so both are reset; open() then
        // makes a new window with an empty list of opened cards.
        put("DATA/mtimtbl.lnk", kTimes);
        boxes.clear();
        ASSERT_TRUE(open("Time_Preset", 1));
        // Set to 1 beforehand so that the reset to 0 after No can be seen.
        cardData().LinkMode = 1;
        tagged("Start").value = "805";
        boxes.answer(k.answer);
        editor->PrevClick();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Save the changes?");
        EXPECT_EQ(boxes.boxes()[0].caption, "PREV");
        EXPECT_EQ(boxes.boxes()[0].style, 35);
        EXPECT_EQ(file("DATA/mtimtbl.lnk").substr(0, 9), k.line1);
        EXPECT_EQ(window->opened.size(), k.leaves ? 1u : 0u);
        if (k.answer == ui::vbNo) {
            EXPECT_EQ(cardData().LinkMode, 0);
        }
        if (k.answer == ui::vbCancel) {
            EXPECT_EQ(tagged("Start").value, "805");
        }
    }
}

// The window is built by hand with just three Text2 boxes, elements 8 to 10, and no card is
// opened. Three zeros or three nonzero values pass; the two mixes tried here are refused with a
// message.
TEST_F(Editor, ExchangeEuroCheck)
{
    globals().CurrentCardName = "Optional ExchangeEuro";
    window = std::make_unique<FakeWindow>();
    editor = std::make_unique<cards::CardEditor>(*window, kavora::cardData());
    for (int n : {8, 9, 10}) {
        auto f = std::make_unique<FakeControl>();
        f->array = "Text2";
        f->el = n;
        window->controls.push_back(std::move(f));
    }
    struct Case {
        const char *a, *b, *c;
        bool accepted;
    } cases[] = {{"0", "5", "3", false}, {"0", "0", "0", true}, {"2", "5", "3", true}, {"2", "0", "0", false}};
    for (const auto& k : cases) {
        boxes.clear();
        window->controls[0]->value = k.a;
        window->controls[1]->value = k.b;
        window->controls[2]->value = k.c;
        boxes.answerRestWith(ui::vbOK);
        EXPECT_EQ(editor->ExchangeEuroAccepted(), k.accepted) << k.a << k.b << k.c;
        if (!k.accepted) {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, "The value is not accepted.");
            EXPECT_EQ(boxes.boxes()[0].caption, "Input Check");
        }
    }
}

// An unedited card follows the key list at once: index 2 is record 3, 0900,1300. The fake list
// raises no event, so the test calls ApplyControlChange itself.
TEST_F(Editor, ApplyingTheKeyList)
{
    ASSERT_TRUE(open("Time_Preset", 1));
    auto& key = tagged("Preset No.");
    appState().CardReady = 0;
    key.setListIndex(2);
    appState().CardReady = 1;
    editor->ApplyControlChange(key);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(tagged("Start").value, "900");
    EXPECT_EQ(tagged("End").value, "1300");
    EXPECT_EQ(appState().CardReady, 1);

    // An edit first: the question; Cancel puts the list back and keeps the edit.
    ASSERT_TRUE(open("Time_Preset", 1));
    tagged("Start").value = "805";
    // The second open() replaced the controls, so key now refers to a destroyed one and the tag
    // has to be looked up again.
    tagged("Preset No.").setListIndex(2);
    boxes.answer(ui::vbCancel);
    editor->ApplyControlChange(tagged("Preset No."));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Save Changes");
    EXPECT_EQ(tagged("Preset No.").index, 0);
    EXPECT_EQ(tagged("Start").value, "805");
}

TEST_F(Editor, NewCodeWithoutCreateIsRefused)
{
    // The time presets with an editable key list and no Create/Delete.
    put("DispPgm1.ini", file("DispPgm1.ini") +
                            "\r\n[Time_Preset Edit]\r\nnum=4\r\n"
                            "key1=Time_Preset,0,0,Title,1,1,0,0,20\r\n"
                            "key2=Preset No.,1,1,DropDownCombo,2,2,0,0,4\r\n"
                            "key3=Start,0,1,TextNum,2,3,0,0,6\r\nkey4=End,0,1,TextNum,2,4,0,0,6\r\n");
    // The new section was written after the fixture cleared the cache; without another clear, a
    // cached copy of the file could hide it.
    plat::ini::clearCache();
    ASSERT_TRUE(open("Time_Preset Edit", 1));
    auto& key = tagged("Preset No.");
    // There are three records, so code 7 matches none: the list and the record are expected to
    // fall back to the first.
    key.value = "7";
    boxes.answer(ui::vbOK);
    editor->ApplyControlChange(key);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "There is no record with this code.");
    EXPECT_EQ(boxes.boxes()[0].caption, "NOCODE");
    EXPECT_EQ(boxes.boxes()[0].style, 48);
    EXPECT_EQ(cardData().CurrentRecordIndex, 1);
    EXPECT_EQ(key.index, 0);
    EXPECT_EQ(tagged("Start").value, "800");

    // An existing code: its record is shown, no question.
    EXPECT_EQ(cardData().DataKind, 0);
    EXPECT_EQ(kavora::GetRecordCount(cardData()), 3);
    key.value = "3";
    editor->ApplyControlChange(key);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(cardData().CurrentRecordIndex, 3);
    EXPECT_EQ(tagged("Start").value, "900");
}

TEST_F(Editor, CreationOnAFullFileIsRefusedFirst)
{
    ASSERT_TRUE(open("Time_Preset", 1));
    // Count equal to limit makes the file full. The single box has to be FULL and not CREATE?,
    // which shows that the limit is tested before the question.
    cardData().LinkRecordCount = 3;
    cardData().LinkRecordLimit = 3;
    FakeControl key;
    key.comboStyle = 0;
    key.tagText = "Preset No.";
    boxes.answer(ui::vbOK);
    editor->CreateRecord(key, 25, "PLU");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "FULL");
    EXPECT_EQ(boxes.boxes()[0].caption, "NEWREC");
    EXPECT_EQ(boxes.boxes()[0].style, 48);
    EXPECT_EQ(file("DATA/mtimtbl.lnk"), kTimes);
    EXPECT_TRUE(rewriter.calls.empty());
}

TEST_F(Editor, FailedRewriteChangesNothing)
{
    ASSERT_TRUE(open("Time_Preset", 1));
    auto& c = cardData();
    c.LinkRecordCount = 3;
    c.LinkMode = 0;
    // Makes the rewriter refuse both calls. It still logs them, so the test can tell a refused
    // attempt from one never made, while count and LinkMode stay unchanged.
    rewriter.result = false;
    FakeControl box;
    box.textBox = true;
    boxes.answerRestWith(ui::vbOK);
    EXPECT_FALSE(editor->InsertPluRecord(box, 2, "0025"));
    EXPECT_FALSE(editor->RemovePluRecord(box, 2));
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "NOREWRITE");
    EXPECT_EQ(boxes.boxes()[0].caption, "Data File");
    EXPECT_EQ(c.LinkRecordCount, 3);
    EXPECT_EQ(c.LinkMode, 0);
    EXPECT_EQ(rewriter.calls, (std::vector<std::string>{"insert 2 of 3", "delete 2 of 3"}));
}

TEST_F(Editor, ChangeTests)
{
    ASSERT_TRUE(open("Time_Preset", 1));
    EXPECT_EQ(editor->IsListCardChanged(), 0);
    // This control is not on the window, so nothing is left out of the comparison.
    FakeControl none;
    EXPECT_EQ(editor->IsCardChanged(none), 0);
    tagged("End").value = "1201";
    EXPECT_EQ(editor->IsListCardChanged(), 1);
    // the control given is left out
    EXPECT_EQ(editor->IsCardChanged(tagged("End")), 0);
    EXPECT_EQ(editor->IsCardChanged(none), 1);
    // a table without records reports nothing
    cardData().LoadedRecordCount = 0;
    EXPECT_EQ(editor->IsListCardChanged(), 0);
}

TEST_F(Editor, InsertListRecordShiftsRowsAndKeepsTheShownRecord)
{
    ASSERT_TRUE(open("Time_Preset", 3));
    auto& c = cardData();
    c.LinkRecordCount = 2;  // a descriptor count below the loaded rows
    auto& key = tagged("Preset No.");
    editor->InputLimit = 3;
    editor->InsertListRecord(key, 2, "4");
    // The former rows 2 and 3 move down by one. Row 3 must move too although LinkRecordCount is 2,
    // so the shift has to follow the loaded rows; stopping at that count would lose 0900.
    EXPECT_EQ(c.RecordData.rtrimmed(2, 3), "0830");
    EXPECT_EQ(c.RecordData.rtrimmed(2, 4), "0900");
    // The inserted row has to hold what row 0 holds, and CurrentRecordIndex moves from 3 to the
    // new row.
    EXPECT_EQ(c.RecordData.rtrimmed(2, 2), c.RecordData.rtrimmed(2, 0));
    EXPECT_EQ(key.items[1], "4");
    EXPECT_EQ(c.CurrentRecordIndex, 2);
    EXPECT_EQ(c.LinkMode, 1);
}

}  // namespace
