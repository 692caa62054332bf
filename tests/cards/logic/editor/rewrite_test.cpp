// Inserting and removing a record in a card's data files: the byte rewrite,
// all-or-nothing over several files, and a PLU created on the shipped card.
#include "fake_window.h"

#include <filesystem>
#include <cstring>
#include <fstream>

#include "cards/rewrite.h"
#include "kavora/carddata.h"
#include "kavora/reset.h"
#include "plat/posfile.h"
#include "plat/folderset.h"

using cards::RecordRewrite;
using kavora::cardData;
using kavora::globals;

namespace {

// Records of 4 bytes: "A" -> "AA\r\n".
std::string recs(std::string_view letters)
{
    std::string s;
    for (char c : letters)
        s += std::string(2, c) + "\r\n";
    return s;
}

TEST(RecordBytes, InsertAndDeleteTable)
{
    struct Case {
        RecordRewrite op;
        std::int64_t p;
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {RecordRewrite::Insert, 1, "ABCDE", recs("AABCDE")},
        {RecordRewrite::Insert, 3, "ABCDE", recs("ABCCDE")},
        {RecordRewrite::Insert, 5, "ABCDE", recs("ABCDEE")},
        {RecordRewrite::Insert, 6, "ABCDE", recs("ABCDEE")},    // appended: a copy of the last
        {RecordRewrite::Insert, 1, "", std::string("  \r\n")},  // empty file: blanks and CR LF
        {RecordRewrite::Insert, 7, "ABCDE", std::nullopt},      // past the end
        {RecordRewrite::Insert, 0, "ABCDE", std::nullopt},
        {RecordRewrite::Insert, 2, "", std::nullopt},
        {RecordRewrite::Delete, 1, "ABCDE", recs("BCDE")},
        {RecordRewrite::Delete, 5, "ABCDE", recs("ABCD")},
        {RecordRewrite::Delete, 1, "A", std::string()},
        {RecordRewrite::Delete, 6, "ABCDE", std::nullopt},
        {RecordRewrite::Delete, 1, "", std::nullopt},
    };
    for (const auto& k : cases)
        EXPECT_EQ(cards::rewriteRecordBytes(recs(k.in), 4, k.op, k.p), k.out)
            << (k.op == RecordRewrite::Insert ? "insert " : "delete ") << k.p << " into " << k.in;
    // A length that does not divide the file, or no real record length.
    EXPECT_EQ(cards::rewriteRecordBytes(recs("ABC") + "X", 4, RecordRewrite::Insert, 2), std::nullopt);
    EXPECT_EQ(cards::rewriteRecordBytes(recs("ABC"), 1, RecordRewrite::Insert, 2), std::nullopt);
    EXPECT_EQ(cards::rewriteRecordBytes(recs("ABC"), 0, RecordRewrite::Delete, 2), std::nullopt);
}

class RewriteFiles : public CoreFixture {
protected:
    ~RewriteFiles() override { kavora::resetProcessState(); }
    std::vector<cards::RewriteTarget> two()
    {
        writeRaw("DATA/one.lnk", recs("ABCDE"));
        writeRaw("DATA/two.lnk", "a1\r\nb1\r\nc1\r\nd1\r\ne1\r\n");
        return {{winPath("DATA\\one.lnk"), 4, {}}, {winPath("DATA\\two.lnk"), 4, {}}};
    }
    std::string bytes(const char* name) { return *plat::readFile(winPath(name)); }
    // Only the two data files: no temporary left behind.
    std::size_t filesInData()
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(env.path() + "/DATA"))
            ++n;
        return n;
    }
};

TEST_F(RewriteFiles, EveryFileGetsTheRecord)
{
    EXPECT_TRUE(cards::rewriteRecordFiles(two(), RecordRewrite::Insert, 3));
    EXPECT_EQ(bytes("DATA\\one.lnk"), recs("ABCCDE"));
    EXPECT_EQ(bytes("DATA\\two.lnk"), "a1\r\nb1\r\nc1\r\nc1\r\nd1\r\ne1\r\n");
    EXPECT_EQ(filesInData(), 2u);
    EXPECT_TRUE(cards::rewriteRecordFiles(two(), RecordRewrite::Delete, 1));
    EXPECT_EQ(bytes("DATA\\two.lnk"), "b1\r\nc1\r\nd1\r\ne1\r\n");
}

