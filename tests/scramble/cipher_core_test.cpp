// The cipher core: DES known answers, the key transform, the file format and
// the file-level failure rules (destination untouched, no temporary left).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "hex_text.h"
#include "plat/testing.h"
#include "scramble/cipher.h"

using namespace scramble;

namespace {

// A space moves the index on by one instead of two: in "01 23" index 2 steps back to 1, then the
// loop adds 2 and reads "23" at 3. A single digit left at the end is dropped.
std::string unhex(std::string_view h)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) {
        if (h[i] == ' ') {
            --i;
            continue;
        }
        out.push_back(static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

using scramble_test::hex;

// Bytes that the text doesn't supply stay zero. The text must not decode to more bytes than the
// block holds, because the copy has no bound of its own.
KeyBlock block(std::string_view h)
{
    KeyBlock k{};
    auto b = unhex(h);
    std::copy(b.begin(), b.end(), k.begin());
    return k;
}

bool fileExists(const std::string& native)
{
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0;
}

// Sorted because readdir returns names in no fixed order. A folder that cannot be opened gives an
// empty list, the same as an empty folder.
std::vector<std::string> listing(const std::string& native)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(native.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string n = e->d_name; n != "." && n != "..")
                names.push_back(n);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Captures what a call writes to stderr.
class StderrCapture {
public:
    // Capturing starts on construction and ends in take(). Google Test allows one stderr capture
    // at a time, so a loop must take the text before its next round builds another.
    StderrCapture() { ::testing::internal::CaptureStderr(); }
    std::string take() { return ::testing::internal::GetCapturedStderr(); }
};

const std::string kKey = "Qm7#pZe";

}  // namespace

TEST(DesEcb, KnownAnswersBothDirections)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},  // weak key
    };
    for (const auto& c : cases) {
        DesEcb des(block(c.key));
        std::string b = unhex(c.plain);
        // Works in place, so the decrypt below starts from the ciphertext just checked and has to
        // restore the plain block.
        des.encrypt(reinterpret_cast<std::uint8_t*>(b.data()), 8);
        EXPECT_EQ(hex(b), c.cipher) << c.key;
        des.decrypt(reinterpret_cast<std::uint8_t*>(b.data()), 8);
        EXPECT_EQ(hex(b), c.plain) << c.key;
    }
}

TEST(DesKeyParity, ByteTable)
{
    // In these rows the top bit of the result is set when the low seven bits hold an even number
    // of ones, and the top bit of the input comes back as bit 0. 'Z' is 0x5A with four ones,
    // giving 0x80; 0xFF has seven ones below its top bit, giving 0x01.
    const std::pair<int, int> table[] = {{0x00, 0x80}, {0x7F, 0x00}, {0x80, 0x81}, {0xFF, 0x01},
                                         {0x03, 0x80}, {'Q', 0x00},  {'Z', 0x80}};
    for (auto [in, out] : table)
        EXPECT_EQ(DesKeyParity(static_cast<std::uint8_t>(in)), out) << in;
    // The text has seven characters, so the eighth byte of the block starts as 0x00 and becomes
    // 0x80, as in the first row of the table.
    EXPECT_EQ(hex(std::string(reinterpret_cast<const char*>(KeyBlockFromText(kKey).data()), 8)), "0000000000808080");
}

TEST(CipherBytes, ProjectVectorAndSizes)
{
    // 13 bytes give the length as 0D 00 00 00, low byte first, and then two 8-byte blocks: 20
    // bytes, or 40 hex digits.
    EXPECT_EQ(hex(EncipherBytes(kKey, "ABCDEFGHIJKLM")), "0D0000000C77961CBA3D5E50D50131AE6F4AA025");
    EXPECT_EQ(hex(EncipherBytes(kKey, std::string(8, '\0'))), "0800000010AAB70717225461");
    for (std::size_t n : {0, 1, 7, 8, 9, 13, 16, 17}) {
        std::string plain;
        for (std::size_t i = 0; i < n; ++i)
            plain.push_back(static_cast<char>('a' + i));
        std::string enc = EncipherBytes(kKey, plain);
        // The data is rounded up to whole blocks behind the 4-byte length: 9 bytes give 4 + 16 =
        // 20, 8 bytes give 12 and an empty text gives just the 4.
        EXPECT_EQ(enc.size(), 4 + (n + 7) / 8 * 8) << n;
        EXPECT_EQ(static_cast<unsigned char>(enc[0]), n) << n;
        EXPECT_EQ(enc.substr(1, 3), std::string(3, '\0')) << n;
        auto back = DecipherBytes(kKey, enc);
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(*back, plain) << n;
    }
    // Three bytes cannot hold the length field. The next input has one, but it claims 0x64 = 100
    // bytes while only 16 follow.
    EXPECT_FALSE(DecipherBytes(kKey, "abc"));
    EXPECT_FALSE(DecipherBytes(kKey, unhex("64000000") + std::string(16, 'x')));
}

