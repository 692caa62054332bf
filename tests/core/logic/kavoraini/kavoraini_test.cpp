/*
 * Checks the tables that turn item names into file names, page names, records, key texts and sales
 * rules. Many answers depend on globals().MachineName: the fixture sets one model, and tests
 * change it to reach the sales tables or to see the lookups refused. A failed lookup gives an
 * empty or zero result, and some also show a message box, which a test has to answer beforehand.
 * The last test reads the menu states from two ini files instead.
 */
#include <string>

#include "core_fixture.h"
#include "kavora/kavoraini.h"

using namespace kavora;

using KavorainiTest = CoreFixture;

namespace {
// Counts commas and adds one, so an empty string has one field.
int fieldCount(const std::string& s)
{
    int n = 1;
    for (char c : s)
        n += c == ',';
    return n;
}
}  // namespace

TEST_F(KavorainiTest, HeaderRecords)
{
    struct Case {
        const char* item;
        const char* start;
    } cases[] = {
        {"PLU", "11,00,01F4,00,0000,01,01,03,25,"},
        {"Department", "01,00,000A,00,0000,01,01,01,0D,"},
        {"Employee Sales", "5C,00,000E,00,0000,01,01,05,0F,"},
        {"Employee Working2", "60,00,000E,00,0000,01,01,05,17,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::string h = GetFlHeaderRecord(c.item);
        // With start position 0, rfind looks at the very beginning and nowhere else, which makes
        // it a test for a prefix.
        EXPECT_EQ(h.rfind(c.start, 0), 0u) << h;
        // 87 fields have 86 commas between them. With two fields of four digits, as in the starts
        // above, and 85 of two, that is 8 + 170 + 86 = 264.
        EXPECT_EQ(h.size(), 264u);
        EXPECT_EQ(fieldCount(h), 87);
        EXPECT_EQ(h.substr(h.size() - 3), ",00");
    }
    EXPECT_EQ(GetFlHeaderRecord("Link PLU").substr(0, 4), "12,0");
    // The name has to match exactly, blank included; an unknown one gives an empty record without
    // a box.
    EXPECT_EQ(GetFlHeaderRecord("LinkPLU"), "");
    EXPECT_EQ(GetSubFileNames("Employee"), "Employee Sales,Employee Working1,Employee Working2");
    EXPECT_EQ(GetFlFileName("Employee Working1"), "fl5d0101");
}

TEST_F(KavorainiTest, DefaultBodies)
{
    struct Case {
        const char* item;
        int fields;  // fields after the code
        // 0 means that the length is not checked. Where it is given, it includes the commas: 5
        // fields of Link PLU at one comma and six characters make 35.
        std::size_t length;
    } cases[] = {
        {"Department", 32, 0},        {"PLU", 54, 0},       {"Link PLU", 5, 35},
        {"COMBO MEAL", 28, 0},        {"Condiment", 53, 0}, {"PLU Menu", 30, 210},
        {"Recipe", 40, 280},          {"Server", 58, 0},    {"Employee Sales", 1, 31},
        {"Employee Working1", 1, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::string b = GetFlDefaultRecord(c.item);
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(b[0], ',');
        // A body begins with the comma that follows the code, so the empty piece in front of it is
        // taken off. ",00,00000000" counts as 3 and has 2 fields.
        EXPECT_EQ(fieldCount(b) - 1, c.fields);
        if (c.length) {
            EXPECT_EQ(b.size(), c.length);
        }
    }
    EXPECT_EQ(GetFlDefaultRecord("Mix&Match"), ",00,00000000");
}

TEST_F(KavorainiTest, NameFormsPerTable)
{
    EXPECT_EQ(GetSaveFileName("Function", 2), "Mfnctbl");
    EXPECT_EQ(GetFileName2No("Mfnctbl"), "D8");
    EXPECT_EQ(GetSaveFileName("Clerk", 2), "CsrSal");
    EXPECT_EQ(GetFileKind("Clerk"), 1);
    EXPECT_EQ(GetFileKind("XTrans"), 2);
    EXPECT_EQ(GetFilePageKind("Function"), 2);
    EXPECT_EQ(GetFilePageName("Function", 1), "Function_Text");
    EXPECT_EQ(GetFilePageName("Function", 2), "Function");
    EXPECT_EQ(GetFilePageName("Training Text", 1), "Training Text");
    EXPECT_EQ(GetFilePageName("MixMatch", 1), "Mix&Match");
    EXPECT_EQ(GetSaveFileName("Training_Text", 1), "mtrntbl");
    EXPECT_EQ(IsFlRecordFile("Mix&Match"), 1);
    EXPECT_EQ(IsFlRecordFile("MixMatch"), 0);
    EXPECT_EQ(IsFlRecordFile("Employee Sales"), 0);
    EXPECT_TRUE(boxes.boxes().empty());

    // The tables spell some names differently: GetFilePageName knows "Training Text" and
    // GetSaveFileName knows "Training_Text", so a name cannot be handed from one to the other
    // unchecked. A page that an item does not have, such as page 2 of PLU, fails in the same way
    // as an unknown name.
    boxes.answerRestWith(ui::vbOK);
    EXPECT_EQ(GetFilePageName("Training_Text", 1), "");
    EXPECT_EQ(GetSaveFileName("Training Text", 1), "");
    EXPECT_EQ(GetSaveFileName("Link PLU", 1), "");
    EXPECT_EQ(GetFilePageName("PLU", 2), "");
    ASSERT_EQ(boxes.boxes().size(), 4u);
    EXPECT_EQ(boxes.boxes()[0].text, "GetFilePageName --Training_Text-- is NG");
    EXPECT_EQ(boxes.boxes()[1].text, "GetSaveFileName --Training Text-- is NG");
    for (const auto& b : boxes.boxes()) {
        EXPECT_EQ(b.caption, "Environ Check");
        EXPECT_EQ(b.style, ui::vbOKOnly);
    }
}

TEST_F(KavorainiTest, FileNumberOfUnknownBaseShowsItsBox)
{
    boxes.answer(ui::vbOK);
    EXPECT_EQ(GetSaveFileName("Function Preset", 1), "mfnctbl");
    // Upper and lower case matter here: Mfnctbl has the number D8, while mfnctbl has none.
    EXPECT_EQ(GetFileName2No("mfnctbl"), "");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "GetFileName2No --mfnctbl-- is NG");
    EXPECT_EQ(boxes.boxes()[0].caption, "Environ Check");
}

TEST_F(KavorainiTest, FunctionKeysAndMiscIndex)
{
    // The texts start with a blank, so "Function" and this one join to the card name set below.
    EXPECT_EQ(GetFunctionKeyText(23), " CASH");
    EXPECT_EQ(GetFunctionKeyText(0), " Item");
    EXPECT_EQ(GetFunctionKeyText(4), " Item");
    EXPECT_EQ(GetFunctionKeyText(28), " Exchange");
    globals().CurrentCardName = "Function CASH";
    // Takes no argument and works from CurrentCardName, which therefore has to be set first.
    EXPECT_EQ(GetMiscidex(), 8);
    EXPECT_EQ(GetFirstItemCode("PLU"), "B000");
    EXPECT_EQ(GetFirstItemCode("Cashier"), "9000");
    EXPECT_EQ(GetCommandCode("FILE", "delrec"), "/10-02/");
    EXPECT_EQ(GetCommandCode("FILE", "upload"), "");
}

TEST_F(KavorainiTest, OtherModelGatesOnlyTheModelOperations)
{
    // An empty name matches no model. Three lookups report that with a box and two just return
    // nothing, while GetSaveFileName still answers because it does not depend on the model.
    globals().MachineName = "";
    boxes.answerRestWith(ui::vbOK);
    EXPECT_EQ(GetFilePageName("PLU", 1), "");
    EXPECT_EQ(GetFileName2No("pludata"), "");
    globals().CurrentCardName = "Function CASH";
    EXPECT_EQ(GetMiscidex(), 0);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[1].text, "MACHINE_ID is NG in KAVORA.ini");
    EXPECT_EQ(boxes.boxes()[2].text, "Illegal function code");
    EXPECT_EQ(boxes.boxes()[2].caption, "At GetMiscidex in Kavoraini");
    // silent ones
    EXPECT_EQ(GetFunctionKeyText(23), "");
    EXPECT_EQ(GetFirstItemCode("PLU"), "");
    EXPECT_EQ(GetSaveFileName("PLU", 1), "pludata");
    EXPECT_EQ(boxes.boxes().size(), 3u);
}

