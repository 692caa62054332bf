// The picture library: readers (by content, bounds-checked), the logo data
// file it writes, and the exported call as glyphex makes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "convert.h"
#include "logo/datafile.h"
#include "pictures.h"
#include "plat/fs.h"
#include "plat/library.h"
#include "plat/path.h"
#include "plat/testing.h"

using namespace logotest;

namespace {

// A diagonal-ish pattern that tells rows and columns apart.
bool pattern(int x, int y) { return (x + 2 * y) % 3 == 0; }

// Writes the picture top row first, one character per pixel and a slash after each row, so a wrong
// width, a flipped image and a shifted row all change the text. The string must keep the same
// format as expected(), because the two are compared directly.
std::string darkString(const imgorax::Picture& p)
{
    std::string s;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x)
            s += p.at(x, y) ? '#' : '.';
        s += '/';
    }
    return s;
}
std::string expected(int w, int h)
{
    std::string s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            s += pattern(x, y) ? '#' : '.';
        s += '/';
    }
    return s;
}

}  // namespace

TEST(ImgoraxReaders, EveryAcceptedLayoutGivesThePattern)
{
    // At 13 pixels a 1-bit row needs 2 bytes, a 4-bit row 7 and a 24-bit row 39. BMP pads these to
    // 4, 8 and 40, so a reader that ignores the padding drifts from the second row on.
    const int w = 13, h = 5;  // odd sizes: padded rows, partial bytes
    const std::vector<Rgb> two{kWhite, kBlack};
    std::vector<Rgb> sixteen(16, kWhite);
    // The 4-bit case uses index 9 for dark and index 3 for light. Both are non-zero, so the reader
    // has to look the colour up instead of testing the index.
    sixteen[9] = 0x101010;
    // Neither grey is pure, so a reader that only knew exact black and white would fail here.
    std::vector<Rgb> many(256, 0xC0C0C0);
    many[200] = 0x303030;
    auto idx1 = [](int x, int y) { return pattern(x, y) ? 1u : 0u; };
    auto idx4 = [](int x, int y) { return pattern(x, y) ? 9u : 3u; };
    auto idx8 = [](int x, int y) { return pattern(x, y) ? 200u : 17u; };
    auto rgb = [](int x, int y) { return pattern(x, y) ? 0x205060u : 0xF0E0D0u; };
    auto pcx1 = [](int x, int y) { return pattern(x, y) ? 0u : 1u; };  // bit 0 = printed
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"bmp 1", bmp(w, h, 1, idx1, two)},     {"bmp 1 top-down", bmp(w, h, 1, idx1, two, true)},
        {"bmp 4", bmp(w, h, 4, idx4, sixteen)}, {"bmp 8", bmp(w, h, 8, idx8, many)},
        {"bmp 24", bmp(w, h, 24, rgb)},         {"bmp 24 top-down", bmp(w, h, 24, rgb, {}, true)},
        {"bmp 32", bmp(w, h, 32, rgb)},         {"pcx 1", pcx(w, h, 1, 1, pcx1)},
        {"pcx 8", pcx(w, h, 8, 1, idx8, many)}, {"pcx 24", pcx(w, h, 8, 3, rgb)},
    };
    for (const auto& c : cases) {
        std::string why;
        // Only the bytes are passed, with no file name, so the format has to be recognised from
        // the content.
        auto p = imgorax::readPicture(c.file, &why);
        ASSERT_TRUE(p) << c.name << ": " << why;
        EXPECT_EQ(p->width, w) << c.name;
        EXPECT_EQ(p->height, h) << c.name;
        EXPECT_EQ(darkString(*p), expected(w, h)) << c.name;
    }
}

TEST(ImgoraxReaders, RunsAcrossRowEnds)
{
    // Uniform 8-bit rows: the encoder's runs span several rows.
    std::vector<Rgb> pal(256, kWhite);
    // Rows 0 to 2 are index 1 and rows 3 to 5 index 0, which gives two stretches of 120 equal
    // pixels.
    pal[1] = kBlack;
    const std::string f = pcx(
        40, 6, 8, 1, [](int, int y) { return y < 3 ? 1u : 0u; }, pal);
    // Uncoded, the file would take 128 header bytes, 769 for the palette with its marker byte, and
    // 240 pixel bytes. Anything smaller shows that runs were written.
    ASSERT_LT(f.size(), 128u + 769u + 6 * 40);  // really run-length coded
    auto p = imgorax::readPicture(f);
    ASSERT_TRUE(p);
    // The last pixel of the dark rows and the first of the light ones. A run count that is off by
    // one, or lost at a row end, changes one of them.
    EXPECT_TRUE(p->at(39, 2));
    EXPECT_FALSE(p->at(0, 3));
}

