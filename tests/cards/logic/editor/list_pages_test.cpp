// List cards without a window: page buttons and bounds, the code boxes'
// keys and searches, the range label, and the record clipboard's Copy and
// Paste with its refusals.
#include "fake_window.h"

#include <fstream>

#include "cards/clipboard.h"
#include "cards/pages.h"
#include "cards/spin.h"

using cards::PageKind;
using kavora::cardData;

namespace {

// Pads with zeros to four digits, the width of a PLU code in the file: 7 becomes "0007". n must
// lie in 0 to 9999; with five digits the unsigned 4 - s.size() wraps to a huge count and the
// string constructor throws.
std::string code4(int n)
{
    std::string s = std::to_string(n);
    return std::string(4 - s.size(), '0') + s;
}

// In-memory grid handed to Copy and Paste in place of a window's. Row 0 is the header, so data
// rows start at 1, and current plays the selected row.
struct Grid : cards::ClipboardGrid {
    std::vector<std::vector<std::string>> cells;
    std::int32_t current = 1;
    std::int32_t row() const override { return current; }
    std::int32_t rows() const override { return static_cast<std::int32_t>(cells.size()); }
    // The width is taken from the header row alone, so a test changes it by adding one cell to
    // cells[0].
    std::int32_t cols() const override { return cells.empty() ? 0 : static_cast<std::int32_t>(cells[0].size()); }
    std::string text(std::int32_t r, std::int32_t c) const override
    {
        // at() makes a row or column outside the grid throw, which fails the test instead of
        // reading stray memory.
        return cells.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(c));
    }
    void setText(std::int32_t r, std::int32_t c, std::string_view t) override
    {
        cells.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(c)) = std::string(t);
    }
};

TEST(PageButtons, NextOnlyWhenRecordsLieBeyond)
{
    // Pages are zero-based and hold 100 records, so next needs count > (page + 1) * 100: 101 on
    // page 0 passes, 200 on page 1 does not (200 > 200). previous needs a page above 0.
    struct Case {
        double count;
        int page;
        bool next, previous;
    } cases[] = {{0, 0, false, false},     {99, 0, false, false},  {100, 0, false, false}, {101, 0, true, false},
                 {101, 1, false, true},    {250, 1, true, true},   {250, 2, false, true},  {200, 1, false, true},
                 {10000, 99, false, true}, {50000, 0, true, false}};
    for (const auto& k : cases) {
        const auto b = cards::pageButtonsFor(k.count, k.page);
        EXPECT_EQ(b.next, k.next) << k.count << " page " << k.page;
        EXPECT_EQ(b.previous, k.previous) << k.count << " page " << k.page;
    }
}

TEST(CodeBoxKeys, DigitsUpToTheLimitOutsideTheSelection)
{
    using K = cards::CodeBoxKey;
    // The arguments are the key, the box's text, the length of its selection and the digit limit.
    // A typed digit replaces the selection, so "1234" with one character selected counts as three
    // and still has room under the limit of 4.
    EXPECT_EQ(cards::codeBoxKey('7', "123", 0, 4), K::Take);
    EXPECT_EQ(cards::codeBoxKey('7', "1234", 0, 4), K::Refuse);
    EXPECT_EQ(cards::codeBoxKey('7', "1234", 4, 4), K::Take);
    EXPECT_EQ(cards::codeBoxKey('7', "1234", 1, 4), K::Take);
    EXPECT_EQ(cards::codeBoxKey('a', "", 0, 4), K::Refuse);
    EXPECT_EQ(cards::codeBoxKey('-', "", 0, 4), K::Refuse);
    // Backspace (8) passes even in a full box, as it adds no digit; Enter (13) starts the search,
    // here even with an empty text.
    EXPECT_EQ(cards::codeBoxKey(8, "1234", 0, 4), K::Take);
    EXPECT_EQ(cards::codeBoxKey(13, "", 0, 4), K::Search);
}