TEST_F(KavorainiTest, HasSaveFileLooksForTheLnkFile)
{
    EXPECT_FALSE(HasSaveFile(""));
    EXPECT_FALSE(HasSaveFile("PLU"));
    // Written in upper case to show that the search for pludata.lnk ignores case.
    write("PLUDATA.LNK", "x");
    EXPECT_TRUE(HasSaveFile("PLU"));
    // an unknown item names no save file: a stray ".lnk" must not count
    write(".lnk", "x");
    boxes.answer(ui::vbOK);
    EXPECT_FALSE(HasSaveFile("Nonsense"));
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(KavorainiTest, SalesTablesUnderTheProgrammingModelSayNG)
{
    // The fixture's model has no sales tables, so each of the three calls below shows its own box
    // and returns zero, false or an empty list.
    boxes.answerRestWith(ui::vbOK);
    EXPECT_EQ(GetSalesFileNum(), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "GetSalesFileNum--is NG");
    EXPECT_EQ(boxes.boxes()[0].caption, "Environ Check");
    EXPECT_FALSE(IsDeleteRecord("XTrans", "95"));
    EXPECT_TRUE(CheckOffItem("XTrans").empty());
    EXPECT_EQ(boxes.boxes().size(), 3u);
}

TEST_F(KavorainiTest, SalesTablesPerModel)
{
    globals().MachineName = "RQ-K716U";
    EXPECT_EQ(GetSalesFileNum(), 6);
    EXPECT_EQ(GetSalesFileName(5), "XDailyN");
    EXPECT_EQ(GetSalesMTcutFld("XPlu"), "3,4,5");
    EXPECT_EQ(GetSalesMTcutFld("XDailyN"), "");
    // The codes from 93 to 101 count, both ends included, and just for XTrans; the checks below
    // try the first code outside on either side.
    EXPECT_TRUE(IsDeleteRecord("XTrans", "93"));
    EXPECT_TRUE(IsDeleteRecord("XTrans", "101"));
    EXPECT_FALSE(IsDeleteRecord("XTrans", "92"));
    EXPECT_FALSE(IsDeleteRecord("XTrans", "102"));
    EXPECT_FALSE(IsDeleteRecord("XClerk", "95"));
    EXPECT_EQ(CheckOffItem("XPlu"), (std::vector<std::string_view>{"chkX1PLU", "chkX2PLU"}));
    EXPECT_EQ(SalesDateCaption("12_14_2026"), "Dec. 14 2026");
    EXPECT_EQ(SalesTimeCaption("09_05"), "09:05");
    // The separator is not looked at: the caption takes the two digits on each side and puts a
    // colon between them.
    EXPECT_EQ(SalesTimeCaption("09x05"), "09:05");

    std::string code = "7";
    // Returns the width for the file and pads the caller's string with zeros up to it. A longer
    // code is not cut, as 123 at width 2 shows, and width 0 leaves the code alone.
    EXPECT_EQ(PadSalesCode("XPlu", code), 4);
    EXPECT_EQ(code, "0007");
    code = "123";
    EXPECT_EQ(PadSalesCode("XDept", code), 2);
    EXPECT_EQ(code, "123");
    code = "5";
    EXPECT_EQ(PadSalesCode("XClerk", code), 0);
    EXPECT_EQ(code, "5");
    EXPECT_TRUE(boxes.boxes().empty());

    // This model has sales tables too, but without XDailyN. The empty cut list that came silently
    // under the other model now comes with a box.
    globals().MachineName = "RQ-K516U";
    EXPECT_EQ(CheckOffItem("XPlu"), (std::vector<std::string_view>{"chkX1PLU"}));
    EXPECT_FALSE(IsDeleteRecord("XTrans", "95"));
    boxes.answerRestWith(ui::vbOK);
    EXPECT_EQ(GetSalesFileName(5), "");
    EXPECT_TRUE(CheckOffItem("XDailyN").empty());
    EXPECT_EQ(GetSalesMTcutFld("XDailyN"), "");
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[0].text, "GetSalesFileName--is NG");
    EXPECT_EQ(boxes.boxes()[1].text, "CheckOffItem--is NG");
    EXPECT_EQ(boxes.boxes()[2].text, "GetSalesMTcutFld--is NG");
}