TEST(ImgoraxReaders, Refusals)
{
    // The palette order is the reverse of the one in the layout test: index 0 is black here.
    const std::vector<Rgb> two{kBlack, kWhite};
    const std::string good = bmp(
        16, 3, 1, [](int, int) { return 0u; }, two);
    // A row of 16 one-bit pixels fills 2 of its 4 bytes, so the byte removed is only padding. The
    // reader still wants the full row.
    std::string truncated = good.substr(0, good.size() - 1);
    std::string giant = good;
    // Offset 18 of a BMP holds the width and offset 22 the height. 16385 is one more than the
    // largest width accepted.
    putLE(giant, 18, 16385, 4);
    std::string huge = good;
    putLE(huge, 22, 0x7FFFFFFF, 4);
    std::string zeroHeight = good;
    putLE(zeroHeight, 22, 0, 4);
    // Two palette entries but a 4-bit picture that uses index 5.
    std::string outOfPalette = bmp(
        4, 1, 4, [](int, int) { return 5u; }, two);
    std::string pcxCut = pcx(30, 4, 8, 3, [](int x, int) { return x * 1000u; });
    // A 24-bit PCX has no palette at its end, so the ten bytes cut off belong to the pixel runs.
    pcxCut.resize(pcxCut.size() - 10);
    std::string pcxGiant = pcx(3, 3, 8, 3, [](int, int) { return 0u; });
    // PCX stores the last column at offset 8, the last row at 10 and the bytes per line at 66. A
    // last column of 0xFFFF means 65536 columns when the first is 0.
    putLE(pcxGiant, 8, 0xFFFF, 2);
    putLE(pcxGiant, 66, 0xFFFF, 2);
    // A header within the side limits asking for far more than its few bytes of runs can hold.
    std::string pcxBeyondData = pcx(3, 3, 8, 3, [](int, int) { return 0u; });
    // 16384 rows of three 16384-byte planes come to 805306368 bytes, which must be refused
    // although each side is within the limit.
    putLE(pcxBeyondData, 8, 16383, 2);
    putLE(pcxBeyondData, 10, 16383, 2);
    putLE(pcxBeyondData, 66, 16384, 2);
    std::string rle = bmp(
        4, 4, 8, [](int, int) { return 0u; }, two);
    // Offset 30 is the BMP compression field, and 1 means run-length coded 8-bit data.
    putLE(rle, 30, 1, 4);
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"text named bmp", "just some text\r\n"},
        {"empty", ""},
        {"header only", good.substr(0, 40)},
        {"truncated pixels", truncated},
        {"width above 16384", giant},
        {"giant height", huge},
        {"height 0", zeroHeight},
        {"palette index out of range", outOfPalette},
        {"compressed", rle},
        {"pcx data ends early", pcxCut},
        {"pcx giant", pcxGiant},
        {"pcx header beyond its data", pcxBeyondData},
        {"pcx 8-bit without palette", pcx(3, 3, 8, 1, [](int, int) { return 0u; }).substr(0, 140)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(imgorax::readPicture(c.file)) << c.name;
}

namespace {

using PictConvertFn = float (*)(const char*, const char*, std::int32_t, float, const char*, std::int32_t*,
                                std::int32_t*);

// The function pointer is good only while the library stays loaded, so both are kept together.
struct Lib {
    plat::Library lib;
    PictConvertFn fn;
};

// IMGORAX_SO must name the built library. Either failure throws while the fixture is being
// constructed, so the test fails before its body runs.
Lib loadLibrary()
{
    auto lib = plat::Library::open(std::getenv("IMGORAX_SO"));
    if (!lib)
        throw std::runtime_error("libimgorax.so: " + plat::Library::lastError());
    auto sym = lib->symbol("PictConvert");
    if (!sym)
        throw std::runtime_error("no PictConvert");
    return {std::move(*lib), reinterpret_cast<PictConvertFn>(*sym)};
}

// Builds the value from the highest byte down. The cast matters where char is signed: 0xFF would
// otherwise widen to 0xFFFFFFFF and spoil the upper bits. The length is not checked, so callers
// assert the file size first.
std::uint32_t le32(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(s[at + i]);
    return v;
}

// A logo of 20 by 3 dots with a 40 by 6 preview, which makes each dot 2 by 2 preview pixels.
const char* kTIni = "[SECTION]\r\nMachineName=TEST\r\n[IMAGE LOGO]\r\nTOTALWIDTH=20\r\nTOTALHEIGHT=3\r\n"
                    "DATAWIDTH=40\r\nDATAHEIGHT=6\r\n";

}  // namespace