class ListCard : public EditorFixture {
protected:
    // The shipped PLU record with the given codes.
    void plus(const std::vector<int>& codes)
    {
        // The fixture file is read whole as one record, line end included, so its size is the
        // record length L. KV_SOURCE_DIR must be set in the environment.
        std::ifstream in(std::string(std::getenv("KV_SOURCE_DIR")) + "/tests/fixtures/records/pludata.lnk",
                         std::ios::binary);
        const std::string rec((std::istreambuf_iterator<char>(in)), {});
        L = rec.size();
        std::string b;
        for (int c : codes)
            b += code4(c) + rec.substr(4);
        // Each record differs from the fixture in its first four bytes alone, so all are L bytes
        // long and record() can find them by offset.
        put("DATA/pludata.lnk", b);
    }
    // Gives step, 2 * step, up to n * step, in ascending order: upTo(3, 2) is 2, 4, 6.
    std::vector<int> upTo(int n, int step = 1)
    {
        std::vector<int> v;
        for (int i = 1; i <= n; ++i)
            v.push_back(i * step);
        return v;
    }
    // The grid of the open list card as the window fills it: one row per record of the page.
    Grid gridOfPage(PageKind kind)
    {
        // Reads the page bounds from the card data, so initPage or a page turn must have set them
        // first. On the first page the header in row 0 makes grid row r stand for record r.
        Grid g;
        const auto& c = cardData();
        g.cells.push_back({"PLU Code", "Text", "Price"});
        const int first = kind == PageKind::Code ? c.PluPageFirst : static_cast<int>(c.RecPageFirst);
        const int last = kind == PageKind::Code ? c.PluPageLast : static_cast<int>(c.RecPageLast);
        for (int r = first; r <= last; ++r)
            g.cells.push_back({std::to_string(r), "text " + std::to_string(r), "price"});
        return g;
    }
    // r counts from 1. The file is read again on each call, so a paste shows at once; plus() must
    // have set L before.
    std::string record(int r) { return file("DATA/pludata.lnk").substr(static_cast<std::size_t>(r - 1) * L, L); }
    std::size_t L = 0;
};

TEST_F(ListCard, CodePagesOfAPluFile)
{
    plus(upTo(250));
    ASSERT_TRUE(open("PLU List"));
    auto& c = cardData();
    EXPECT_EQ(c.DataKind, 14);
    // initPage keeps the code page number it finds, so the test sets it to the first page itself.
    c.PluPageNo = 0;
    auto b = cards::initPage(kavora::cardData(), PageKind::Code);
    EXPECT_TRUE(b.next);
    EXPECT_FALSE(b.previous);
    EXPECT_EQ(cards::codeRangeLabel(kavora::cardData(), PageKind::Code, "PLU No."), "  PLU No. 0001 - 0100");
    // An empty caption falls back to "Code Range :".
    EXPECT_EQ(cards::codeRangeLabel(kavora::cardData(), PageKind::Code, ""), "  Code Range : 0001 - 0100");
    // The last argument picks the direction, 1 back and 0 forward, and the result tells whether
    // the page turned. With 250 records the pages are 1-100, 101-200 and 201-250, so two turns
    // forward succeed and the third is refused.
    EXPECT_FALSE(cards::turnPage(kavora::cardData(), PageKind::Code, 1));
    EXPECT_TRUE(cards::turnPage(kavora::cardData(), PageKind::Code, 0));
    EXPECT_EQ(cards::codeRangeLabel(kavora::cardData(), PageKind::Code, "PLU No."), "  PLU No. 0101 - 0200");
    EXPECT_TRUE(cards::turnPage(kavora::cardData(), PageKind::Code, 0));
    EXPECT_EQ(c.PluPageLast - c.PluPageFirst + 1, 50);
    EXPECT_FALSE(cards::turnPage(kavora::cardData(), PageKind::Code, 0));
    EXPECT_EQ(c.PluPageNo, 2);
    // The code page is kept over a rebuild.
    b = cards::initPage(kavora::cardData(), PageKind::Code);
    EXPECT_EQ(c.PluPageNo, 2);
    EXPECT_FALSE(b.next);
    EXPECT_TRUE(b.previous);

    // Code box: exact code, else the next larger; 0 and empty are refused.
    EXPECT_EQ(cards::codeBoxRecord(kavora::cardData(), PageKind::Code, "150"), 150);
    // Page numbers count from 0: (150 - 1) / 100 = 1, the page of records 101 to 200.
    EXPECT_EQ(cards::pageOfRecord(150), 1);
    EXPECT_EQ(cards::codeBoxRecord(kavora::cardData(), PageKind::Code, "0"), 0);
    EXPECT_EQ(cards::codeBoxRecord(kavora::cardData(), PageKind::Code, ""), 0);
    // No code is equal or larger here, so the search ends on the last record.
    EXPECT_EQ(cards::codeBoxRecord(kavora::cardData(), PageKind::Code, "9999"), 250);
}