TEST_F(RewriteFiles, AnyFailureLeavesEveryFileAsItWas)
{
    struct Case {
        const char* what;
        cards::RewriteFault fault;
    } cases[] = {{"second write", {2, 0}}, {"first commit", {0, 1}}, {"second commit", {0, 2}}};
    for (const auto& k : cases) {
        auto t = two();
        kavora::services().rewriteFault = k.fault;
        EXPECT_FALSE(cards::rewriteRecordFiles(t, RecordRewrite::Insert, 2)) << k.what;
        EXPECT_EQ(bytes("DATA\\one.lnk"), recs("ABCDE")) << k.what;
        EXPECT_EQ(bytes("DATA\\two.lnk"), "a1\r\nb1\r\nc1\r\nd1\r\ne1\r\n") << k.what;
        EXPECT_EQ(filesInData(), 2u) << k.what;
    }
    kavora::services().rewriteFault = {};
    // A second file of another length, or a missing one: refused before anything is written.
    auto t = two();
    writeRaw("DATA/two.lnk", "a1\r\nb1\r\nc");
    EXPECT_FALSE(cards::rewriteRecordFiles(t, RecordRewrite::Insert, 2));
    EXPECT_EQ(bytes("DATA\\one.lnk"), recs("ABCDE"));
    t[1].path = winPath("DATA\\none.lnk");
    EXPECT_FALSE(cards::rewriteRecordFiles(t, RecordRewrite::Delete, 2));
    EXPECT_EQ(bytes("DATA\\one.lnk"), recs("ABCDE"));
    // A stale temporary of an older program does not stop the rewrite.
    writeRaw("DATA/TMPFILE.LK@", "old");
    EXPECT_TRUE(cards::rewriteRecordFiles(two(), RecordRewrite::Delete, 5));
    EXPECT_EQ(bytes("DATA\\one.lnk"), recs("ABCD"));
}

// The rewrite streams each file: its result equals the byte rewrite for every
// case, across read chunks too, and the load's record check agrees on files.
TEST_F(RewriteFiles, StreamedFilesEqualTheByteRewrite)
{
    std::string big;  // about 340 KB: more than one read chunk
    for (int i = 0; i < 85000; ++i)
        big += std::string(2, char('a' + i % 26)) + "\r\n";
    const std::string lacking = recs("ABC") + "DD";  // the last record without its CR LF
    struct Case {
        std::string in;
        RecordRewrite op;
        std::int64_t p;
    } cases[] = {
        {recs("ABCDE"), RecordRewrite::Insert, 1}, {recs("ABCDE"), RecordRewrite::Insert, 3},
        {recs("ABCDE"), RecordRewrite::Insert, 6}, {recs("ABCDE"), RecordRewrite::Delete, 5},
        {lacking, RecordRewrite::Insert, 5},       {lacking, RecordRewrite::Insert, 2},
        {lacking, RecordRewrite::Delete, 4},       {big, RecordRewrite::Insert, 70001},
        {big, RecordRewrite::Delete, 65537},       {big, RecordRewrite::Insert, 85001},
    };
    for (const auto& k : cases) {
        writeRaw("DATA/one.lnk", k.in);
        const std::string whole = k.in.size() % 4 == 2 ? k.in + "\r\n" : k.in;
        ASSERT_TRUE(cards::rewriteRecordFiles({{winPath("DATA\\one.lnk"), 4, {}}}, k.op, k.p)) << k.p;
        EXPECT_EQ(bytes("DATA\\one.lnk"), *cards::rewriteRecordBytes(whole, 4, k.op, k.p)) << k.in.size() << " " << k.p;
        EXPECT_EQ(filesInData(), 1u);
    }
    std::string badLate = big;
    badLate[300001] = 'x';  // a record in the second chunk without its CR LF
    for (const std::string& in : {std::string(), recs("ABC"), lacking, std::string("AA\nBB\n"), std::string("AA\rBB\r"),
                                  std::string("ABCDEF"), recs("AB") + "C\n\r\n", big, badLate}) {
        writeRaw("DATA/one.lnk", in);
        auto f = plat::PosFile::openRead(winPath("DATA\\one.lnk"));
        ASSERT_TRUE(f);
        EXPECT_EQ(kavora::PagedRecordLength(*f), kavora::PagedRecordLength(in)) << in.size();
    }
}