// Members are initialised in the order declared, so env must stay above P, which is built from its
// folder.
class ImgoraxCall : public ::testing::Test {
protected:
    plat::testing::ScopedEnv env;
    Lib lib = loadLibrary();
    std::string P = plat::appendSlash(env.winPath());
    float call(const std::string& picture, int mode, const std::string& machine, std::int32_t& r1)
    {
        // Starts at 7 so that the zero expected below proves the library wrote it. This holds for
        // failed conversions too, since they also go through call().
        std::int32_t r2 = 7;
        r1 = 0;
        const std::string out = P + "Image.cnv";
        const std::string pic = P + picture, mi = P + machine;
        float d = lib.fn(pic.c_str(), out.c_str(), mode, -1.0f, mi.c_str(), &r1, &r2);
        EXPECT_EQ(r2, 0);
        return d;
    }
};

TEST_F(ImgoraxCall, SixteenByThreeOnTwentyByThreeExactBytes)
{
    env.write("T.ini", kTIni);
    env.write("P16x3.bmp", p16x3());
    std::int32_t r1 = -1;
    // Windows-form names in another case still find the files.
    const std::string pic = P + "p16X3.BMP", out = P + "Image.cnv", mi = P + "t.INI";
    std::int32_t r2 = 9;
    const float duty = lib.fn(pic.c_str(), out.c_str(), 1, -1.0f, mi.c_str(), &r1, &r2);
    // The picture has 16 dots in the top row and one in the second: 17 of 60 is 28.33 percent.
    EXPECT_FLOAT_EQ(duty, 28.333334f);
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, 0);
    auto cnv = plat::readFile(out);
    ASSERT_TRUE(cnv);
    ASSERT_EQ(cnv->size(), 4096u);
    std::string rec1(68, '\0');
    // Record number 1, then the dots. A row of 20 dots is padded to 4 bytes, so the second row
    // starts at offset 8 with its single dot, 0x80.
    const unsigned char head[] = {1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0x80, 0, 0, 0};
    std::memcpy(rec1.data(), head, sizeof head);
    EXPECT_EQ(cnv->substr(0, 68), rec1);
    // A block is 60 records of 4 + 64 bytes, 4080 in all, and a 16-byte trailer. Unused records
    // are still numbered.
    for (std::uint32_t k = 2; k <= 60; ++k) {
        EXPECT_EQ(le32(*cnv, (k - 1) * 68), k);
        EXPECT_EQ(cnv->substr((k - 1) * 68 + 4, 64), std::string(64, '\0')) << k;
    }
    // After the mark come the mode, the data size (3 rows of 4 bytes make 12) and the block
    // number, counted from 1.
    const unsigned char trailer[] = {'K', 'V', 'L', 'G', 1, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(cnv->substr(4080), std::string(reinterpret_cast<const char*>(trailer), 16));

    auto prev = plat::readFile(P + "Image.bmp");
    ASSERT_TRUE(prev);
    auto pic2 = imgorax::readBmp(*prev);
    ASSERT_TRUE(pic2);
    EXPECT_EQ(pic2->width, 40);
    EXPECT_EQ(pic2->height, 6);
    EXPECT_EQ(static_cast<std::uint8_t>((*prev)[28]), 1);  // 1 bit
    EXPECT_TRUE(pic2->at(0, 0));                           // black top row, scaled by 2
    EXPECT_TRUE(pic2->at(31, 1));
    EXPECT_FALSE(pic2->at(32, 0));  // past the picture's 16 dots
    EXPECT_TRUE(pic2->at(1, 3));
    EXPECT_FALSE(pic2->at(2, 3));
    EXPECT_FALSE(pic2->at(0, 5));
}

TEST_F(ImgoraxCall, LargerPictureIsCroppedAndFlagged)
{
    env.write("T.ini", kTIni);
    env.write("W.bmp", bmp(24, 3, 1, [](int, int y) { return y == 0 ? 0u : 1u; }, {kBlack, kWhite}));
    std::int32_t r1 = 0;
    const float duty = call("W.bmp", 3, "T.ini", r1);
    EXPECT_EQ(r1, 1);
    // Only the 20 dots that fit are counted, not the 24 in the picture.
    EXPECT_FLOAT_EQ(duty, 100.0f * 20 / 60);
    auto cnv = plat::readFile(P + "Image.cnv");
    ASSERT_TRUE(cnv);
    // The length is given because the last byte is NUL, which would otherwise end the string after
    // three bytes.
    EXPECT_EQ(cnv->substr(4, 4), std::string("\xFF\xFF\xF0\x00", 4));  // dots stop at 20
    EXPECT_EQ((*cnv)[4080 + 4], 3);                                    // the mode is in the trailer only
}

