// The fixed sales-tax tables: lists against their source, the staged files,
// and the reading of a prepared line into the card.
#include <fstream>
#include <set>

#include "home/fixtax.h"
#include "tax_fixture.h"

using namespace kavora;
using namespace home;

namespace {

// Looks under KV_INSTALL_DIR, or in the current folder when that is unset. A file that cannot be
// read gives "<missing>", so a comparison fails with a telling text instead of a crash.
std::string installFile(const std::string& rel)
{
    const char* dir = std::getenv("KV_INSTALL_DIR");
    auto b = plat::readFile(std::string(dir ? dir : ".") + "/" + rel);
    return b ? *b : std::string("<missing>");
}

TEST(FixedTaxLists, MatchTheirSourceAndTheStagedFiles)
{
    const char* src = std::getenv("KV_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/data/tax/fixed-tax-rates.csv", std::ios::binary);
    std::string line;
    // Skips the heading line.
    std::getline(in, line);
    int entries = 0;
    std::set<std::string> files;
    while (std::getline(in, line)) {
        // The stream is binary, so a carriage return stays on the line and would spoil the
        // comparison of the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const int state = std::stoi(line.substr(0, 2));
        // The fields are state number, state name, rate number and rate text. The rate text is all
        // that follows the third comma.
        const std::size_t a = line.find(','), b = line.find(',', a + 1), c = line.find(',', b + 1);
        const int rate = std::stoi(line.substr(b + 1, c - b - 1));
        // Has to stop the test here, because the next line indexes the state list without a bounds
        // check.
        ASSERT_LT(state, 48);
        EXPECT_EQ(fixedTaxStates()[std::size_t(state)], line.substr(a + 1, b - a - 1));
        EXPECT_EQ(fixedTaxRates(state).at(std::size_t(rate)), line.substr(c + 1));
        // The set drops repeated names. Its size equals the number of entries only if no two pairs
        // of state and rate share a file name.
        files.insert(fixedTaxFileBase(state, rate));
        EXPECT_NE(installFile("DATA/Tax-Data/" + fixedTaxFileBase(state, rate) + ".dat"), "<missing>");
        ++entries;
    }
    EXPECT_EQ(entries, 351);
    EXPECT_EQ(files.size(), 351u);
    EXPECT_EQ(fixedTaxRateCount(), 351);
    EXPECT_EQ(fixedTaxStates().size(), 48u);
    EXPECT_EQ(fixedTaxStates()[39], "TENNESSE");
    // Equal texts such as the two "0.03" stay separate entries: the position in the list picks the
    // file, not the text.
    EXPECT_EQ(fixedTaxRates(1),
              (std::vector<std::string>{"0.02", "0.03", "0.03", "0.04", "0.04", "0.05", "0.05", "0.055", "0.06"}));
    EXPECT_EQ(fixedTaxRates(4).size(), 11u);
    EXPECT_EQ(fixedTaxRateLine("7.000%"), "     7.000%");
    // The states run from 0 to 47, so 48 is the first number past the end and gives an empty list.
    EXPECT_TRUE(fixedTaxRates(48).empty());

    // Reads as position 02, rate 00072500 (7.25 %), cycle 0400 ($4.00), first amount 00000007 and
    // count 0001, then six zeros. The two-digit increments follow, up to the end mark FF.
    EXPECT_EQ(installFile("DATA/Tax-Data/ft0402.dat"),
              "020007250004000000000700010000001414141413141414141314141413141414141314141414131414141413FF\r\n");
    EXPECT_EQ(installFile("DATA/Tax-Data/ft1200.dat"), "01000100000000000000000000000000FF\r\n");
    // Different file names may hold the same table, so the count above is one of names, not of
    // distinct contents.
    EXPECT_EQ(installFile("DATA/Tax-Data/ft0101.dat"), installFile("DATA/Tax-Data/ft0102.dat"));
}

// Every table file holds exactly one full cycle: the adjustment finds it adjusted.
class FixedTaxApply : public TaxFixture {};

TEST_F(FixedTaxApply, PreparedTableFillsTheCard)
{
    open(taxFile(), 1);
    const auto t = ParseFixedTaxLine(installFile("DATA/Tax-Data/ft0402.dat"));
    ASSERT_TRUE(t);
    card.ApplyFixedTaxTable(*t);
    EXPECT_EQ(card.calcTypeCaption(), "Tax table");
    EXPECT_EQ(text(TaxBox::Rate), "7.25");
    EXPECT_EQ(text(TaxBox::Cycle), "$4.00");
    EXPECT_EQ(grid.text(1, 0), "1");
    EXPECT_EQ(grid.text(1, 1), "$0.07");
    // Each row adds one increment to the amount before it: 7 + 14 = 21 cents.
    EXPECT_EQ(grid.text(2, 0), "2");
    EXPECT_EQ(grid.text(2, 1), "$0.21");
    // The 29 increments are 23 times 14 and 6 times 13, together 400. Row 30 is thus 7 + 400 = 407
    // cents, the first amount plus one cycle.
    EXPECT_EQ(grid.text(30, 0), "30");
    EXPECT_EQ(grid.text(30, 1), "$4.07");
    EXPECT_EQ(grid.text(31, 1), "");
    EXPECT_EQ(grid.alignment(30, 1), 7);
    // The answer must be waiting before AdjustTaxTable puts up its box.
    boxes.answer(ui::vbOK);
    card.AdjustTaxTable();
    EXPECT_EQ(boxes.boxes().back().text, "The table already ends after its first full cycle.");
    EXPECT_TRUE(card.StoreTaxRecord());
}

// Calc Type position 02, rate 8 %, cycle 100, first amount 8, count 1, then the increments.
std::string prepared(const std::string& increments, const std::string& position = "02")
{
    // The fields before the increments take 32 digits. The refusal cases cut this string at 2,
    // after the position, and at 10, after the rate, so a change of widths has to be carried over
    // there.
    return position + "00080000" + "0100" + "00000008" + "0001" + "000000" + increments;
}

// A table with no increments fills row 1 alone. The rows left from the opened record must be
// emptied, or old amounts would be stored with the new table.
TEST_F(FixedTaxApply, ShortTableClearsTheRowsBelow)
{
    open(taxFile(), 2);  // rows 1-3 filled
    const auto t = ParseFixedTaxLine(prepared("FF"));
    ASSERT_TRUE(t);
    card.ApplyFixedTaxTable(*t);
    EXPECT_EQ(grid.text(1, 1), "$0.08");
    EXPECT_EQ(grid.text(1, 0), "1");
    EXPECT_EQ(grid.text(2, 0), "");
    EXPECT_EQ(grid.text(3, 1), "");
    // The increments are "05", " 0" and "15", a leading blank counting as zero. The amounts run 8,
    // 13, 13 and 28 cents, so a zero increment repeats the amount and still takes a row.
    const auto u = ParseFixedTaxLine(prepared("05 0"
                                              "15FF\r\n"));
    ASSERT_TRUE(u);
    card.ApplyFixedTaxTable(*u);
    EXPECT_EQ(grid.text(2, 1), "$0.13");
    EXPECT_EQ(grid.text(3, 1), "$0.13");
    EXPECT_EQ(grid.text(4, 0), "4");
    EXPECT_EQ(grid.text(4, 1), "$0.28");
}

TEST(FixedTaxLine, RefusesWhatItCannotReadWhole)
{
    // The largest number of increments a line may hold; one more makes the parser refuse the whole
    // line rather than cut it short.
    std::string seventyTwo;
    for (int i = 0; i < 72; ++i)
        seventyTwo += "01";
    struct Case {
        const char* name;
        std::string line;
        bool ok;
    };
    // Each refused line departs from a good one in a single respect, such as a letter in a number
    // or a missing FF, so a failure points at one rule.
    for (const Case& k : std::vector<Case>{
             {"blanks before digits", " 2" + prepared("05 5FF").substr(2), true},
             {"FF first", prepared("FF"), true},
             {"72 increments", prepared(seventyTwo + "FF"), true},
             {"73 increments", prepared(seventyTwo + "01FF"), false},
             {"position 3", prepared("FF", "03"), false},
             {"letters", prepared("0xFF"), false},
             {"a field of letters", "02" + std::string("0008000x") + prepared("FF").substr(10), false},
             {"no end mark", prepared("0505"), false},
             {"too short", "0200", false},
         })
        EXPECT_EQ(ParseFixedTaxLine(k.line).has_value(), k.ok) << k.name;
}

}  // namespace