// PLU creation on the shipped "PLU Item" card with the real rewriter.
class PluCreation : public EditorFixture {
protected:
    PluCreation()
    {
        kavora::services().recordRewriter = nullptr;
        write("Mes_Text.ini", "[Warning Message]\nmes8=Save the changes?\nmes16=FULL\nmes17=is created.\nmes19=PLU\n"
                              "mes210=NOREWRITE\n[Warning Title]\nmes8=Save Changes\nmes10=Data File\nmes16=NEWREC\n"
                              "[Window Title]\nTitle=Kavora\n");
        const std::string src = std::string(std::getenv("KV_SOURCE_DIR")) + "/tests/fixtures/records/pludata.lnk";
        std::ifstream in(src, std::ios::binary);
        record = std::string(std::istreambuf_iterator<char>(in), {});
        L = record.size();
    }
    ~PluCreation() override { kavora::resetProcessState(); }
    std::string plu(const char* code) const { return std::string(code) + record.substr(4); }
    void start(std::initializer_list<const char*> codes)
    {
        std::string b;
        for (const char* c : codes)
            b += plu(c);
        put("DATA/pludata.lnk", b);
        write("TEMP/pludata.fds", "11,00,01F4,00\n");
        globals().DataOrigin = 3;
        ASSERT_TRUE(open("PLU Item", 1));
        // What the window's Create/Delete set-up reads from the descriptor.
        window->create = true;
        cardData().LinkSection = "pludata";
        cardData().LinkRecordLimit = 500;
        cardData().LinkRecordCount = static_cast<std::int32_t>(codes.size());
    }
    // The key combo typed into and applied.
    void type(const char* code)
    {
        // A price typed but not applied: the double's controls differ from the record.
        tagged("Price").value = "$9.99";
        auto& key = tagged("PLU Code");
        key.value = code;
        key.index = -1;
        editor->ApplyControlChange(key);
    }
    std::vector<std::string> codes()
    {
        const std::string b = file("DATA/pludata.lnk");
        std::vector<std::string> out;
        for (std::size_t i = 0; i + L <= b.size(); i += L)
            out.push_back(b.substr(i, 4));
        EXPECT_EQ(b.size() % L, 0u);
        return out;
    }
    std::string record;
    std::size_t L = 0;
};

TEST_F(PluCreation, ANewCodeIsInsertedInOrder)
{
    start({"0010", "0020", "0030"});
    boxes.answer(ui::vbOK);
    boxes.answer(ui::vbNo);  // the double's controls differ from the record: the save question follows
    type("25");
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "PLU [25] is created.");
    EXPECT_EQ(boxes.boxes()[0].caption, "NEWREC");
    EXPECT_EQ(boxes.boxes()[0].style, ui::vbOKCancel);
    EXPECT_EQ(codes(), (std::vector<std::string>{"0010", "0020", "0025", "0030"}));
    // The new record: record 1's shown fields are not copied; hidden ones come from the defaults.
    EXPECT_EQ(file("DATA/pludata.lnk").substr(2 * L, L).substr(0, 4), "0025");
    EXPECT_EQ(cardData().LinkRecordCount, 4);
    std::size_t others = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(env.path() + "/DATA"))
        ++others;
    EXPECT_EQ(others, 1u);

    boxes.answer(ui::vbOK);
    boxes.answer(ui::vbNo);
    type("40");
    EXPECT_EQ(codes(), (std::vector<std::string>{"0010", "0020", "0025", "0030", "0040"}));

    // An existing code is shown: no creation question.
    boxes.answer(ui::vbNo);
    type("20");
    ASSERT_EQ(boxes.boxes().size(), 5u);
    EXPECT_EQ(boxes.boxes()[4].caption, "Save Changes");
    EXPECT_EQ(kavora::pluCode(cardData(), cardData().PluCurrentRecord), "0020");
}

TEST_F(PluCreation, TheFirstRecordOfAnEmptyFile)
{
    start({});
    boxes.answer(ui::vbOK);
    boxes.answerRestWith(ui::vbNo);
    type("5");
    EXPECT_EQ(codes(), (std::vector<std::string>{"0005"}));
    EXPECT_EQ(file("DATA/pludata.lnk").size(), L);
}

TEST_F(PluCreation, CancelAndFailureLeaveTheFile)
{
    start({"0010", "0020", "0030"});
    const std::string before = file("DATA/pludata.lnk");
    boxes.answer(ui::vbCancel);
    type("25");
    EXPECT_EQ(file("DATA/pludata.lnk"), before);

    kavora::services().rewriteFault = {1, 0};
    boxes.clear();
    boxes.answer(ui::vbOK);
    boxes.answer(ui::vbNo);
    boxes.answer(ui::vbOK);
    const auto count = cardData().LinkRecordCount;
    type("25");
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[2].text, "NOREWRITE");
    EXPECT_EQ(boxes.boxes()[2].caption, "Data File");
    EXPECT_EQ(file("DATA/pludata.lnk"), before);
    EXPECT_EQ(cardData().LinkRecordCount, count);
}

// The file steps (a file renamed into place, ...) taken while a new copy
// waits in the data folder beside the card's two files: each replaces one of
// them.
std::string gDataFolder;
int gDataReplacements = 0;
void countDataReplacement()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(gDataFolder))
        ++n;
    gDataReplacements += n > 2;
}