TEST_F(ListCard, CodeBoxFindsTheNextLargerCode)
{
    plus(upTo(250, 2));  // even codes 0002-0500
    ASSERT_TRUE(open("PLU List"));
    // Record n holds code 2n. 7 is missing, so the search goes on to 0008 in record 4, the same
    // record that an exact 8 finds.
    EXPECT_EQ(cards::codeBoxRecord(kavora::cardData(), PageKind::Code, "7"), 4);  // 0008
    EXPECT_EQ(cards::codeBoxRecord(kavora::cardData(), PageKind::Code, "8"), 4);
}

TEST_F(ListCard, ExactlyOneHundredAndOneHundredAndOne)
{
    // A second page would start at record 101, so 100 records fill one page and the turn is
    // refused. One record more opens a page whose first and last record are both 101.
    plus(upTo(100));
    ASSERT_TRUE(open("PLU List"));
    cardData().PluPageNo = 0;
    EXPECT_FALSE(cards::initPage(kavora::cardData(), PageKind::Code).next);
    EXPECT_FALSE(cards::turnPage(kavora::cardData(), PageKind::Code, 0));

    plus(upTo(101));
    ASSERT_TRUE(open("PLU List"));
    cardData().PluPageNo = 0;
    EXPECT_TRUE(cards::turnPage(kavora::cardData(), PageKind::Code, 0));
    EXPECT_EQ(cardData().PluPageFirst, 101);
    EXPECT_EQ(cardData().PluPageLast, 101);
    const auto b = cards::pageButtonsFor(cardData().PluRecordCount, cardData().PluPageNo);
    EXPECT_TRUE(b.previous);
    EXPECT_FALSE(b.next);
}

TEST_F(ListCard, RecordPageLabelAndBounds)
{
    auto& c = cardData();
    c.RecordFileCount = 250;
    c.RecordKeyLength = 4;
    // Records are numbered from 1, so entry 0 stays unused and 10001 entries hold up to 10000
    // records. Each entry is 12 characters wide: the four of the key, then blanks.
    c.RecordCodeList.assign(10001, std::string(12, ' '));
    for (int r = 1; r <= 250; ++r)
        c.RecordCodeList[static_cast<std::size_t>(r)] = code4(r) + std::string(8, ' ');
    c.RecPageNo = 2;
    cards::initPage(kavora::cardData(), PageKind::Record);
    EXPECT_EQ(c.RecPageNo, 0);  // the record page always opens on its first page
    EXPECT_EQ(cards::codeBoxRecord(kavora::cardData(), PageKind::Record, "0"), 0);
    // Past the last record the answer is 0, unlike the code page, where 9999 gave the last record.
    EXPECT_EQ(cards::codeBoxRecord(kavora::cardData(), PageKind::Record, "251"), 0);
    const auto n = cards::codeBoxRecord(kavora::cardData(), PageKind::Record, "250");
    EXPECT_EQ(n, 250);
    cards::gotoPage(kavora::cardData(), PageKind::Record, cards::pageOfRecord(n));
    // The eight blanks at the end belong to the last record's 12-character entry; the first code
    // appears without its blanks.
    EXPECT_EQ(cards::codeRangeLabel(kavora::cardData(), PageKind::Record, ""), "  Code Range : 0201 - 0250        ");
}

TEST_F(ListCard, CopyAndPasteAPluRecord)
{
    plus(upTo(250));
    ASSERT_TRUE(open("PLU List"));
    auto& c = cardData();
    c.PluPageNo = 0;
    cards::initPage(kavora::cardData(), PageKind::Code);
    // Record 2 gets its own price so the paste shows.
    std::string two = record(2);
    const std::string original = file("DATA/pludata.lnk");
    Grid g = gridOfPage(PageKind::Code);
    g.current = 2;
    // The blanks around the text show that the paste trims what it puts into the grid.
    g.cells[2][1] = "  copied text  ";
    EXPECT_EQ(cards::CopyListRecord(kavora::cardData(), g), 2);
    g.current = 5;
    ASSERT_TRUE(cards::CanPasteListRecord(kavora::cardData(), g, 2));
    cards::PasteListRecord(kavora::cardData(), g, 2, "PLU List");
    // The target keeps its own code and takes the rest from record 2's bytes in the file; the text
    // edited in the grid does not reach the file.
    EXPECT_EQ(record(5), "0005" + two.substr(4));
    EXPECT_EQ(g.cells[5][1], "copied text");
    EXPECT_EQ(record(2), two);
    // An equal size shows that the paste overwrites record 5 and inserts nothing.
    EXPECT_EQ(file("DATA/pludata.lnk").size(), original.size());
}

