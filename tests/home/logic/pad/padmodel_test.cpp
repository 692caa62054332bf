// The character pad's text model: the four views (Text1, grid row 1,
// EcrText, LengthDigits) after loading and after each edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavora/codetable.h"
#include "home/padmodel.h"
#include "msgbox/msgbox.h"

namespace {

using home::PadModel;

// The code-exchange table as start-up builds it from Code.ini lines
// "code,length,image,picture,pc".
void setTable(const std::vector<kavora::XchgCodeEntry>& entries)
{
    kavora::CodeTables t;
    t.XchgCodeTable = entries;
    t.XchgCodeCount = std::int32_t(entries.size());
    for (int i = 0; i < 256; ++i)
        t.XchgTableToPc[std::size_t(i)] = t.XchgTableToEcr[std::size_t(i)] = std::uint8_t(i);
    for (const auto& e : entries) {
        t.XchgTableToPc[std::size_t(e.EcrCode)] = std::uint8_t(e.PcCode);
        t.XchgTableToEcr[std::size_t(e.PcCode)] = std::uint8_t(e.EcrCode);
    }
    kavora::codeTables() = t;
}

// Code.ini as shipped.
const std::vector<kavora::XchgCodeEntry> kShipped = {
    {128, 1, 0, "", 199}, {129, 1, 0, "", 252}, {130, 1, 0, "", 233}, {240, 1, 1, "SP0F0.BMP", 129}};

PadModel::Metrics metrics()
{
    PadModel::Metrics m;
    m.charWidth = [](unsigned char c) { return c == 'W' ? 180.0 : 100.0; };
    m.twipsPerPixel = 15;
    m.pictureWidth = 285;
    return m;
}

std::string hexPad(const std::string& text, std::size_t width)
{
    std::string s = text;
    s.resize(width, ' ');
    static const char* d = "0123456789ABCDEF";
    std::string out = "\"";
    for (unsigned char c : s)
        out += std::string{d[c >> 4], d[c & 15]};
    return out + "\"";
}

// The grid row as text: a text cell by its character, a picture as [name].
std::string gridRow(const PadModel& m)
{
    std::string out;
    for (int c = 1; c < m.Cols(); ++c)
        out += m.Cell(c).picture ? "[" + m.Cell(c).text + "]" : m.Cell(c).text;
    return out;
}

// All four views agree on `text` (plain characters only) and both carets
// stand at `caret`.
void expectViews(const PadModel& m, const std::string& text, int caret, const std::string& what)
{
    EXPECT_EQ(m.Text1(), text) << what;
    EXPECT_EQ(gridRow(m), text) << what;
    EXPECT_EQ(m.EcrText(), text) << what;
    EXPECT_EQ(m.LengthDigits(), std::string(text.size(), '1')) << what;
    EXPECT_EQ(m.Cols(), std::max<int>(2, int(text.size()) + 1)) << what;
    EXPECT_EQ(m.SelStart(), caret) << what;
    EXPECT_EQ(m.Col(), caret) << what;
}

class Pad : public ::testing::Test {
protected:
    void SetUp() override
    {
        setTable(kShipped);
        ui::resetBeepCount();
        ui::setBeepHook([] {});
    }
    void TearDown() override { ui::setBeepHook(nullptr); }
    PadModel pad{metrics()};
    // Keys as the window hands them over: KeyDown first, KeyPress for
    // characters.
    void type(const std::string& keys)
    {
        for (unsigned char k : keys)
            pad.KeyPress(k);
    }
};

TEST_F(Pad, LoadsTheFieldText)
{
    pad.LoadPadText(hexPad("ABC", 10));
    EXPECT_EQ(pad.MaxLength(), 10);
    expectViews(pad, "ABC", 3, "ABC of 10");

    // Seven more fit, the eighth beeps and changes nothing.
    type("DEFGHIJ");
    expectViews(pad, "ABCDEFGHIJ", 10, "full");
    EXPECT_EQ(ui::beepCount(), 0);
    type("K");
    EXPECT_EQ(ui::beepCount(), 1);
    expectViews(pad, "ABCDEFGHIJ", 10, "refused");
    pad.PictureButton("[I]1SP0F0.BMP  240");
    EXPECT_EQ(ui::beepCount(), 2);
    expectViews(pad, "ABCDEFGHIJ", 10, "picture refused");

    struct Case {
        std::string padText;
        std::string text;
        int limit;
    } cases[] = {
        {"\"414200430000\"", "AB", 6},  // code 0 ends the text; the limit counts all
        {hexPad("A", 5), "A", 5},       // one character: carets after it
        {hexPad("", 4), "", 4},         // blanks only
        {"\"\"", "", 0},                // nothing: every key beeps
        {"\"41G2\"", "A", 2},           // a pair that is no number reads as code 0
        {"\"412\"", "A\x02", 2},        // a last single digit read alone
    };
    for (const Case& c : cases) {
        pad.Reset();
        pad.LoadPadText(c.padText);
        expectViews(pad, c.text, int(c.text.size()), c.padText);
        EXPECT_EQ(pad.MaxLength(), c.limit) << c.padText;
    }
    pad.Reset();
    pad.LoadPadText("\"\"");
    ui::resetBeepCount();
    type("A");
    EXPECT_EQ(ui::beepCount(), 1);
    EXPECT_EQ(pad.Text1(), "");
}

TEST_F(Pad, SpecialPictureAndPlainCharacters)
{
    pad.LoadPadText(hexPad("", 10));
    type("\x80");  // the euro sign's key: register code 128, a special character
    EXPECT_EQ(pad.Text1(), "\xC7");
    EXPECT_EQ(gridRow(pad), "\xC7");
    EXPECT_FALSE(pad.Cell(1).picture);
    EXPECT_EQ(pad.EcrText(), "\x80");
    EXPECT_EQ(pad.LengthDigits(), "1");
    EXPECT_EQ(pad.Cell(1).width, 4 * 15 + 125);  // 1.25 x the character's 100 twips

    pad.PictureButton("[I]1SP0F0.BMP  240");
    EXPECT_EQ(pad.Text1(), "\xC7\x81");
    EXPECT_EQ(gridRow(pad), "\xC7[SP0F0.BMP]");
    EXPECT_EQ(pad.Cell(2).width, 285);
    EXPECT_EQ(pad.EcrText(), "\x80\xF0");
    EXPECT_EQ(pad.LengthDigits(), "11");
    EXPECT_EQ(kavora::TextToEcrHex(pad.Text1()), "80F0");

    // Typing a picture character's register code gives the picture too.
    type("\xF0");
    EXPECT_EQ(gridRow(pad), "\xC7[SP0F0.BMP][SP0F0.BMP]");
    EXPECT_EQ(pad.Text1(), "\xC7\x81\x81");

    // Control characters are register codes too; Enter inserts nothing.
    type("\x01\r\x16\x1B");
    EXPECT_EQ(pad.EcrText(), std::string("\x80\xF0\xF0\x01\x16\x1B"));

    // An entry of length 2 is no special character: its code stays plain;
    // an image flag other than 1 still shows a picture.
    setTable({{128, 1, 0, "", 199}, {129, 1, 0, "", 252}, {130, 2, 0, "", 233}, {1, 1, 2, "SP001.BMP", 200}});
    pad.Reset();
    pad.LoadPadText(hexPad("", 4));
    type("\x82\x01");
    EXPECT_EQ(pad.Text1(), "\x82\xC8");
    EXPECT_EQ(gridRow(pad), "\x82[SP001.BMP]");
    EXPECT_EQ(pad.EcrText(), "\x82\x01");

    // The token and the PC code come from the same entry: the first of
    // length 1, even behind one of another length with the same code.
    setTable({{200, 2, 1, "SP07E.BMP", 65}, {200, 1, 1, "SP0FF.BMP", 66}});
    EXPECT_EQ(PadModel::CodeToPadText(200), "[I]1SP0FF.BMP");
    EXPECT_EQ(PadModel::FindXchgIndex(200), 1);
    EXPECT_EQ(PadModel::FindXchgIndex(7), 0);
    pad.Reset();
    pad.LoadPadText(hexPad("", 4));
    type("\xC8");
    EXPECT_EQ(pad.Text1(), "B");
    EXPECT_EQ(gridRow(pad), "[SP0FF.BMP]");
}

TEST_F(Pad, InsertingInsideShiftsTheLaterCells)
{
    pad.LoadPadText(hexPad("AC", 10));
    pad.SetTextCaret(1, 0);
    EXPECT_EQ(pad.Col(), 1);
    pad.PictureButton("[I]1SP0F0.BMP  240");
    EXPECT_EQ(gridRow(pad), "A[SP0F0.BMP]C");
    EXPECT_EQ(pad.Text1(), "A\x81"
                           "C");
    EXPECT_EQ(pad.EcrText(), "A\xF0"
                             "C");
    EXPECT_EQ(pad.Col(), 2);
    EXPECT_EQ(pad.SelStart(), 2);
    EXPECT_EQ(pad.Cell(3).width, 4 * 15 + 125);  // C's width moved with it
    pad.SetTextCaret(0, 0);
    type("W");
    EXPECT_EQ(gridRow(pad), "WA[SP0F0.BMP]C");
    EXPECT_EQ(pad.Cell(1).width, 4 * 15 + 225);
    EXPECT_EQ(pad.Cell(3).width, 285);
    EXPECT_EQ(pad.SelStart(), 1);
    EXPECT_EQ(pad.Col(), 1);
}

// (start text, caret, selection length, key, text after, caret after)
TEST_F(Pad, EditingKeepsEveryViewInStep)
{
    struct Case {
        const char* what;
        std::string text;
        int selStart, selLength;
        int keyDown;   // 0: none
        int keyPress;  // 0: none
        std::string after;
        int caret;
    } cases[] = {
        {"Delete at the start", "ABC", 0, 0, 46, 0, "BC", 0},
        {"Delete inside", "ABC", 1, 0, 46, 0, "AC", 1},
        {"Delete of the last", "ABC", 2, 0, 46, 0, "AB", 2},
        {"Delete at the end", "ABC", 3, 0, 46, 0, "ABC", 3},
        {"Backspace at the start", "ABC", 0, 0, 0, 8, "ABC", 0},
        {"Backspace at the end", "ABC", 3, 0, 0, 8, "AB", 2},
        {"Backspace inside", "ABC", 2, 0, 0, 8, "AC", 1},
        {"Backspace of the only one", "A", 1, 0, 0, 8, "", 0},
        {"Delete of the only one", "A", 0, 0, 46, 0, "", 0},
        {"Backspace, all selected", "ABC", 0, 3, 0, 8, "", 0},
        {"Delete, all selected", "ABC", 0, 3, 46, 0, "", 0},
        {"Backspace, A selected, caret at the start", "ABC", 0, 1, 0, 8, "BC", 0},
        {"Delete, B selected", "ABC", 1, 1, 46, 0, "AC", 1},
        {"Backspace, BC selected", "ABCD", 1, 2, 0, 8, "AD", 1},
        {"typing over a selection", "ABCD", 1, 2, 0, 'X', "AXD", 2},
        {"typing at the start", "ABC", 0, 0, 0, 'D', "DABC", 1},
        {"typing at the end", "ABC", 3, 0, 0, 'D', "ABCD", 4},
        {"Enter", "ABC", 1, 0, 0, 13, "ABC", 1},
        {"Delete on the empty pad", "", 0, 0, 46, 0, "", 0},
        {"Backspace on the empty pad", "", 0, 0, 0, 8, "", 0},
    };
    for (const Case& c : cases) {
        pad.Reset();
        pad.LoadPadText(hexPad(c.text, 10));
        pad.SetTextCaret(c.selStart, c.selLength);
        if (c.keyDown) {
            EXPECT_TRUE(pad.KeyDown(c.keyDown, 0)) << c.what;
        }
        if (c.keyPress) {
            EXPECT_TRUE(pad.KeyPress(c.keyPress)) << c.what;
        }
        expectViews(pad, c.after, c.caret, c.what);
    }
}

TEST_F(Pad, CaretKeysAndClicks)
{
    pad.LoadPadText(hexPad("ABC", 10));
    // Arrows move the grid caret and go on to the text box.
    EXPECT_FALSE(pad.KeyDown(37, 0));
    EXPECT_EQ(pad.Col(), 2);
    EXPECT_FALSE(pad.KeyDown(39, 0));
    EXPECT_FALSE(pad.KeyDown(39, 0));
    EXPECT_EQ(pad.Col(), 3);  // not beyond the last character
    pad.SetTextCaret(0, 0);
    EXPECT_FALSE(pad.KeyDown(38, 0));
    EXPECT_EQ(pad.Col(), 0);
    // Shift+F10 is swallowed; F10 alone is not.
    EXPECT_TRUE(pad.KeyDown(121, 1));
    EXPECT_FALSE(pad.KeyDown(121, 0));
    // A click beyond the text lands after the last character.
    pad.SetTextCaret(2, 0);
    pad.Click();
    EXPECT_EQ(pad.Col(), 2);
    // End, then a key: the character lands at the end in every view.
    pad.SetTextCaret(3, 0);
    pad.KeyPress('D');
    expectViews(pad, "ABCD", 4, "End then D");
}

TEST_F(Pad, ButtonTags)
{
    PadModel::ButtonTag b = pad.ParseButtonTag("[I]1SP0F0.BMP  240");
    EXPECT_EQ(b.token, "[I]1SP0F0.BMP");
    EXPECT_EQ(b.code, 240);
    EXPECT_EQ(b.length, 1);
    EXPECT_EQ(pad.LastXchgIndex(), 3);
    b = pad.ParseButtonTag("nospace");
    EXPECT_EQ(b.code, 0);
    EXPECT_EQ(b.token, "");
    EXPECT_EQ(PadModel::CodeToPadText(65), "");
    EXPECT_EQ(PadModel::CodeToPadText(128), "[S]1\xC7");
    EXPECT_EQ(PadModel::CodeToPadText(240), "[I]1SP0F0.BMP");
}

}  // namespace
