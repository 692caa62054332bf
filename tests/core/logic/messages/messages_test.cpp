/*
 * Runs the text lookups and the save prompt against a Mes_Text.ini that the fixture writes before
 * each test. A test may then replace that file with write() and call the same lookup again, and
 * the new content counts at once. Lookups differ in what they give for a missing key: "NULL", an
 * empty string, a built-in text or the caller's own default. The built-in texts are compared with
 * the data file under KV_SOURCE_DIR, so that variable must be set.
 */
#include <fstream>
#include <string>

#include "core_fixture.h"
#include "kavora/mssage.h"

using namespace kavora;

class MessagesTest : public CoreFixture {
protected:
    // A new fixture object is built for each test, so a test that overwrites Mes_Text.ini leaves
    // nothing behind for the next one.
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
    // Groups 0, 1 and 90 read Warning Message, Warning Title and Communication Wait Dialog. A
    // group without a section gives an empty text, and so does a missing number. Number 9 is in
    // the file, but its value begins with NULL and so counts as missing.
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
    // The lookup by section name gives the word NULL itself where the numbered lookup gives an
    // empty text; "NULL and more" is reduced to it as well.
    EXPECT_EQ(GetMesText("Warning Message", "mes9"), "NULL");
    EXPECT_EQ(GetMesText("Nowhere", "x"), "NULL");
    EXPECT_EQ(GetToolTipText("Go"), "Open the card");
    EXPECT_EQ(GetToolTipText("Stop"), "NULL");
}

// [section] key of a CR LF INI file, read plainly.
std::string shippedText(const std::string& file, const std::string& section, const std::string& key)
{
    std::ifstream in(file, std::ios::binary);
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        // The file is opened in binary mode, so the CR of each line end is still there and would
        // spoil both the section comparison and the returned text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The equals sign is part of the compared prefix, so looking for mes22 does not stop at
        // mes220.
        if (!line.empty() && line[0] == '[')
            inSection = line == "[" + section + "]";
        else if (inSection && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    // A marker instead of an empty string, so that an unfound key or an unopened file cannot pass
    // as equal to an empty message.
    return "<none>";
}

// Keys newer than many a Mes_Text.ini: missing (or empty) they give the
// shipped text, never an empty box or a box without its title; a file that
// has them keeps its own words.
TEST_F(MessagesTest, NewerKeysHaveTheShippedTextWhenMissing)
{
    struct Case {
        int group, number;
        const char* section;
    } cases[] = {
        {90, 9, "Communication Wait Dialog"},
        {0, 220, "Warning Message"},
        {1, 220, "Warning Title"},
        {0, 221, "Warning Message"},
        {1, 221, "Warning Title"},
        {0, 275, "Warning Message"},
        {1, 275, "Warning Title"},
    };
    // The shipped file is where the built-in texts come from.
    const std::string shipped = std::string(std::getenv("KV_SOURCE_DIR")) + "/data/Mes_Text.ini";
    // The first case runs on the fixture's file, which has the section but not the key; the later
    // ones run on a file without the section, because each round ends by writing one.
    for (const Case& c : cases) {
        const std::string key = "mes" + std::to_string(c.number);
        SCOPED_TRACE(std::string(c.section) + " " + key);
        const std::string text = GetMessageText(c.group, c.number);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text, shippedText(shipped, c.section, key));
        write("Mes_Text.ini", "[" + std::string(c.section) + "]\n" + key + "=\n");
        EXPECT_EQ(GetMessageText(c.group, c.number), text);
        write("Mes_Text.ini", "[" + std::string(c.section) + "]\n" + key + "=Own words\n");
        EXPECT_EQ(GetMessageText(c.group, c.number), "Own words");
        write("Mes_Text.ini", "[Other]\nx=1\n");
    }
    // Keys of the first file keep "NULL" (or "" through the numbered lookup).
    EXPECT_EQ(GetMessageText(90, 8), "");
    EXPECT_EQ(GetMesText("Warning Message", "mes8"), "NULL");
}

TEST_F(MessagesTest, TitlesAndButtons)
{
    struct Case {
        const char* commandLine;
        const char* title;
    } cases[] = {{"", "T-PROG"}, {"/s", "T-SALES"}, {"/s x", "T-PROG"}, {"-s", "T-PROG"}};
    // Only the exact argument /s selects SalesTitle; extra text after it or a dash in place of the
    // slash leaves the normal title.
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
    // The fixture stores 1200 characters, of which 1099 come back.
    EXPECT_EQ(GetFileFilter("long"), std::string(1099, 'f'));
    EXPECT_EQ(GetFileFilter("none"), "07QM File(*.rcv)|*.rcv");
}

TEST_F(MessagesTest, PgmTextSearchesTheFourFilesInOrder)
{
    // Rate stands in both files and the lower number wins; Cycle is found in the third file
    // although the first already has the section.
    write("PGM_Text1.ini", "[TaxTable]\nRate=Rate 1\n");
    write("PGM_Text3.ini", "[TaxTable]\nRate=Rate 3\nCycle=Cycle 3\n");
    EXPECT_EQ(GetPgmText("TaxTable", "Rate"), "Rate 1");
    EXPECT_EQ(GetPgmText("TaxTable", "Cycle"), "Cycle 3");
    EXPECT_EQ(GetPgmText("TaxTable", "Amount"), "NULL");
}

TEST_F(MessagesTest, AskSaveChangesMapsTheAnswers)
{
    // The queued answers are used up in order, one for each prompt: Yes gives 0, No gives 1 and
    // Cancel gives 2.
    boxes.answer(ui::vbYes).answer(ui::vbNo).answer(ui::vbCancel);
    EXPECT_EQ(AskSaveChanges("Go to Next Card"), 0);
    EXPECT_EQ(AskSaveChanges("Go to Next Card"), 1);
    EXPECT_EQ(AskSaveChanges("Go to Next Card"), 2);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[0].text, "Save?");
    EXPECT_EQ(boxes.boxes()[0].caption, "Go to Next Card");
    EXPECT_EQ(boxes.boxes()[0].style, ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton1);
}