TEST_F(ListCard, PasteRefusals)
{
    plus(upTo(250));
    ASSERT_TRUE(open("PLU List"));
    cardData().PluPageNo = 0;
    cards::initPage(kavora::cardData(), PageKind::Code);
    // The clipboard outlives a single test, so it is emptied here to get the state before any
    // Copy.
    cards::recordClipboard() = {};
    Grid g = gridOfPage(PageKind::Code);
    g.current = 5;
    EXPECT_FALSE(cards::CanPasteListRecord(kavora::cardData(), g, 0));  // before any Copy
    g.current = 0;
    EXPECT_EQ(cards::CopyListRecord(kavora::cardData(), g), 0);  // the header row
    g.current = 2;
    ASSERT_EQ(cards::CopyListRecord(kavora::cardData(), g), 2);
    g.current = 0;
    EXPECT_FALSE(cards::CanPasteListRecord(kavora::cardData(), g, 2));
    g.current = 5;
    // The same copy is accepted on a data row, so the refusal just before came from the header
    // row.
    EXPECT_TRUE(cards::CanPasteListRecord(kavora::cardData(), g, 2));
    // Another card's data file.
    cards::recordClipboard().fileCode = "Department";
    EXPECT_FALSE(cards::CanPasteListRecord(kavora::cardData(), g, 2));
    // Put back so that the next refusal can come from the width alone.
    cards::recordClipboard().fileCode = cardData().CurrentFileCode;
    // A grid of another width.
    g.cells[0].push_back("more");
    EXPECT_FALSE(cards::CanPasteListRecord(kavora::cardData(), g, 2));
}

}  // namespace

namespace {

TEST_F(ListCard, SpinThroughAPluReference)
{
    plus({1, 5, 9});
    ASSERT_TRUE(open("PLU List"));
    // A step moves to the neighbouring code, not to the next number: 5 up gives 9. Below the first
    // code the box becomes "0" and still beeps; past the last there is a beep and no new text
    // (nullopt).
    struct Case {
        const char* box;
        int d;
        std::optional<std::string> text;
        bool beep;
    } cases[] = {
        {"5", 1, "9", false},         {"5", -1, "1", false}, {"0", 1, "1", false}, {"1", -1, "0", true},
        {"9", 1, std::nullopt, true}, {"6", -1, "5", false}, {"6", 1, "9", false}};  // 6 is no code: its neighbours
    for (const auto& k : cases) {
        const auto r = cards::spinStep(kavora::cardData(), 2, 0, k.box, k.d);
        EXPECT_EQ(r.text, k.text) << k.box << " " << k.d;
        EXPECT_EQ(r.beep, k.beep) << k.box << " " << k.d;
        // No step through a reference asks to be applied, whereas the step through the record key
        // in the next test does.
        EXPECT_FALSE(r.apply);
    }
}

TEST_F(ListCard, SpinThroughTheRecordKey)
{
    plus({1, 5, 9});
    ASSERT_TRUE(open("PLU List"));
    auto& c = cardData();
    // Codes 1, 5 and 9 are records 1, 2 and 3. The current record is set to match the box: down
    // from record 1 and up from record 3 both beep.
    c.PluCurrentRecord = 1;
    EXPECT_TRUE(cards::spinStep(kavora::cardData(), 4, 1, "1", -1).beep);
    auto up = cards::spinStep(kavora::cardData(), 4, 1, "1", 1);
    EXPECT_EQ(up.text, std::optional<std::string>("5"));
    EXPECT_TRUE(up.apply);
    c.PluCurrentRecord = 3;
    EXPECT_TRUE(cards::spinStep(kavora::cardData(), 5, 1, "9", 1).beep);
    // A record file's key.
    c.RecordFileCount = 2;
    c.RecordPosition = 2;
    // Three entries for two records, as entry 0 is unused.
    c.RecordCodeList.assign(3, std::string(12, ' '));
    c.RecordCodeList[1] = "0003        ";
    c.RecordCodeList[2] = "0012        ";
    EXPECT_TRUE(cards::spinStep(kavora::cardData(), 1, 1, "12", 1).beep);
    // The code stored as "0003" with trailing blanks comes back as "3", without leading zeros or
    // blanks.
    EXPECT_EQ(cards::spinStep(kavora::cardData(), 1, 1, "12", -1).text, std::optional<std::string>("3"));
}

}  // namespace
