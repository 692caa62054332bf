// The profile API on real files: buffer sizes, lists, numbers, writes that
// leave the file whole or untouched, the cache, WIN.INI and [intl].
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>

#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/regional.h"
#include "plat/settings.h"
#include "plat/testing.h"

namespace {

// Lists hidden entries as well, so a temporary file left by a write would show up. readdir
// promises no order, hence the sort. A folder that cannot be opened gives an empty list.
std::vector<std::string> names(const std::string& dir)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class Profile : public ::testing::Test {
protected:
    // The cache outlives a single test, so it is emptied first; each test then begins by reading
    // its own files.
    void SetUp() override { plat::ini::clearCache(); }
    plat::testing::ScopedEnv env;
    std::string win(const std::string& rel) { return env.winPath() + "\\" + rel; }
    // GetPrivateProfileString into a buffer of `size`; returns what it reports.
    std::pair<std::uint32_t, std::string> get(const char* s, const char* k, const char* def, std::uint32_t size,
                                              const std::string& file)
    {
        // The 0x7f filler makes untouched bytes visible, and the eight spare bytes give an overrun
        // somewhere to land where it can be noticed.
        std::string buf(size + 8, '\x7f');
        std::uint32_t n = plat::GetPrivateProfileString(s, k, def, buf.data(), size, file.c_str());
        EXPECT_EQ(buf[size + 1], '\x7f') << "wrote past the buffer";
        // All `size` bytes are returned, NULs included, because list answers separate names with
        // NULs and the tests check where the last ones fall.
        return {n, buf.substr(0, size)};
    }
};

// Covers the reads below: a value of 200 characters to be cut, numbers beyond 32 bits, duplicate
// keys, a second section of the same name and a section without keys.
const std::string kTax =
    "; c\r\n[Tax Table]\r\n  Key1 =  \"  quoted  \"  \r\nkey2=a;b\r\nKEY1=second\r\nLong=" + std::string(200, 'A') +
    "\r\nEmpty=\r\nNum = -12abc\r\nBig=99999999999\r\nNeg=-99999999999\r\n"
    "Plus=+7\r\n[ TAX TABLE ]\r\nkey3=x\r\n['Odd]Name] x\r\n[Hollow]\r\n";

TEST_F(Profile, ValueReadsCutAndDefaults)
{
    env.write("t.ini", kTax);
    const std::string t = win("T.INI");  // names resolve without regard to case
    auto r = get("TAX TABLE", "key1", "NULL", 150, t);
    // Two blanks, six letters and two blanks: the quotes go, the blanks inside them stay, and the
    // NUL is not counted.
    EXPECT_EQ(r.first, 10u);
    EXPECT_EQ(r.second.substr(0, 11), std::string("  quoted  \0", 11));

    r = get("Tax Table", "Long", "NULL", 150, t);
    // A buffer of 150 takes 149 characters and the NUL. The return value is what was copied, not
    // the 200 the value has.
    EXPECT_EQ(r.first, 149u);
    EXPECT_EQ(r.second, std::string(149, 'A') + '\0');
    EXPECT_EQ(get("Tax Table", "Long", "NULL", 1100, t).first, 200u);

    // A key that is present but empty answers "" and not the default. Defaults lose trailing
    // blanks only, so " a b  " gives the four characters " a b", and a null default acts like an
    // empty one. A missing file, a missing folder and a folder given as the file all lead to the
    // default.
    struct {
        const char *key, *def;
        std::string file;
        std::uint32_t n;
        std::string value;
    } cases[] = {
        {"Empty", "NULL", t, 0, ""},
        {"missing", "MELTRIN ", t, 7, "MELTRIN"},  // trailing blanks of a default dropped
        {"missing", " a b  ", t, 4, " a b"},
        {"missing", nullptr, t, 0, ""},
        {"key1", "NULL", win("nofile.ini"), 4, "NULL"},
        {"key1", "NULL", win("nofolder\\t.ini"), 4, "NULL"},
        {"key1", "NULL", env.winPath(), 4, "NULL"},  // a folder is no file
    };
    for (auto& c : cases) {
        auto g = get("Tax Table", c.key, c.def, 150, c.file);
        EXPECT_EQ(g.first, c.n) << c.key << " " << c.file;
        // Comparing one byte more than the reported length checks the terminator too.
        EXPECT_EQ(g.second.substr(0, g.first + 1), c.value + '\0') << c.key;
    }
    // Size 1 holds only the terminator; size 0 writes nothing.
    EXPECT_EQ(get("Tax Table", "key2", "NULL", 1, t).first, 0u);
    char untouched = 'x';
    EXPECT_EQ(plat::GetPrivateProfileString("Tax Table", "key2", "NULL", &untouched, 0, t.c_str()), 0u);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(plat::profileString("tax table", "key2", "NULL", 150, t), "a;b");
    // Size 3 leaves room for two characters and the NUL, so "a;b" is cut to "a;".
    EXPECT_EQ(plat::profileString("tax table", "key2", "NULL", 3, t), "a;");
}

TEST_F(Profile, ListsAndTheirCuts)
{
    env.write("t.ini", kTax);
    const std::string t = win("t.ini");
    // The length has to be spelled out, since a plain C string would end at the first NUL. The
    // nine names and their NULs make 43 bytes; the second NUL that closes the list is not part of
    // the count.
    const std::string keys("Key1\0key2\0KEY1\0Long\0Empty\0Num\0Big\0Neg\0Plus\0", 43);
    auto r = get("tax table", nullptr, "NULL", 10000, t);
    EXPECT_EQ(r.first, keys.size());
    EXPECT_EQ(r.second.substr(0, keys.size() + 1), keys + '\0');

    const std::string secs("Tax Table\0TAX TABLE\0'Odd\0Hollow\0", 32);  // a name ends at the first ]
    r = get(nullptr, nullptr, "NULL", 10000, t);
    EXPECT_EQ(r.first, secs.size());
    EXPECT_EQ(r.second.substr(0, secs.size() + 1), secs + '\0');

    // Exactly fitting: names plus the final NUL.
    r = get(nullptr, "x", "NULL", std::uint32_t(secs.size() + 1), t);
    // 32 bytes of names and the closing NUL fit into 33 exactly. The key "x" has no effect: with a
    // null section the section names are listed.
    EXPECT_EQ(r.first, secs.size());
    // Cut mid-name: the buffer ends in two NULs and reports size - 2.
    r = get("tax table", nullptr, "NULL", 8, t);
    // Of the 8 bytes two are kept for the closing NULs, which leaves six: "Key1", its NUL and the
    // first letter of "key2".
    EXPECT_EQ(r.first, 6u);
    EXPECT_EQ(r.second, std::string("Key1\0k\0\0", 8));
    // With one or two bytes there is no room for a name beside the closing NULs, so the answer is
    // 0 and the whole buffer is NUL.
    for (std::uint32_t size : {1u, 2u}) {
        r = get("tax table", nullptr, "NULL", size, t);
        EXPECT_EQ(r.first, 0u);
        EXPECT_EQ(r.second, std::string(size, '\0'));
    }
    // A section without keys, or none at all, answers the default.
    EXPECT_EQ(get("Hollow", nullptr, "NULL", 10000, t).first, 4u);
    EXPECT_EQ(get("Missing", nullptr, "NULL", 10000, t).first, 4u);
    EXPECT_EQ(get(nullptr, nullptr, "NULL", 10000, win("nofile.ini")).first, 4u);
}

TEST_F(Profile, Numbers)
{
    env.write("t.ini", kTax);
    const std::string t = win("t.ini");
    // Reading stops at the first character that is no digit, so "-12abc" is -12 and "a;b" is 0.
    // The default serves only for a missing or empty value. 99999999999 less 23 times 2^32 is
    // 1215752191, and the negative number wraps to the same amount with a minus sign.
    struct {
        const char* key;
        std::int32_t def, expected;
    } cases[] = {
        {"Num", 0, -12},         {"Empty", 7, 7}, {"key2", 7, 0},
        {"missing", 7, 7},       {"Plus", 0, 7},  {"Big", 0, 1215752191},  // wraps at 32 bits
        {"Neg", 0, -1215752191},
    };
    for (auto& c : cases)
        EXPECT_EQ(plat::GetPrivateProfileInt("Tax Table", c.key, c.def, t.c_str()), c.expected) << c.key;
    EXPECT_EQ(plat::GetPrivateProfileInt("Tax Table", "Num", 5, win("nofile.ini").c_str()), 5);
}

TEST_F(Profile, WritesKeepOtherBytesAndCreateFiles)
{
    const std::string K = "; K\r\n[SYSTEM INFO]\r\nINIDIR=C:\\o\\\r\nWorkDir = C:\\o\\DATA\n\r\n[OTHER]\r\nx=1\r\n";
    std::string native = env.write("d/Kavrsys.ini", K);
    // The name is spelled unlike the file on disk, so a write that did not look for case variants
    // would create a second file beside the first.
    const std::string k = win("d\\KAVRSYS.INI");
    EXPECT_TRUE(plat::WritePrivateProfileString("system info", "WORKDIR", "C:\\n\\DATA", k.c_str()));
    EXPECT_TRUE(plat::WritePrivateProfileString("SYSTEM INFO", "MTWORKDIR", "C:\\n\\TEMP", k.c_str()));
    EXPECT_TRUE(plat::WritePrivateProfileString("NEW", "k", "v", k.c_str()));
    const std::string expected =
        "; K\r\n[SYSTEM INFO]\r\nINIDIR=C:\\o\\\r\nWorkDir=C:\\n\\DATA\nMTWORKDIR=C:\\n\\TEMP\r\n\r\n"
        "[OTHER]\r\nx=1\r\n[NEW]\r\nk=v\r\n";
    EXPECT_EQ(plat::testing::readAll(native), expected);
    // One file, no twin in another case, no temporary left over.
    EXPECT_EQ(names(env.path() + "/d"), std::vector<std::string>{"Kavrsys.ini"});

    // Deleting a key and a section.
    EXPECT_TRUE(plat::WritePrivateProfileString("other", "X", nullptr, k.c_str()));
    // A null key removes the whole section, while a null value alone removes one key.
    EXPECT_TRUE(plat::WritePrivateProfileString("new", nullptr, nullptr, k.c_str()));
    // The section is already gone at this point: deleting something that is not there counts as
    // success.
    EXPECT_TRUE(plat::WritePrivateProfileString("new", "gone", nullptr, k.c_str()));
    EXPECT_EQ(plat::testing::readAll(native),
              "; K\r\n[SYSTEM INFO]\r\nINIDIR=C:\\o\\\r\nWorkDir=C:\\n\\DATA\nMTWORKDIR=C:\\n\\TEMP\r\n\r\n"
              "[OTHER]\r\n");

    // A new file in an existing folder; none where the folder is missing.
    EXPECT_TRUE(plat::WritePrivateProfileString("s", "k", "v", win("New.ini").c_str()));
    EXPECT_EQ(plat::testing::readAll(env.path() + "/New.ini"), "[s]\r\nk=v\r\n");
    // A write creates the file but not the folders above it.
    EXPECT_FALSE(plat::WritePrivateProfileString("s", "k", "v", win("nofolder\\a.ini").c_str()));
    // Deleting from a missing file creates nothing.
    EXPECT_TRUE(plat::WritePrivateProfileString("s", "k", nullptr, win("none.ini").c_str()));
    EXPECT_FALSE(plat::exists(win("none.ini")));
}

// Several writes as one commit give the bytes of the single writes in
// order; a refused value writes nothing at all; no change leaves the file
// untouched.
TEST_F(Profile, UpdateCommitsSeveralWritesOnce)
{
    const std::string K = "[A]\r\nx=1\r\n[B]\r\ny=2\r\n";
    // Both files start with the same bytes, so the single writes to one give the expected result
    // for the combined update of the other.
    std::string one = env.write("one.ini", K), two = env.write("two.ini", K);
    const std::string f1 = win("ONE.INI"), f2 = win("two.ini");
    EXPECT_TRUE(plat::WritePrivateProfileString("A", "x", "9", f1.c_str()));
    EXPECT_TRUE(plat::WritePrivateProfileString("C", "z", "3", f1.c_str()));
    EXPECT_TRUE(plat::WritePrivateProfileString("b", "Y", "8", f1.c_str()));
    // The callback edits one document in memory, and the file is written after it returns. Changes
    // are visible through document() in between, as the check on "z" shows.
    EXPECT_TRUE(plat::ini::update(f2, [](plat::ini::Updater& u) {
        u.set("A", "x", "9");
        u.set("C", "z", "3");
        EXPECT_EQ(u.document().get("C", "z").value_or(""), "3");
        u.set("b", "Y", "8");
    }));
    EXPECT_EQ(plat::testing::readAll(two), plat::testing::readAll(one));

    // The first set alone would be fine, but the line break in the second makes the whole update
    // fail, so "new" must not reach the file either.
    EXPECT_FALSE(plat::ini::update(f2, [](plat::ini::Updater& u) {
        u.set("A", "x", "new");
        u.set("A", "bad", "line\r\nbreak");
    }));
    EXPECT_EQ(plat::ini::lastWriteError(), 87u);
    EXPECT_EQ(plat::testing::readAll(two), plat::testing::readAll(one));

    // The inode number tells whether the file was replaced: putting a new file in its place would
    // normally bring a new number even with equal bytes.
    struct stat before {
    }, after{};
    ::stat(two.c_str(), &before);
    // x is already 9, so there is nothing to write; the update still reports success.
    EXPECT_TRUE(plat::ini::update(f2, [](plat::ini::Updater& u) { u.set("A", "x", "9"); }));
    ::stat(two.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// Windows' profile behaviour where files made on Windows or read there could
// tell the difference: the file before, one call, its answer and the file after.
TEST_F(Profile, WindowsRules)
{
    struct Case {
        const char* name;
        std::string before;
        char op;  // g = get string, i = get int, w = write
        const char *s, *k, *v;
        std::string answer;  // value read, number read, or "ok" / "error=<code>"
        std::string after;
    };
    // 2^32 wraps to 0 and 2^32 + 1 to 1. -(2^32 + 1) wraps to -1, shown as 4294967295 because the
    // runner prints numbers as unsigned. A null section answers 2, while names or values that
    // would damage the file answer 87.
    const Case cases[] = {
        {"bare CR ends a line", "[s]\rk=v\r", 'g', "s", "k", nullptr, "v", "[s]\rk=v\r"},
        {"section up to the first ]", "[sec]whoops]\r\nk=1\r\n", 'g', "sec", "k", nullptr, "1",
         "[sec]whoops]\r\nk=1\r\n"},
        {"header without ]", "[SectionName   \r\nk=1\r\n", 'g', "SectionName", "k", nullptr, "1",
         "[SectionName   \r\nk=1\r\n"},
        {"tab before a section argument", "[TestSection]\r\nk=1\r\n", 'g', "\tTestSection", "k", nullptr, "NULL",
         "[TestSection]\r\nk=1\r\n"},
        {"tab after a key argument", "[TestSection]\r\nk=1\r\n", 'g', "TestSection", "k\t", nullptr, "NULL",
         "[TestSection]\r\nk=1\r\n"},
        {"blanks around arguments", "[TestSection]\r\nk=1\r\n", 'g', " TestSection ", " k ", nullptr, "1",
         "[TestSection]\r\nk=1\r\n"},
        {"int wraps: 2^32", "[s]\r\nn=4294967296\r\n", 'i', "s", "n", nullptr, "0", "[s]\r\nn=4294967296\r\n"},
        {"int wraps: 2^32 + 1", "[s]\r\nn=4294967297\r\n", 'i', "s", "n", nullptr, "1", "[s]\r\nn=4294967297\r\n"},
        {"int wraps: -(2^32 + 1)", "[s]\r\nn=-4294967297\r\n", 'i', "s", "n", nullptr, "4294967295",
         "[s]\r\nn=-4294967297\r\n"},
        {"replace on a last line without an end", "[s]\r\nk=1", 'w', "s", "k", "2", "ok", "[s]\r\nk=2\r\n"},
        {"new section right after the last line", "[a]\r\nx=1", 'w', "b", "k", "v", "ok",
         "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
        {"delete a section, comments stay", "[a]\r\nx=1\r\n; keep\r\ny=2\r\n[b]\r\nz=3\r\n", 'w', "a", nullptr, nullptr,
         "ok", "; keep\r\n[b]\r\nz=3\r\n"},
        {"null section with a key", "[a]\r\nx=1\r\n", 'w', nullptr, "x", "1", "error=2", "[a]\r\nx=1\r\n"},
        {"null section with a value", "[a]\r\nx=1\r\n", 'w', nullptr, nullptr, "1", "error=2", "[a]\r\nx=1\r\n"},
        {"kept refusal: CR in a value", "[a]\r\nx=1\r\n", 'w', "a", "x", "1\r2", "error=87", "[a]\r\nx=1\r\n"},
        {"kept refusal: tab-edged key", "[a]\r\nx=1\r\n", 'w', "a", "\tx", "2", "error=87", "[a]\r\nx=1\r\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every row gets a file of its own, so nothing cached for one row can answer for another.
        const std::string rel = "rule" + std::to_string(n++) + ".ini";
        std::string native = env.write(rel, c.before);
        const std::string f = win(rel);
        std::string answer;
        if (c.op == 'g') {
            answer = get(c.s, c.k, "NULL", 150, f).second;
            // The returned string is the full 150 bytes, filler included; this cuts it at the
            // terminator so that it can be compared.
            answer.resize(std::strlen(answer.c_str()));
        } else if (c.op == 'i') {
            // The default of 7 differs from all expected numbers, so a wrapped 0 cannot be
            // mistaken for a key that was not found.
            answer = std::to_string(std::uint32_t(plat::GetPrivateProfileInt(c.s, c.k, 7, f.c_str())));
        } else {
            answer = plat::WritePrivateProfileString(c.s, c.k, c.v, f.c_str())
                         ? "ok"
                         : "error=" + std::to_string(plat::ini::lastWriteError());
        }
        EXPECT_EQ(answer, c.answer) << c.name;
        // Checked after reads as well: looking up a value must not rewrite the file, not even one
        // with odd line ends.
        EXPECT_EQ(plat::testing::readAll(native), c.after) << c.name;
    }
}

TEST_F(Profile, RefusedWritesChangeNoByte)
{
    const std::string K = "[OTHER]\r\nx=1\r\n";
    std::string native = env.write("d/K.ini", K);
    const std::string k = win("d\\K.ini");
    // Each row would either split the line, change what kind of line it is, or leave a key or
    // section without a usable name.
    struct {
        const char *s, *k, *v;
    } refused[] = {
        {"OTHER", "x", "1\nINIDIR=C:\\e"},
        {"OTHER", "x", "1\r"},
        {"OTHER", "a=b", "1"},
        {"OTHER", "[x", "1"},
        {"OTHER", ";x", "1"},
        {"a]b", "x", "1"},
        {"", "x", "1"},
        {"OTHER", "  ", "1"},
        {nullptr, "x", "1"},
    };
    for (auto& c : refused)
        EXPECT_FALSE(plat::WritePrivateProfileString(c.s, c.k, c.v, k.c_str())) << (c.k ? c.k : "-");
    EXPECT_EQ(plat::testing::readAll(native), K);

    // Read-only means the owner's write bit is clear, also for root.
    ASSERT_EQ(chmod(native.c_str(), 0444), 0);
    // Setting a value, removing a key and removing a section must all respect the read-only bit.
    // Kernel permission checks do not stop root, so a plain attempt to write would not be enough.
    EXPECT_FALSE(plat::WritePrivateProfileString("OTHER", "x", "2", k.c_str()));
    EXPECT_FALSE(plat::WritePrivateProfileString("OTHER", "x", nullptr, k.c_str()));
    EXPECT_FALSE(plat::WritePrivateProfileString("OTHER", nullptr, nullptr, k.c_str()));
    EXPECT_EQ(plat::testing::readAll(native), K);
    // A refused write must not leave a temporary file in the folder either.
    EXPECT_EQ(names(env.path() + "/d"), std::vector<std::string>{"K.ini"});
}

TEST_F(Profile, FolderTakingNoNewFileIsRewrittenInPlace)
{
    std::string native = env.write("ro/K.ini", "[a]\r\nk=1\r\n");
    const std::string k = win("ro\\K.ini");
    const std::string ro = env.path() + "/ro";
    // With the folder closed to new entries, a temporary file cannot be created and renamed over
    // the old one. The file itself stays writable, so the write has to fall back to changing it in
    // place.
    ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
    bool written = false;
    if (geteuid() != 0) {
        written = plat::WritePrivateProfileString("a", "k", "2", k.c_str());
    } else {
        // Root creates files anywhere: write as an unprivileged user instead.
        ASSERT_EQ(chmod(env.path().c_str(), 0755), 0);
        // The file goes to the user the child will become; otherwise the child could not write to
        // it and the fallback would not be tested.
        ASSERT_EQ(chown(native.c_str(), 65534, 65534), 0);
        // Dropping root cannot be undone in the same process, so it happens in a child and the
        // test program keeps its rights.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: once the user id has changed, the process may no longer change
            // its group.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            // _exit skips exit handlers and buffered output inherited from the test program. Code
            // 0 means written and 1 refused; 2 above is kept for a failed change of user, so the
            // parent can tell a setup problem from a real failure.
            _exit(plat::WritePrivateProfileString("a", "k", "2", k.c_str()) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "cannot drop privileges";
        written = WEXITSTATUS(status) == 0;
    }
    // Write permission comes back before the checks, because removing the file from this folder
    // later needs it.
    chmod(ro.c_str(), 0755);
    EXPECT_TRUE(written);
    EXPECT_EQ(plat::testing::readAll(native), "[a]\r\nk=2\r\n");
    EXPECT_EQ(names(ro), std::vector<std::string>{"K.ini"});
}

TEST_F(Profile, CacheNeverAnswersStale)
{
    std::string native = env.write("c.ini", "[a]\r\nk=1\r\n");
    const std::string c = win("c.ini");
    EXPECT_EQ(plat::profileString("a", "k", "", 150, c), "1");
    // Same size, rewritten in place by someone else.
    {
        // Truncating and rewriting keeps the inode, and the new text has the same length, so
        // neither of them reveals the change; only the time stamps can.
        std::ofstream f(native, std::ios::binary | std::ios::trunc);
        f << "[a]\r\nk=2\r\n";
    }
    // UTIME_OMIT leaves the access time alone; the modification time becomes one second after the
    // epoch, which surely differs from the one seen at the first read.
    struct timespec ts[2] = {{0, UTIME_OMIT}, {1, 0}};
    utimensat(AT_FDCWD, native.c_str(), ts, 0);  // even a coarse clock shows the change
    EXPECT_EQ(plat::profileString("a", "k", "", 150, c), "2");
    // Replaced by another file.
    env.write("c2.ini", "[a]\r\nk=3\r\n");
    // The rename puts another file under the same name, so a cache that held on to the earlier
    // file would still answer "2".
    ASSERT_EQ(rename((env.path() + "/c2.ini").c_str(), native.c_str()), 0);
    EXPECT_EQ(plat::profileString("a", "k", "", 150, c), "3");
    // Removed.
    unlink(native.c_str());
    EXPECT_EQ(plat::profileString("a", "k", "gone", 150, c), "gone");
    // A name spelled in another case finds the file, until a file with
    // exactly that spelling appears beside it.
    env.write("Case.ini", "[a]\r\nk=lower\r\n");
    EXPECT_EQ(plat::profileString("a", "k", "", 150, win("CASE.INI")), "lower");
    env.write("CASE.INI", "[a]\r\nk=upper\r\n");
    // An exact spelling beats a case variant, even though the variant was found and read a moment
    // ago. Once the exact file is removed, the lookup must return to "Case.ini".
    EXPECT_EQ(plat::profileString("a", "k", "", 150, win("CASE.INI")), "upper");
    unlink((env.path() + "/CASE.INI").c_str());
    EXPECT_EQ(plat::profileString("a", "k", "", 150, win("CASE.INI")), "lower");
    // Own writes are seen at once.
    EXPECT_TRUE(plat::WritePrivateProfileString("a", "k", "4", c.c_str()));
    EXPECT_EQ(plat::profileString("a", "k", "", 150, c), "4");
}

// A file found missing is looked for again as soon as its folder changes,
// even when the folder's time stamp had long settled.
TEST_F(Profile, MissingFileIsSeenOnceItAppears)
{
    const std::string dir = env.path() + "/late";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    // Gives the folder an old modification time, so that a "not found" answer looks settled enough
    // to be remembered. An ASSERT inside the lambda leaves only the lambda, not the test.
    auto settle = [&] {
        struct timespec ts[2] = {{0, UTIME_OMIT}, {1, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), ts, 0), 0);
    };
    settle();
    const std::string file = win("late\\Late.ini");
    EXPECT_EQ(plat::profileString("a", "k", "none", 150, file), "none");
    // The repeated read lets a remembered "not found" come into play before the file appears.
    EXPECT_EQ(plat::profileString("a", "k", "none", 150, file), "none");
    // Created under another case.
    env.write("late/LATE.INI", "[a]\r\nk=1\r\n");
    EXPECT_EQ(plat::profileString("a", "k", "none", 150, file), "1");
    // Gone again, then renamed into the folder.
    ASSERT_EQ(unlink((dir + "/LATE.INI").c_str()), 0);
    settle();
    EXPECT_EQ(plat::profileString("a", "k", "none", 150, file), "none");
    env.write("elsewhere.ini", "[a]\r\nk=2\r\n");
    // The file is created elsewhere and moved in, so the folder gains an entry without any file
    // being created or written there.
    ASSERT_EQ(rename((env.path() + "/elsewhere.ini").c_str(), (dir + "/late.ini").c_str()), 0);
    EXPECT_EQ(plat::profileString("a", "k", "none", 150, file), "2");
    // A dangling link under the name comes to life without the folder changing.
    ASSERT_EQ(unlink((dir + "/late.ini").c_str()), 0);
    // The link exists but its target does not. Creating target.ini later changes the scratch
    // folder and not "late", so the folder's stamp gives no hint and the link itself has to be
    // followed again.
    ASSERT_EQ(symlink((env.path() + "/target.ini").c_str(), (dir + "/Late.ini").c_str()), 0);
    settle();
    EXPECT_EQ(plat::profileString("a", "k", "none", 150, file), "none");
    env.write("target.ini", "[a]\r\nk=3\r\n");
    EXPECT_EQ(plat::profileString("a", "k", "none", 150, file), "3");
}

TEST_F(Profile, ReadersSeeWholeFilesWhileAnotherProcessWrites)
{
    const std::string f = win("busy.ini");
    // The long value makes a half-written file easy to notice: it would come back short or be
    // missing altogether.
    std::string filler(4000, 'f');
    ASSERT_TRUE(plat::WritePrivateProfileString("s", "v", "0", f.c_str()));
    ASSERT_TRUE(plat::WritePrivateProfileString("s", "filler", filler.c_str(), f.c_str()));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        for (int i = 1; i <= 300; ++i)
            ok = plat::WritePrivateProfileString("s", "v", std::to_string(i).c_str(), f.c_str()) && ok;
        _exit(ok ? 0 : 1);
    }
    int seen = 0, last = 0;
    for (;;) {
        std::string v = plat::profileString("s", "v", "missing", 150, f);
        ASSERT_NE(v, "missing");
        // The two reads may see different versions of the file, which does no harm because the
        // filler is the same in all of them. The limit of 4100 leaves room for all 4000
        // characters.
        ASSERT_EQ(plat::profileString("s", "filler", "", 4100, f), filler);
        int n = std::stoi(v);
        ASSERT_GE(n, last);  // never an older file after a newer one
        last = n;
        ++seen;
        int status = 0;
        // WNOHANG returns 0 while the child is still running, so the parent goes on reading. The
        // check comes after the reads, which ensures at least one round even if the child is
        // quick.
        if (waitpid(child, &status, WNOHANG) == child) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            break;
        }
    }
    // The child has ended, so its last write must be visible now and not some cached earlier
    // number.
    EXPECT_EQ(plat::profileString("s", "v", "", 150, f), "300");
    EXPECT_GT(seen, 0);
}

TEST_F(Profile, ConcurrentWritersLoseNoKey)
{
    // Both children change the same file, which does not exist yet. Each write reads the file,
    // adds a key and puts all of it back; if the two could overlap, one would overwrite the key
    // the other had just added.
    const std::string f = win("shared.ini");
    pid_t kids[2];
    for (int w = 0; w < 2; ++w) {
        kids[w] = fork();
        ASSERT_GE(kids[w], 0);
        // The child leaves through _exit inside this block, so it does not go on with the loop and
        // fork a child of its own.
        if (kids[w] == 0) {
            bool ok = true;
            for (int i = 0; i < 40; ++i) {
                std::string key = "w" + std::to_string(w) + "k" + std::to_string(i);
                ok = plat::WritePrivateProfileString("s", key.c_str(), "x", f.c_str()) && ok;
            }
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t k : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(k, &status, 0), k);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Checked once both writers have ended: all 80 keys, w0k0 to w1k39, must be there.
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 40; ++i) {
            std::string key = "w" + std::to_string(w) + "k" + std::to_string(i);
            EXPECT_EQ(plat::profileString("s", key, "", 150, f), "x") << key;
        }
}

TEST_F(Profile, BareNamesLieInTheWindowsFolderAndIntlAlwaysAnswers)
{
    // Points the Windows folder into the scratch folder, so the bare names below do not touch
    // files outside it.
    env.setSetting("Windows", "Folder", env.path() + "/win");
    mkdir((env.path() + "/win").c_str(), 0755);
    char buf[150];
    // No WIN.INI: a US system's answers.
    EXPECT_EQ(plat::GetProfileString("intl", "iCurrDigits", "NULL", buf, sizeof buf), 1u);
    EXPECT_STREQ(buf, "2");
    EXPECT_EQ(plat::GetProfileString("INTL", "sCurrency", "NULL", buf, sizeof buf), 1u);
    EXPECT_STREQ(buf, "$");
    EXPECT_EQ(plat::GetProfileString("intl", "sOther", "NULL", buf, sizeof buf), 4u);
    EXPECT_EQ(plat::GetProfileInt("intl", "iCurrDigits", 1), 2);
    const plat::Regional& r = plat::regional();
    EXPECT_EQ(r.currDigits, 2);
    EXPECT_EQ(r.currency, "$");
    EXPECT_EQ(r.decimalSep, ".");
    EXPECT_EQ(r.thousandSep, ",");
    EXPECT_EQ(r.monthAbbrev[0], "Jan");
    EXPECT_EQ(r.monthAbbrev[11], "Dec");

    // A value WIN.INI holds is returned as written, even an empty one.
    env.write("win/win.ini", "[intl]\r\niCurrDigits=3\r\nsCurrency=EUR\r\nsMonThousandSep=.\r\n");
    EXPECT_EQ(plat::GetProfileString("intl", "iCurrDigits", "NULL", buf, sizeof buf), 1u);
    EXPECT_STREQ(buf, "3");
    // regional() is called again after every change to WIN.INI, and each call must reflect the
    // file as it is now. Keys the file leaves out keep their built-in values, so the decimal
    // separator is still ".".
    EXPECT_EQ(plat::regional().currDigits, 3);
    EXPECT_EQ(plat::regional().currency, "EUR");
    EXPECT_EQ(plat::regional().thousandSep, ".");
    EXPECT_EQ(plat::regional().decimalSep, ".");
    env.write("win/win.ini", "[intl]\r\niCurrDigits=\r\n");
    // The two layers differ on an empty value: the profile call hands it out as written, with
    // length 0, while regional() falls back to 2 because it needs a number.
    EXPECT_EQ(plat::GetProfileString("intl", "iCurrDigits", "NULL", buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(plat::regional().currDigits, 2);
    env.write("win/win.ini", "[intl]\r\niCurrDigits=40\r\n");
    // 40 is held to the upper limit of 9 digits.
    EXPECT_EQ(plat::regional().currDigits, 9);

    // Any bare file name lies in the Windows folder, writes included.
    EXPECT_TRUE(plat::WritePrivateProfileString("a", "b", "c", "Other.INI"));
    // A new file keeps the spelling it was created with; the read below finds it under "other.ini"
    // all the same.
    EXPECT_EQ(plat::testing::readAll(env.path() + "/win/Other.INI"), "[a]\r\nb=c\r\n");
    EXPECT_EQ(plat::profileString("a", "b", "", 150, "other.ini"), "c");
}

}  // namespace
