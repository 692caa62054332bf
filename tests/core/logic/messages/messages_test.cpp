#include <string>

#include "core_fixture.h"
#include "kavora/mssage.h"

using namespace kavora;

class MessagesTest : public CoreFixture {
protected:
    MessagesTest()
    {
        write("Mes_Text.ini", "[Warning Message]\nmes6=Running\nmes-5=Minus\nmes8=Save?\nsub_mes6=Second line\n"
                              "mes9=NULL and more\n"
                              "[Warning Title]\nmes3=Exit\n"
                              "[Communication Wait Dialog]\nmes8=Waiting\n"
                              "[Window Title]\nTitle=T-PROG\nSalesTitle=T-SALES\n"
                              "[Command Button]\nApply=Apply!\n"
                              "[ToolTip]\nGo=Open the card\n"
                              "[Filter]\nlong=" +
                                  std::string(1200, 'f') + "\n");
    }
};

TEST_F(MessagesTest, NumberedMessagesByGroup)
{
    struct Case {
        int group, number;
        const char* text;
    } cases[] = {
        {0, 6, "Running"}, {0, -5, "Minus"}, {1, 3, "Exit"}, {90, 8, "Waiting"}, {5, 6, ""},
        {-1, 6, ""},       {0, 7, ""},       {0, 9, ""},     {2, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + "," + std::to_string(c.number));
        EXPECT_EQ(GetMessageText(c.group, c.number), c.text);
    }
    EXPECT_EQ(GetSubMessageText(0, 6), "Second line");
    EXPECT_EQ(GetMesText("Warning Message", "mes9"), "NULL");
    EXPECT_EQ(GetMesText("Nowhere", "x"), "NULL");
    EXPECT_EQ(GetToolTipText("Go"), "Open the card");
    EXPECT_EQ(GetToolTipText("Stop"), "NULL");
}

TEST_F(MessagesTest, TitlesAndButtons)
{
    struct Case {
        const char* commandLine;
        const char* title;
    } cases[] = {{"", "T-PROG"}, {"/s", "T-SALES"}, {"/s x", "T-PROG"}, {"-s", "T-PROG"}};
    for (const Case& c : cases) {
        globals().CommandLineArg = c.commandLine;
        EXPECT_EQ(WindowTitleText(), c.title) << c.commandLine;
    }
    write("Mes_Text.ini", "[Other]\nx=1\n");
    EXPECT_EQ(WindowTitleText(), "Setwright");
    EXPECT_EQ(ButtonCaptionText("Apply", "&Apply"), "&Apply");
}

TEST_F(MessagesTest, ButtonCaptionKeepsDesignCaptionWhenMissing)
{
    EXPECT_EQ(ButtonCaptionText("Apply", "design"), "Apply!");
    EXPECT_EQ(ButtonCaptionText("Next", "design"), "design");
}

TEST_F(MessagesTest, FileFilterBufferAndDefault)
{
    EXPECT_EQ(GetFileFilter("long"), std::string(1099, 'f'));
    EXPECT_EQ(GetFileFilter("none"), "07QM File(*.rcv)|*.rcv");
}

TEST_F(MessagesTest, PgmTextSearchesTheFourFilesInOrder)
{
    write("PGM_Text1.ini", "[TaxTable]\nRate=Rate 1\n");
    write("PGM_Text3.ini", "[TaxTable]\nRate=Rate 3\nCycle=Cycle 3\n");
    EXPECT_EQ(GetPgmText("TaxTable", "Rate"), "Rate 1");
    EXPECT_EQ(GetPgmText("TaxTable", "Cycle"), "Cycle 3");
    EXPECT_EQ(GetPgmText("TaxTable", "Amount"), "NULL");
}

TEST_F(MessagesTest, AskSaveChangesMapsTheAnswers)
{
    boxes.answer(ui::vbYes).answer(ui::vbNo).answer(ui::vbCancel);
    EXPECT_EQ(AskSaveChanges("Go to Next Card"), 0);
    EXPECT_EQ(AskSaveChanges("Go to Next Card"), 1);
    EXPECT_EQ(AskSaveChanges("Go to Next Card"), 2);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[0].text, "Save?");
    EXPECT_EQ(boxes.boxes()[0].caption, "Go to Next Card");
    EXPECT_EQ(boxes.boxes()[0].style, ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton1);
}