TEST_F(ImgoraxCall, FailuresReturn200AndLeaveNoOutput)
{
    env.write("T.ini", kTIni);
    env.write("NoH.ini", "[IMAGE LOGO]\r\nTOTALWIDTH=20\r\nDATAWIDTH=40\r\nDATAHEIGHT=6\r\n");
    env.write("Neg.ini", "[IMAGE LOGO]\r\nTOTALWIDTH=-8\r\nTOTALHEIGHT=3\r\nDATAWIDTH=40\r\nDATAHEIGHT=6\r\n");
    // 99999 dots take 12500 bytes a row, so 99999 rows need about 1.25 billion bytes.
    env.write("Big.ini", "[IMAGE LOGO]\r\nTOTALWIDTH=99999\r\nTOTALHEIGHT=99999\r\nDATAWIDTH=4\r\nDATAHEIGHT=6\r\n");
    env.write("P16x3.bmp", p16x3());
    env.write("text.bmp", "hello\r\n");
    std::string h0 = p16x3();
    putLE(h0, 22, 0, 4);
    env.write("h0.bmp", h0);
    struct Case {
        const char* name;
        const char* picture;
        int mode;
        const char* machine;
    } cases[] = {
        {"mode 2", "P16x3.bmp", 2, "T.ini"},
        {"text file named .bmp", "text.bmp", 1, "T.ini"},
        {"height 0", "h0.bmp", 1, "T.ini"},
        {"no TOTALHEIGHT", "P16x3.bmp", 1, "NoH.ini"},
        {"negative width", "P16x3.bmp", 1, "Neg.ini"},
        {"DataSize above 4 MiB", "P16x3.bmp", 1, "Big.ini"},
        {"missing picture", "none.bmp", 1, "T.ini"},
        {"missing machine file", "P16x3.bmp", 1, "none.ini"},
    };
    // The cases share one folder and nothing is deleted between them, so an output file left by
    // one would fail the later ones as well. 200 cannot be mistaken for a duty, which is a
    // percentage.
    for (const auto& c : cases) {
        std::int32_t r1 = 0;
        EXPECT_EQ(call(c.picture, c.mode, c.machine, r1), 200.0f) << c.name;
        EXPECT_FALSE(plat::exists(P + "Image.cnv")) << c.name;
    }
}

TEST(ImgoraxDataFile, InformationRecordAndTwoBlocks)
{
    logo::MachineInfo info;
    info.InfoRecordPresent = true;
    info.TotalWidth = 360;
    info.TotalHeight = 120;
    imgorax::Picture pic;
    pic.width = 360;
    pic.height = 120;
    pic.dark.resize(360 * 120);
    for (int i = 0; i < 360 * 120; ++i)
        pic.dark[i] = (i * 7) % 11 == 0;
    // 360 dots are 45 bytes, padded to 48, and 120 rows of 48 give 5760.
    auto bits = imgorax::placePicture(pic, info);
    ASSERT_EQ(bits.bytes.size(), 5760u);
    const std::string file = imgorax::buildDataFile(bits, info, 1);
    // 5760 bytes fill 90 records. With the information record that makes 91, so a second block is
    // needed after the first 60.
    ASSERT_EQ(file.size(), 8192u);
    // The information record is the data of record 1, hence the 4 added to each offset to skip the
    // record number.
    EXPECT_EQ(file.substr(4, 4), "KVLG");
    EXPECT_EQ(le32(file, 4 + 8), 360u);
    EXPECT_EQ(le32(file, 4 + 12), 120u);
    EXPECT_EQ(le32(file, 4 + 16), 5760u);
    EXPECT_EQ(le32(file, 4 + 20), static_cast<std::uint32_t>(bits.dots));
    EXPECT_EQ(le32(file, 4096), 61u);  // record heads count on across blocks
    EXPECT_EQ(file[4080 + 5], 1);
    EXPECT_EQ(le32(file, 4096 + 4080 + 12), 2u);
    // The walk glyphex and vestro use gives the picture bytes back.
    EXPECT_EQ(logo::PictureBytes(file, true, 5760), bits.bytes);
}
