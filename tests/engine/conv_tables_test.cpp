// Loading the five table files: each case mutates a copy of the shipped set
// and expects the failing step and its result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "conv_fixture.h"

namespace {

// Runs the table loader on the shipped files, on copies with one file spoilt, and on a small
// handwritten table. A load of the whole set answers with a step, which tells the file that
// failed, and a result, which tells the kind of failure; both are 0 on success. What was loaded is
// then read through engine::Tables(), which the whole process shares, so one test's tables stay
// until another load. Each test writes its files to its own scratch folder first.
const char* const kFiles[] = {"charcnv1.dat", "charcnv2.dat", "charcnv3.dat", "cnvfiltb.dat", "cnvramtb.dat"};

// Reads the installed file afresh on each call, so a mutation never reaches the next case.
std::string shipped(const char* name)
{
    const char* dir = std::getenv("KV_INSTALL_DIR");
    return plat::testing::readAll(std::string(dir ? dir : ".") + "/Communicator/" + name);
}

// A missing pattern fails the test here; otherwise a changed shipped file would turn a mutation
// into a load of intact data. The text then comes back unchanged, since std::string::replace
// throws for a position of npos.
std::string replaceFirst(std::string s, const std::string& from, const std::string& to)
{
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

// The n-th record (0-based) of a conversion table, BEGIN: to END: inclusive.
std::string record(const std::string& table, int n)
{
    std::size_t at = 0;
    // The first search starts at 0, later ones one character past the last match, so that they do
    // not find it again. For n = 1 that makes two searches.
    for (int i = 0; i <= n; ++i)
        at = table.find("BEGIN:", at + (i ? 1 : 0));
    // The 6 is the length of "END:\r\n": with BEGIN: at 100 and END: at 300 the record has 206
    // characters.
    return table.substr(at, table.find("END:\r\n", at) + 6 - at);
}

struct Mutation {
    const char* what;
    // Has to equal a name in kFiles, or the case loads the intact set.
    const char* file;
    std::function<std::string(std::string)> change;  // returns the new content; "\x01" removes the file
    // The step follows from the file: 10, 11 and 13 for the three charcnv files, 14 for
    // cnvfiltb.dat, 15 for cnvramtb.dat.
    int step, result;
};

TEST(ConvTables, ShippedSetLoads)
{
    plat::testing::ScopedEnv env;
    for (const char* f : kFiles)
        env.write(f, shipped(f));
    const auto r = engine::LoadConversionTables(env.winPath());
    EXPECT_EQ(r.step, 0);
    EXPECT_EQ(r.result, 0);
    const auto& t = engine::Tables();
    EXPECT_EQ(t.Field.FieldMax, 80);
    // Nine leading bytes plus one for each of the 80 fields.
    EXPECT_EQ(t.FdsLength, 89);
    // The closing FFFF record is kept in the list, so code that walks the records must expect it.
    EXPECT_EQ(t.Field.Records.back().Id, 0xFFFF);
    EXPECT_EQ(t.Ram.Records.back().Id, 0xFFFF);
    EXPECT_EQ(t.Char[0].TableSize, 256);
    EXPECT_EQ(t.Char[2].Entries[0x41][1], 0x41);
}

TEST(ConvTables, LoadFailureMatrix)
{
    const std::string fil = shipped("cnvfiltb.dat");
    // Taking this line out leaves 255 entries and doubling it gives 257; against a declared 256
    // both end in 62.
    const std::string firstEntry = "00 00 00 00 C00\r\n";
    const Mutation cases[] = {
        {"charcnv2 missing", "charcnv2.dat", [](std::string) { return std::string("\x01"); }, 11, 60},
        {"four numbers only", "charcnv1.dat",
         [&](std::string s) { return replaceFirst(s, firstEntry, "00 00 00 00\r\n"); }, 10, 63},
        {"END: after 255 of 256", "charcnv1.dat", [&](std::string s) { return replaceFirst(s, firstEntry, ""); }, 10,
         62},
        {"an entry too many", "charcnv1.dat",
         [&](std::string s) { return replaceFirst(s, firstEntry, firstEntry + firstEntry); }, 10, 62},
        {"no END:", "charcnv1.dat", [](std::string s) { return replaceFirst(s, "END:\r\n", ""); }, 10, 64},
        {"END: misspelt", "charcnv1.dat", [](std::string s) { return replaceFirst(s, "END:", "XXX"); }, 10, 63},
        {"no TBL_SIZ:", "charcnv1.dat", [](std::string s) { return replaceFirst(s, "TBL_SIZ:", "SIZE"); }, 10, 64},
        {"TableSize 0", "charcnv1.dat", [](std::string s) { return replaceFirst(s, "TBL_SIZ: 256", "TBL_SIZ: 0"); }, 10,
         62},
        {"255 entries in charcnv3", "charcnv3.dat",
         [&](std::string s) { return replaceFirst(replaceFirst(s, firstEntry, ""), "TBL_SIZ: 256", "TBL_SIZ: 255"); },
         13, 66},
        {"piece line without quotes", "cnvfiltb.dat",
         [&](std::string s) {
             // The edit is made in a copy of the second record, which is then put back. A search
             // of the whole file would stop at the earliest match, perhaps in the first record.
             const std::string rec = record(s, 1);
             return replaceFirst(s, rec, replaceFirst(rec, "P00 \"", "P00 "));
         },
         14, 65},
        {"bad pattern line in the first record", "cnvfiltb.dat",
         [](std::string s) { return replaceFirst(s, "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "0 0 0"); }, 14, 64},
        {"ends after a complete record", "cnvfiltb.dat",
         [&](std::string s) { return s.substr(0, s.find(record(s, 1)) + record(s, 1).size()); }, 14, 61},
        {"101 records", "cnvfiltb.dat",
         [&](std::string s) {
             std::string extra;
             // The hundred copies take the place of one record and follow the first, which makes
             // at least 101.
             for (int i = 0; i < 100; ++i)
                 extra += record(s, 1);
             return replaceFirst(s, record(s, 1), extra);
         },
         14, 62},
        {"a piece line too many", "cnvfiltb.dat",
         [&](std::string s) {
             // With 80 fields a record has 81 piece lines, P00 to P80, so this is the 82nd.
             const std::string rec = record(s, 1);
             return replaceFirst(s, rec, replaceFirst(rec, "END:", "P81 \"\"\r\nEND:"));
         },
         14, 62},
        {"a piece line too few", "cnvfiltb.dat",
         [&](std::string s) {
             const std::string rec = record(s, 1);
             return replaceFirst(s, rec, replaceFirst(rec, "P80 \"C\"\r\n", ""));
         },
         14, 62},
        {"id not a number", "cnvfiltb.dat",
         [&](std::string s) {
             const std::string rec = record(s, 1);
             return replaceFirst(s, rec, replaceFirst(rec, "0300", "zz"));
         },
         14, 63},
        {"FLD_MAX 40", "cnvfiltb.dat", [](std::string s) { return replaceFirst(s, "FLD_MAX: 80", "FLD_MAX: 40"); }, 14,
         63},
        {"cnvramtb FLD_MAX 16", "cnvramtb.dat",
         [](std::string) {
             // Well formed in itself, with its closing piece at index 16, but loaded after an
             // 80-field cnvfiltb.dat.
             return convtest::tableText({convtest::Rec{0xD0, {}, {{0, "9999X(N2+"}, {16, "C)"}}}}, 16);
         },
         15, 63},
        {"cnvramtb missing", "cnvramtb.dat", [](std::string) { return std::string("\x01"); }, 15, 60},
    };
    for (const Mutation& m : cases) {
        // A new folder for each case, so that no file of the last case stands in for one that
        // should be missing.
        plat::testing::ScopedEnv env;
        for (const char* f : kFiles) {
            std::string content = shipped(f);
            if (std::string(f) == m.file)
                content = m.change(content);
            if (content != "\x01")
                env.write(f, content);
        }
        const auto r = engine::LoadConversionTables(env.winPath());
        EXPECT_EQ(r.step, m.step) << m.what;
        EXPECT_EQ(r.result, m.result) << m.what;
    }
    // A failed conversion table counts as empty: every lookup then gives 14.
    plat::testing::ScopedEnv env;
    env.write("cnvfiltb.dat", "FLD_MAX: 80\r\n");
    EXPECT_EQ(engine::LoadFieldTable(env.winPath()), 64);
    // Earlier cases got past cnvfiltb.dat in this same process, so a failed load must not leave
    // old records behind.
    EXPECT_TRUE(engine::Tables().Field.Records.empty());
    engine::ConversionEngine eng;
    eng.DataId = 256;
    EXPECT_EQ(eng.ConvertToTextForm(), 14);
}

// Markers are found anywhere in a line, numbers are read the scanf way, and a
// 16-field table needs one pattern line and 17 pieces.
TEST(ConvTables, SixteenFieldTableAndLooseLines)
{
    plat::testing::ScopedEnv env;
    // The id line is read as hex, so 0x0a gives 10, and words around a marker, a number or a
    // quoted piece are passed over.
    std::string text = "comment\r\nFLD_MAX:   16 fields\r\nxx BEGIN: yy\r\n  0x0a\r\n"
                       "1 +2 3 4 5 6 7 8 9 10 11 12 13 14 15 272\r\nP0 \"N1+\" trailing\r\n";
    for (int k = 1; k < 16; ++k)
        text += "P \"\"\r\n";
    // The closing piece is the 17th, after P0 and the fifteen empty ones. The FFFF record needs
    // its pattern line and 17 pieces too.
    text += "P \"c\"\r\nthe END: here\r\nBEGIN:\r\nFFFF\r\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    for (int k = 0; k < 17; ++k)
        text += "\"\"\r\n";
    env.write("cnvfiltb.dat", text + "END:\r\n");
    ASSERT_EQ(engine::LoadFieldTable(env.winPath()), 0);
    const auto& t = engine::Tables().Field;
    EXPECT_EQ(t.FieldMax, 16);
    // Nine leading bytes again, now with 16 fields.
    EXPECT_EQ(engine::Tables().FdsLength, 25);
    ASSERT_EQ(t.Records.size(), 2u);
    EXPECT_EQ(t.Records[0].Id, 0x0A);
    EXPECT_EQ(t.Records[0].Pattern[1], 2);
    EXPECT_EQ(t.Records[0].Pattern[15], 16);  // low 8 bits of 272
    EXPECT_EQ(t.Records[0].Pieces[0], "N1+");
    EXPECT_EQ(t.Records[0].Pieces[16], "c");
}

}  // namespace