TEST(KeyFile, OnlySevenPrintableCharacters)
{
    // One line end, LF or CR LF, may follow the seven characters. A second LF or a lone CR is
    // refused; a space counts as a character and a tab does not.
    const std::pair<const char*, bool> cases[] = {
        {"Qm7#pZe", true},      {"Qm7#pZe\n", true}, {"Qm7#pZe\r\n", true}, {"Qm7#pZ", false},    {"Qm7#pZeX", false},
        {"Qm7#pZe\n\n", false}, {"Qm7\t#pZ", false}, {"", false},           {"Qm7#pZe\r", false}, {"       ", true},
    };
    for (auto [text, ok] : cases)
        EXPECT_EQ(ParseKeyFile(text).has_value(), ok) << text;
}

TEST(ParseCipherSwitch, SecondCharacterSetsTheMode)
{
    FileCipher c(kKey);
    // The first character is not looked at, so "-d" acts like "/d". The rows share one cipher
    // object, and the last one leaves it in Decipher for the check after the loop.
    const std::pair<const char*, CipherMode> cases[] = {
        {"/E", CipherMode::Encipher}, {"/R", CipherMode::Decipher}, {"-d", CipherMode::Decipher},
        {"/s", CipherMode::Encipher}, {"/?", CipherMode::Encipher}, {"/D", CipherMode::Decipher},
        {"/h", CipherMode::Decipher},
    };
    for (auto [sw, mode] : cases) {
        c.ParseCipherSwitch(sw);
        EXPECT_EQ(c.mode(), mode) << sw;
    }
    StderrCapture err;
    c.ParseCipherSwitch("/x");
    EXPECT_EQ(err.take(), "Illegal option : /x\n");
    // A refused switch keeps the mode set before it, here the one from "/h".
    EXPECT_EQ(c.mode(), CipherMode::Decipher);
}

class CipherFileTest : public ::testing::Test {
protected:
    // Everything happens in w/, apart from the scratch environment's own files.
    void SetUp() override { ::mkdir(nat("").c_str(), 0700); }
    void put(const std::string& rel, std::string_view bytes) { env.write("w/" + rel, bytes); }
    // Same file as nat() gives, but spelled with backslashes as the cipher calls take it; nat() is
    // for looking at the result directly.
    std::string win(const std::string& rel) const { return env.winPath() + "\\w\\" + rel; }
    std::string nat(const std::string& rel) const { return env.path() + "/w/" + rel; }
    plat::testing::ScopedEnv env;
};

TEST_F(CipherFileTest, RoundTripThroughFilesIsByteExact)
{
    FileCipher c(kKey);
    // 70000 is 0x11170, so this size needs three bytes of the length field, where the others fit
    // in one.
    for (std::size_t n : {0, 1, 7, 8, 9, 13, 16, 17, 70000}) {
        std::string plain;
        // Stepping by 7 modulo 256 runs through all byte values, so the large file also holds zero
        // bytes and line ends.
        for (std::size_t i = 0; i < n; ++i)
            plain.push_back(static_cast<char>(i * 7 + 3));
        put("p.lnk", plain);
        ASSERT_TRUE(c.CipherFile("/e", win("P.LNK"), win("e.lnk"))) << n;  // source case-insensitive
        std::string enc = plat::testing::readAll(nat("e.lnk"));
        EXPECT_EQ(enc, EncipherBytes(kKey, plain)) << n;
        ASSERT_TRUE(c.CipherFile("/d", win("e.lnk"), win("back.lnk"))) << n;
        EXPECT_EQ(plat::testing::readAll(nat("back.lnk")), plain) << n;
    }
}

