/*
 * Tests message boxes that a script answers instead of a user, and the counted beep. A
 * ScriptedMessageBoxes object becomes the service behind msgBox() while it lives; it hands out its
 * queued answers in order and records the boxes. When it is destroyed, the service before it
 * returns, so nested scopes must end in reverse order.
 */
#include <gtest/gtest.h>

#include "msgbox/msgbox.h"

namespace {

TEST(MsgBox, ScriptedAnswersInOrderAndRecords)
{
    ui::ScriptedMessageBoxes boxes;
    boxes.answer(ui::vbNo).answer(ui::vbYes);
    EXPECT_EQ(ui::msgBox("Save?", ui::vbYesNo + ui::vbQuestion, "T1"), ui::vbNo);
    EXPECT_EQ(ui::msgBox(std::string_view("x\0y", 3), ui::vbYesNoCancel, "T2"), ui::vbYes);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Save?");
    EXPECT_EQ(boxes.boxes()[0].caption, "T1");
    // 4 for the Yes and No buttons plus 32 for the question icon.
    EXPECT_EQ(boxes.boxes()[0].style, 36);
    EXPECT_EQ(boxes.boxes()[1].text, std::string("x\0y", 3));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(boxes.errors().empty());
}

TEST(MsgBox, UnscriptedBoxFailsTheTest)
{
    {
        ui::ScriptedMessageBoxes boxes;
        EXPECT_THROW(ui::msgBox("surprise", ui::vbOKOnly, "C"), ui::UnscriptedBox);
        ASSERT_EQ(boxes.errors().size(), 1u);
        EXPECT_NE(boxes.errors()[0].find("surprise"), std::string::npos);
    }
    // Record notes the box as an error too, but answers it instead of throwing.
    ui::ScriptedMessageBoxes record(ui::ScriptedMessageBoxes::Unscripted::Record);
    // Recorded, answered with the default button.
    EXPECT_EQ(ui::msgBox("q", ui::vbYesNo + ui::vbDefaultButton2, "C"), ui::vbNo);
    EXPECT_EQ(record.errors().size(), 1u);
    // From here a box without a queued answer is no longer an error, so the count stays at 1.
    record.answerRestWith(ui::vbOK);
    EXPECT_EQ(ui::msgBox("later", 0, "C"), ui::vbOK);
    EXPECT_EQ(record.errors().size(), 1u);
}

TEST(MsgBox, ServiceScopesNestAndRestore)
{
    EXPECT_EQ(ui::messageBoxService(), nullptr);
    {
        ui::ScriptedMessageBoxes outer;
        {
            ui::ScriptedMessageBoxes inner;
            EXPECT_EQ(ui::messageBoxService(), &inner);
        }
        EXPECT_EQ(ui::messageBoxService(), &outer);
    }
    EXPECT_EQ(ui::messageBoxService(), nullptr);
    // Without a service: stderr, default button.
    EXPECT_EQ(ui::msgBox("no service", ui::vbOKCancel + ui::vbDefaultButton2, "C"), ui::vbCancel);
}

// 256 and 512 make the second and third button the default: 3 + 512 gives Cancel. 0 + 512 asks for
// a third button that an OK box lacks and gives OK.
TEST(MsgBox, DefaultButtonResults)
{
    struct Case {
        int style, want;
    } cases[] = {
        {0, ui::vbOK},       {1, ui::vbOK},           {1 + 256, ui::vbCancel}, {3, ui::vbYes},
        {3 + 256, ui::vbNo}, {3 + 512, ui::vbCancel}, {4 + 32, ui::vbYes},     {4 + 256 + 48, ui::vbNo},
        {0 + 512, ui::vbOK},
    };
    for (auto& c : cases)
        EXPECT_EQ(ui::msgDefaultResult(c.style), c.want) << c.style;
}

int gHookBeeps = 0;

TEST(Beep, CountedAndHooked)
{
    ui::resetBeepCount();
    ui::setBeepHook([] { ++gHookBeeps; });
    ui::beep();
    ui::beep();
    EXPECT_EQ(ui::beepCount(), 2);
    EXPECT_EQ(gHookBeeps, 2);
    // Taking the hook away leaves the counting on: 3 beeps, 2 of them hooked.
    ui::setBeepHook(nullptr);
    ui::beep();
    EXPECT_EQ(ui::beepCount(), 3);
    EXPECT_EQ(gHookBeeps, 2);
}

}  // namespace
