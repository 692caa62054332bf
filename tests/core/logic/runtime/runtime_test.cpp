/*
 * Checks reading of definition files, number parsing, loading of the tax rate sign and clean-up of
 * work files. Most tests write small INI files into the fixture's directory and then call the
 * reader, so file order and missing files are under the test's control. One rule runs through
 * them: an empty value, or one beginning with NULL, counts as missing, and a search goes on to the
 * next file. The number tests need no files and run without the fixture.
 */
#include <cstdio>
#include <optional>
#include <vector>
#include <string>

#include "core_fixture.h"
#include "kavora/runtime.h"

using namespace kavora;

using RuntimeTest = CoreFixture;

TEST_F(RuntimeTest, MissingValueRule)
{
    write("a.ini", "[S]\nempty=\nnullx=NULLx\nlower=null\nnul=NUL\nplain=text ; not a comment\n");
    const std::string f = winPath("a.ini");
    // NULL counts only in capitals and at the start of the value: NULLx is missing, but null and
    // NUL are ordinary texts. Section and key names match in either case, and a semicolon inside a
    // value is kept.
    struct Case {
        std::string file, section, key;
        std::optional<std::string> value;
    } cases[] = {
        {f, "S", "nothere", std::nullopt},
        {f, "T", "plain", std::nullopt},
        {winPath("none.ini"), "S", "plain", std::nullopt},
        {f, "S", "empty", std::nullopt},
        {f, "S", "nullx", std::nullopt},
        {f, "S", "lower", "null"},
        {f, "S", "nul", "NUL"},
        {f, "s", "PLAIN", "text ; not a comment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section + "/" + c.key);
        EXPECT_EQ(iniValue(c.file, c.section, c.key), c.value);
    }
    // The plain reader keeps apart what iniValue() treats alike: an absent key reads as NULL, an
    // empty one as an empty string.
    EXPECT_EQ(readIni(f, "S", "nothere"), "NULL");
    EXPECT_EQ(readIni(f, "S", "empty"), "");
}

TEST_F(RuntimeTest, BufferSizesCutValues)
{
    write("a.ini", "[S]\nlong=" + std::string(1200, 'x') + "\n");
    EXPECT_EQ(readIni(winPath("a.ini"), "S", "long").size(), 149u);
    EXPECT_EQ(readIni(winPath("a.ini"), "S", "long", kIniBufLong).size(), 1099u);
}

TEST_F(RuntimeTest, NumberedSetIsSearchedKeyByKey)
{
    write("Ctrldata.ini", "[PLU]\nnum=NULL\n");
    write("Ctrldata1.ini", "[PLU]\nnum=3\n");
    write("Ctrldata2.ini", "[PLU]\nnum=9\nkey1=b\n");
    // The NULL in the first file is passed over, 3 from Ctrldata1.ini wins and the 9 is not
    // reached. fileIndex counts from 0, with Ctrldata.ini as 0.
    auto num = findNumbered(DefSet::Ctrldata, "PLU", "num");
    ASSERT_TRUE(num);
    EXPECT_EQ(num->value, "3");
    EXPECT_EQ(num->fileIndex, 1u);
    auto key1 = findNumbered(DefSet::Ctrldata, "PLU", "key1");
    ASSERT_TRUE(key1);
    EXPECT_EQ(key1->fileIndex, 2u);
    EXPECT_FALSE(findNumbered(DefSet::Ctrldata, "PLU", "key2"));
    // DispPgm and DispSrv start at 1
    EXPECT_EQ(definitionFiles(DefSet::DispPgm).front(), winPath("DispPgm1.ini"));
    EXPECT_EQ(definitionFiles(DefSet::PgmText).front(), winPath("PGM_Text.ini"));
    EXPECT_EQ(definitionFiles(DefSet::BitTbl).size(), 4u);
}

TEST(RuntimeNumbers, NumericValueOfTexts)
{
    // Parsing stops at the first character that does not fit, so 1e3 is 1 and a text without a
    // leading number is 0. &H starts a hexadecimal number in either case.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12", 12}, {"  -3.5x", -3.5}, {"0012", 12}, {"&H1F", 31}, {"&hff,", 255},
        {"abc", 0}, {"", 0},           {"+7,8,", 7}, {"1e3", 1},   {".5", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(numericValue(c.text), c.value);
    }
    // Halves go to the even neighbour, and a value too large for 32 bits is held at the largest
    // int.
    EXPECT_EQ(intValue("2.5"), 2);
    EXPECT_EQ(intValue("3.5"), 4);
    EXPECT_EQ(intValue("-2.5"), -2);
    EXPECT_EQ(intValue("99999999999"), 2147483647);
}

TEST_F(RuntimeTest, TaxRateSignKeysComeFromTheirOwnFiles)
{
    // No definition file has been written yet, so these are the defaults.
    LoadTaxRateSign();
    EXPECT_EQ(globals().TaxRateSignLen, 1);
    EXPECT_EQ(globals().TaxRateSignPlus, "0");
    EXPECT_EQ(globals().TaxRateSignMinus, "1");
    // Each key is searched by itself: SignLen stops at 2 in the first file, SignPlus passes over
    // NULL in the second, and SignMinus comes from the fourth.
    write("Ctrldata.ini", "[Tax_Rate Sign]\nSignLen=2\n");
    write("Ctrldata1.ini", "[Tax_Rate Sign]\nSignPlus=NULL\nSignLen=5\n");
    write("Ctrldata2.ini", "[Tax_Rate Sign]\nSignPlus=+\n");
    write("Ctrldata3.ini", "[Tax_Rate Sign]\nSignMinus=-\n");
    LoadTaxRateSign();
    EXPECT_EQ(globals().TaxRateSignLen, 2);
    EXPECT_EQ(globals().TaxRateSignPlus, "+");
    EXPECT_EQ(globals().TaxRateSignMinus, "-");
}

TEST_F(RuntimeTest, DeleteTempFilesClearsOnlyTheWorkFiles)
{
    globals().WorkDir = globals().ProgramDir + "DATA\\";
    // Upper and lower case are mixed to show that the match ignores case; keep.txt, x.data and
    // z.rec are the ones to survive.
    for (const char* f : {"DATA/a.lnk", "DATA/B.LNK", "DATA/c.bck", "DATA/keep.txt", "DATA/x.data", "TEMP/x.dat",
                          "TEMP/y.FDS", "TEMP/CsrSal.001", "TEMP/CSRSAL.txt", "TEMP/z.rec"})
        write(f, "x");
    DeleteTempFiles();
    std::vector<std::string> left;
    for (const char* f : {"DATA/a.lnk", "DATA/B.LNK", "DATA/c.bck", "DATA/keep.txt", "DATA/x.data", "TEMP/x.dat",
                          "TEMP/y.FDS", "TEMP/CsrSal.001", "TEMP/CSRSAL.txt", "TEMP/z.rec"})
        if (std::FILE* fp = std::fopen((env.path() + "/" + f).c_str(), "rb")) {
            left.emplace_back(f);
            std::fclose(fp);
        }
    EXPECT_EQ(left, (std::vector<std::string>{"DATA/keep.txt", "DATA/x.data", "TEMP/z.rec"}));
    DeleteTempFiles();  // nothing left to delete: no failure
}

TEST(RuntimeNumbers, CountsStayWithinTheRegisterRange)
{
    std::vector<std::string> log;
    auto previous = std::exchange(kavora::services().logSink, [&](std::string_view l) { log.emplace_back(l); });
    EXPECT_EQ(countValue("12", "x"), 12);
    EXPECT_EQ(countValue("-3", "x"), 0);
    EXPECT_EQ(countValue("NULL", "x"), 0);
    // Too large a count is cut to 32767 and logged with the name passed in. Negative and NULL
    // counts become 0 without a log line, hence one line in all.
    EXPECT_EQ(countValue("2000000000", "DispPgm1.ini [PGM] num"), 32767);
    // Put back before the assertion, which may leave the test early: the sink writes to the local
    // log.
    kavora::services().logSink = previous;
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("DispPgm1.ini [PGM] num"), std::string::npos);
}