TEST_F(KavorainiTest, OptionMenuStates)
{
    struct Expect {
        bool pluText, settings, optionMenu;
    };
    // A null pointer leaves the key out of the file, while "NULL" writes that word as its value;
    // both must count as no size. The loops try all 15 pairs of size and mode.
    const char* sizes[] = {nullptr, "NULL", "16,24"};
    const char* modes[] = {nullptr, "on", "ON", "oN", "off"};
    for (const char* size : sizes)
        for (const char* mode : modes) {
            write("KAVORA.INI", size ? std::string("[FILE3 INFO]\nSIZE=") + size + "\n" : "[FILE3 INFO]\n");
            write("Meltsys.ini", mode ? std::string("[MELTRIN]\nhidemode=") + mode + "\n" : "[MELTRIN]\n");
            const bool pluText = size && std::string(size) == "16,24";
            // Holds for the modes listed above; another value in that list would need its own rule
            // here.
            const bool on = mode && std::string(mode) != "off";  // any case of "ON"
            // Hide mode takes away one of the two menus: the settings when there is a PLU text
            // size, the option menu when there is none. For "16,24" with "oN" this gives true,
            // false, true.
            const Expect e{pluText, !(on && pluText), !(on && !pluText)};
            const OptionMenuStates s = ReadOptionMenuStates();
            const std::string where = std::string(size ? size : "-") + " / " + (mode ? mode : "-");
            EXPECT_EQ(s.pluText, e.pluText) << where;
            EXPECT_EQ(s.settings, e.settings) << where;
            EXPECT_EQ(s.optionMenu, e.optionMenu) << where;
        }
}