// The PLU card with its last two fields in a file of their own, so that a
// creation rewrites two files; each record's text field is its own.
class TwoFileCreation : public PluCreation {
protected:
    TwoFileCreation()
    {
        std::string defs = file("Ctrldata1.ini");
        for (auto [from, to] : {std::pair{"PLU Opt54,pludata,55,", "PLU Opt54,plutext,1,"},
                                std::pair{"Text,pludata,56,", "Text,plutext,2,"}}) {
            const auto at = defs.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            defs.replace(at, std::string_view(from).size(), to);
        }
        put("Ctrldata1.ini", defs);
        plat::ini::clearCache();
    }
    ~TwoFileCreation() override { plat::setFileStepHook(nullptr); }
    // Record `code` of the shipped layout with the text's hex codes, split at
    // the 54th comma into its two files.
    std::pair<std::string, std::string> split(const char* code, const char* text) const
    {
        std::string r = plu(code);
        const auto q = r.find('"');
        r.replace(q + 1, std::strlen(text), text);
        std::size_t at = 0;
        for (int i = 0; i < 54; ++i)
            at = r.find(',', at) + 1;
        return {r.substr(0, at - 1) + "\r\n", r.substr(at)};
    }
    void start3()
    {
        std::string data, text;
        for (auto [code, hex] :
             {std::pair{"0010", "414243000000000000000000"}, std::pair{"0020", "444546000000000000000000"},
              std::pair{"0030", "474849000000000000000000"}}) {
            auto [d, t] = split(code, hex);
            data += d;
            text += t;
        }
        put("DATA/pludata.lnk", data);
        put("DATA/plutext.lnk", text);
        write("TEMP/pludata.fds", "11,00,01F4,00\n");
        globals().DataOrigin = 3;
        ASSERT_TRUE(open("PLU Item", 1));
        window->create = true;
        cardData().LinkSection = "pludata";
        cardData().LinkRecordLimit = 500;
        cardData().LinkRecordCount = 3;
    }
    std::vector<std::string> both() { return {file("DATA/pludata.lnk"), file("DATA/plutext.lnk")}; }
    std::size_t filesInData()
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(env.path() + "/DATA"))
            ++n;
        return n;
    }
};

TEST_F(TwoFileCreation, EveryFailedWriteOrCommitLeavesEveryFile)
{
    start3();
    const auto before = both();
    ASSERT_EQ(cardData().FieldMapCount, 2);
    struct Case {
        const char* what;
        cards::RewriteFault fault;
    } cases[] = {{"write 1", {1, 0}}, {"write 2", {2, 0}}, {"commit 1", {0, 1}}, {"commit 2", {0, 2}}};
    for (const auto& k : cases) {
        kavora::services().rewriteFault = k.fault;
        boxes.clear();
        boxes.answer(ui::vbOK);
        boxes.answerRestWith(ui::vbNo);
        type("25");
        EXPECT_EQ(both(), before) << k.what;
        EXPECT_EQ(filesInData(), 2u) << k.what;
        ASSERT_FALSE(boxes.boxes().empty()) << k.what;
        EXPECT_EQ(boxes.boxes().back().text, "NOREWRITE") << k.what;
        EXPECT_EQ(cardData().LinkRecordCount, 3) << k.what;
    }

    // Completed: each file is replaced once (no placeholder record written
    // first and filled in by a second commit) and holds the new record once,
    // between its neighbours.
    kavora::services().rewriteFault = {};
    boxes.clear();
    boxes.answer(ui::vbOK);
    boxes.answerRestWith(ui::vbNo);
    gDataFolder = env.path() + "/DATA";
    gDataReplacements = 0;
    plat::setFileStepHook(&countDataReplacement);
    type("25");
    plat::setFileStepHook(nullptr);
    EXPECT_EQ(gDataReplacements, 2);
    const auto after = both();
    const std::string oldText = before[1];
    const std::size_t T = oldText.size() / 3;
    ASSERT_EQ(after[1].size(), 4 * T);
    EXPECT_EQ(after[1].substr(0, 2 * T), oldText.substr(0, 2 * T));
    EXPECT_EQ(after[1].substr(3 * T), oldText.substr(2 * T));
    // The shown record's text; its hidden option takes the default.
    EXPECT_EQ(after[1].substr(2 * T, T), "00,\"414243000000000000000000\"\r\n");
    const std::size_t D = before[0].size() / 3;
    ASSERT_EQ(after[0].size(), 4 * D);
    EXPECT_EQ(after[0].substr(0, 2 * D), before[0].substr(0, 2 * D));
    EXPECT_EQ(after[0].substr(3 * D), before[0].substr(2 * D));
    EXPECT_EQ(after[0].substr(2 * D, 5), "0025,");
    EXPECT_EQ(cardData().LinkRecordCount, 4);
    EXPECT_EQ(filesInData(), 2u);
}

}  // namespace