TEST_F(CipherFileTest, FailuresLeaveTheDestinationAlone)
{
    put("dst.ini", "OLD");
    put("short.ini", unhex("64000000") + std::string(16, 'x'));
    put("tiny.ini", "abc");
    put("plain.ini", std::string(40, 'p'));
    struct Case {
        const char* sw;
        const char* src;
        const char* dst;
        const char* err;
    };
    // Three rows aim at dst.ini, which must still read "OLD" afterwards. The last row names the
    // source as its own destination and is refused before its content changes.
    const Case cases[] = {
        {"/d", "short.ini", "dst.ini", "FILE IS DAMAGED\n"},
        {"/d", "tiny.ini", "dst.ini", "FILE IS DAMAGED\n"},
        {"/d", "tiny.ini", "new.ini", "FILE IS DAMAGED\n"},
        {"/e", "missing.ini", "dst.ini", "FILE CAN NOT FIND\n"},
        {"/e", "plain.ini", "nofolder\\dst.ini", "FILE CAN NOT CREATE\n"},
        {"/e", "plain.ini", "plain.ini", "FILE CAN NOT CREATE\n"},
    };
    FileCipher c(kKey);
    for (const auto& k : cases) {
        StderrCapture err;
        EXPECT_FALSE(c.CipherFile(k.sw, win(k.src), win(k.dst))) << k.src;
        EXPECT_EQ(err.take(), k.err) << k.src;
    }
    EXPECT_EQ(plat::testing::readAll(nat("dst.ini")), "OLD");
    EXPECT_EQ(plat::testing::readAll(nat("plain.ini")), std::string(40, 'p'));
    EXPECT_FALSE(fileExists(nat("new.ini")));
    EXPECT_EQ(listing(nat("")).size(), 4u);  // no temporary left behind, only what we wrote
}

TEST_F(CipherFileTest, WriteFaultMidFileKeepsTheOldDestination)
{
    // Fails once the second block is being written.
    struct Faulty : CipherOutput {
        std::unique_ptr<CipherOutput> real;
        std::size_t written = 0;
        bool write(std::string_view b) override
        {
            // Counts before passing on: the 4-byte length and the first 8-byte block make 12 and
            // go through, anything beyond that fails. The 24-byte source needs 4 + 24 = 28, so the
            // fault is certain to be hit.
            written += b.size();
            if (written > 4 + 8)
                return false;
            return real->write(b);
        }
        bool commit() override { return real->commit(); }
    };
    // The second constructor argument replaces the way outputs are opened. A null from the real
    // opener is handed on as null, so a failed creation is not turned into a write fault.
    FileCipher c(kKey, [](const std::string& p) -> std::unique_ptr<CipherOutput> {
        auto f = std::make_unique<Faulty>();
        f->real = OpenAtomicOutput(p);
        return f->real ? std::move(f) : nullptr;
    });
    put("src.lnk", std::string(24, 's'));
    put("dst.lnk", "OLD");
    StderrCapture err;
    EXPECT_FALSE(c.CipherFile("/e", win("src.lnk"), win("dst.lnk")));
    EXPECT_EQ(err.take(), "FILE CAN NOT WRITE\n");
    EXPECT_EQ(plat::testing::readAll(nat("dst.lnk")), "OLD");
    EXPECT_EQ(listing(nat("")), (std::vector<std::string>{"dst.lnk", "src.lnk"}));
}

TEST_F(CipherFileTest, MatchingFilesIgnoreCaseAndOnlyRegularFiles)
{
    put("s/A.LNK", "a");
    put("s/b.lnk", "bb");
    put("s/c.lnkx", "c");
    // Makes a folder whose own name matches the pattern; it must not be taken for a file.
    put("s/dir.lnk/x", "d");
    // Creates the destination folder; the empty file then shows up in the listing below.
    put("d/keep", "");
    FileCipher c(kKey);
    EXPECT_TRUE(c.CipherMatchingFiles(win("s\\*.lnk"), "/e", win("s\\"), win("d\\")));
    EXPECT_EQ(listing(nat("d")), (std::vector<std::string>{"A.LNK", "b.lnk", "keep"}));
    // A pattern that matches no file makes the call return false.
    EXPECT_FALSE(c.CipherMatchingFiles(win("s\\*.fds"), "/e", win("s\\"), win("d\\")));
}
