// Windows paths over the native file system: drive map, normalisation,
// case-insensitive resolution, wildcards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "plat/path.h"
#include "plat/settings.h"
#include "plat/testing.h"
#include "plat/wildcard.h"

namespace {

using plat::PathMode;

// Each search resumes behind the text just inserted, so a `to` that contains `from` is not
// expanded again. `from` must not be empty: an empty string is found at every position. With "{T}"
// and "C:\tmp\t1", "{T}\SUB" becomes "C:\tmp\t1\SUB".
std::string replaceAll(std::string s, const std::string& from, const std::string& to)
{
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
        s.replace(p, from.size(), to);
    return s;
}

// The native path, or "error=<code>".
std::string resolved(const std::string& p, PathMode mode)
{
    // Folding both outcomes into one string lets a single EXPECT_EQ show the error code when a
    // path was expected; there is no need to test for a value before reading it.
    auto r = plat::toNative(p, mode);
    return r ? *r : "error=" + std::to_string(r.error());
}

// gtest builds a fresh fixture for each TEST_F, so every test starts with its own scratch folder
// and settings. Files or renames from one test cannot change what the next one finds.
class Paths : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.write("Sub/Kavrsys.ini", "x");
        env.write("Sub/Mes_Text.ini", "x");
        // Bytes 0xC9 and 0xE9 differ by 0x20, just as ASCII upper and lower case do. A case
        // folding that ignored the 0x80 limit would treat them as equal, and the table rows on
        // this file would show it.
        env.write("Sub/\xC9t\xE9.txt", "x");
        env.write("file.txt", "x");
        env.write("d/b/keep", "");
        // Drive D is a folder inside the scratch folder, which drive C reaches as well. The same
        // file therefore has two Windows names, D:\b\keep and {T}\d\b\keep, and the tests for the
        // way back depend on that overlap.
        env.setSetting("Drives", "D", env.path() + "/d");
    }
    // {T} = Windows form of the scratch folder, {N} = its native form.
    std::string win(const std::string& s) const { return replaceAll(s, "{T}", env.winPath()); }
    std::string nat(const std::string& s) const { return replaceAll(s, "{N}", env.path()); }

    plat::testing::ScopedEnv env;
};

// One row of the conversion table. `native` decides which half is checked: when it is set, `error`
// is ignored and stays 0; when it is null, the code must match.
struct PathCase {
    const char* input;
    PathMode mode;
    const char* native;  // expected native path, or nullptr when an error is expected
    plat::Code error;
};

TEST_F(Paths, ToNativeTable)
{
    // Existing needs the whole path, ForCreate needs all but the last part, and Lexical accepts
    // missing parts, though "SUB" still turns into "Sub" because that folder exists. ".." is
    // worked out on the text before the disk is asked: "d:\a\..\b" succeeds although there is no
    // folder "a". At a root ".." stays put, so "D:\..\..\..\B" is D:\B, found as "b". A part made
    // only of dots, like "...", vanishes. "\\tab\there" holds a real TAB before "here".
    const PathCase cases[] = {
        // case variants are found; new names beside them keep their spelling
        {"{T}\\SUB\\KAVRSYS.INI", PathMode::Existing, "{N}/Sub/Kavrsys.ini", 0},
        {"{T}\\sub\\New.TXT", PathMode::ForCreate, "{N}/Sub/New.TXT", 0},
        {"{T}\\Sub\\MES_TEXT.INI", PathMode::ForCreate, "{N}/Sub/Mes_Text.ini", 0},
        {"{T}/sub//kavrsys.ini", PathMode::Existing, "{N}/Sub/Kavrsys.ini", 0},
        // bytes from 0x80 up compare exactly
        {"{T}\\SUB\\\xC9T\xC9.TXT", PathMode::Existing, nullptr, plat::kFileNotFound},
        {"{T}\\SUB\\\xC9T\xE9.TXT", PathMode::Existing, "{N}/Sub/\xC9t\xE9.txt", 0},
        // missing pieces
        {"{T}\\no\\a.txt", PathMode::ForCreate, nullptr, plat::kPathNotFound},
        {"{T}\\no\\a.txt", PathMode::Existing, nullptr, plat::kPathNotFound},
        {"{T}\\Sub\\none.ini", PathMode::Existing, nullptr, plat::kFileNotFound},
        {"{T}\\file.txt\\x", PathMode::Existing, nullptr, plat::kPathNotFound},
        {"{T}\\file.txt\\x", PathMode::ForCreate, nullptr, plat::kPathNotFound},
        {"{T}\\no\\a.txt", PathMode::Lexical, "{N}/no/a.txt", 0},
        {"{T}\\SUB\\x\\Y", PathMode::Lexical, "{N}/Sub/x/Y", 0},
        // normalisation: "..", ".", trailing blanks and dots, other drives
        {"d:\\a\\..\\b\\.\\c.txt ", PathMode::ForCreate, "{N}/d/b/c.txt", 0},
        {"D:\\..\\..\\..\\B", PathMode::Existing, "{N}/d/b", 0},
        {"D:\\b\\keep. . .", PathMode::Existing, "{N}/d/b/keep", 0},
        {"D:\\b\\...\\keep", PathMode::Existing, "{N}/d/b/keep", 0},
        {"D:\\", PathMode::Existing, "{N}/d", 0},
        // refused names
        {"{T}\\a<b", PathMode::Lexical, nullptr, plat::kInvalidName},
        {"{T}\\a>b", PathMode::Lexical, nullptr, plat::kInvalidName},
        {"{T}\\a\"b", PathMode::Lexical, nullptr, plat::kInvalidName},
        {"{T}\\a|b", PathMode::Lexical, nullptr, plat::kInvalidName},
        {"{T}\\a?b", PathMode::Lexical, nullptr, plat::kInvalidName},
        {"{T}\\a*", PathMode::Lexical, nullptr, plat::kInvalidName},
        {"{T}\\x:y", PathMode::Lexical, nullptr, plat::kInvalidName},
        {"{T}\\tab\there", PathMode::Lexical, nullptr, plat::kInvalidName},
        {"\\\\server\\share\\x", PathMode::Lexical, nullptr, plat::kBadNetPath},
        {"//server/share/x", PathMode::Lexical, nullptr, plat::kBadNetPath},
        {"Q:\\x", PathMode::Lexical, nullptr, plat::kPathNotFound},
        {"", PathMode::Lexical, nullptr, plat::kPathNotFound},
    };
    for (const auto& c : cases) {
        std::string in = win(c.input);
        auto r = plat::toNative(in, c.mode);
        // The streamed message is evaluated only when the assertion fails, so `r.error()` is read
        // only without a value and `*r`, in the other branch, only with one. ASSERT also leaves
        // the test before the next line dereferences an empty result.
        if (c.native) {
            ASSERT_TRUE(r.has_value()) << in << " error " << r.error();
            EXPECT_EQ(*r, nat(c.native)) << in;
        } else {
            ASSERT_FALSE(r.has_value()) << in << " gave " << *r;
            EXPECT_EQ(r.error(), c.error) << in;
        }
    }
}

TEST_F(Paths, RelativeFormsFollowTheCurrentFolder)
{
    // All later rows are relative to this folder, so a failure here has to end the test. The name
    // is given as "SUB" on purpose, to show that the stored folder takes the spelling on disk.
    ASSERT_TRUE(plat::setCurrentDirectory(win("{T}\\SUB")));
    EXPECT_EQ(plat::currentDirectory(), win("{T}\\Sub"));  // spelled as on disk
    // "C:KAVRSYS.INI" has a drive but no backslash, and C is the current drive, so it starts from
    // the current folder. A lone backslash is the root of the current drive, which for C is the
    // native "/".
    const std::pair<const char*, const char*> cases[] = {
        {"kavrsys.ini", "{N}/Sub/Kavrsys.ini"},
        {"C:KAVRSYS.INI", "{N}/Sub/Kavrsys.ini"},
        {"..\\file.txt", "{N}/file.txt"},
        {"D:b", "{N}/d/b"},  // another drive: from its root
        {"\\", "/"},
    };
    for (auto& [in, out] : cases) {
        auto r = plat::toNative(in, PathMode::Existing);
        ASSERT_TRUE(r.has_value()) << in << " error " << r.error();
        EXPECT_EQ(*r, nat(out)) << in;
    }
    // the native current folder follows, for children started later
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    // getcwd reports a path with symbolic links resolved, so the comparison holds only while the
    // scratch path itself contains none.
    EXPECT_EQ(std::string(buf), env.path() + "/Sub");

    // Changing the drive also moves the current folder to that drive's root, which is why plain
    // "b" resolves to the folder d/b on the next check. The letter may be given in either case.
    ASSERT_TRUE(plat::changeDrive('d'));
    EXPECT_EQ(plat::currentDirectory(), "D:\\");
    EXPECT_EQ(resolved("b", PathMode::Existing), env.path() + "/d/b");
    EXPECT_TRUE(plat::changeDrive('D'));  // already there
    EXPECT_EQ(plat::changeDrive('Q').error(), plat::kPathNotFound);
    // A name that exists but is a file gets its own code, 267, apart from the code for a name that
    // is not there.
    EXPECT_EQ(plat::setCurrentDirectory(win("{T}\\file.txt")).error(), 267u);
    EXPECT_EQ(plat::setCurrentDirectory(win("{T}\\none")).error(), plat::kFileNotFound);
    // None of the three failed calls above may have moved the current folder; it must still be the
    // root chosen by the drive change.
    EXPECT_EQ(plat::currentDirectory(), "D:\\");
}

TEST_F(Paths, ToWindowsUsesTheLongestRoot)
{
    // Both "/" (drive C) and the d folder (drive D) are prefixes of the first rows, and the longer
    // one wins. "/dx" begins with the characters of "/d" but is another folder, so it falls back
    // to C. In "/d/../Sub/./x" the dots have to go before a root is picked, otherwise D would be
    // chosen. The last part, x, does not exist: the conversion works without it.
    const std::pair<std::string, std::string> cases[] = {
        {env.path() + "/d/b", "D:\\b"},
        {env.path() + "/d", "D:\\"},
        {env.path() + "/d/", "D:\\"},
        {env.path() + "/dx", win("{T}\\dx")},  // a root matches whole components only
        {env.path() + "/d/../Sub/./x", win("{T}\\Sub\\x")},
        {"/", "C:\\"},
    };
    for (auto& [in, out] : cases)
        EXPECT_EQ(plat::toWindows(in), out) << in;
    EXPECT_EQ(plat::GetWindowsDirectory(), win("{T}\\windows"));
    EXPECT_EQ(plat::GetWindowsDrive(), 'C');
}

TEST_F(Paths, ProgramFolderIsTheExecutablesFolder)
{
    char buf[4096];
    // readlink adds no terminator, so the string below is built from the returned length. A result
    // of 0 or less would make that length meaningless, hence the ASSERT in between.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    std::string exe(buf, std::size_t(n));
    std::string folder = plat::programFolder();
    EXPECT_EQ(folder, plat::toWindows(exe.substr(0, exe.rfind('/'))));
    // The folder comes without a closing backslash, so callers have to add one before appending a
    // name.
    EXPECT_NE(folder.back(), '\\');
}

TEST_F(Paths, CaseLookupIsNeverStale)
{
    // A change that leaves the folder's time stamp as it was (a coarse clock
    // tick, or a tool setting it back) must still be seen.
    env.write("dir/Alpha", "");
    std::string dir = env.path() + "/dir";
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // The stamps are taken before the first lookup, in the order utimensat expects: access time,
    // then modification time.
    timespec same[2] = {st.st_atim, st.st_mtim};
    EXPECT_EQ(resolved(win("{T}\\DIR\\ALPHA"), PathMode::Existing), dir + "/Alpha");
    ASSERT_EQ(rename((dir + "/Alpha").c_str(), (dir + "/Beta").c_str()), 0);
    // The rename moved the folder's modification time; this puts the old one back. A lookup that
    // compared only that stamp would still answer "Alpha". The change time cannot be set this way
    // and does move on.
    ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), same, 0), 0);
    EXPECT_EQ(plat::toNative(win("{T}\\DIR\\ALPHA"), PathMode::Existing).error(), plat::kFileNotFound);
    EXPECT_EQ(resolved(win("{T}\\DIR\\BETA"), PathMode::Existing), dir + "/Beta");

    // An old folder may be cached; a change afterwards is seen all the same.
    std::string old = env.path() + "/old";
    ASSERT_EQ(mkdir(old.c_str(), 0755), 0);
    timespec past[2] = {{1000000, 0}, {1000000, 0}};
    // Each turn renames the one file, so the folder holds just f<i>. Odd turns set the same old
    // stamp: after turns 1 and 3 the modification time is equal, yet the name went from f1 to f3.
    // Even turns leave the stamp the rename made, so the lookup meets both kinds of change.
    for (int i = 0; i < 50; ++i) {
        std::string name = "f" + std::to_string(i);
        if (i) {
            ASSERT_EQ(rename((old + "/f" + std::to_string(i - 1)).c_str(), (old + "/" + name).c_str()), 0);
        } else {
            close(open((old + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        }
        if (i % 2) {
            ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), past, 0), 0);
        }
        // The upper-case F cannot be opened directly and forces a search by case. A remembered
        // listing from the turn before would hold only f<i-1> and fail.
        auto r = plat::toNative(win("{T}\\OLD\\F" + std::to_string(i)), PathMode::Existing);
        ASSERT_TRUE(r.has_value()) << i;
        EXPECT_EQ(*r, old + "/" + name);
    }
}

TEST_F(Paths, ShortPathNameIsTheLongName)
{
    std::string p = win("{T}\\Sub\\Kavrsys.ini");
    char buf[512];
    // Starting from 99 proves that success writes 0 to the code instead of leaving it alone.
    plat::Code err = 99;
    EXPECT_EQ(plat::GetShortPathName(p.c_str(), buf, sizeof buf, &err), p.size());
    EXPECT_EQ(std::string(buf), p);
    EXPECT_EQ(err, 0u);
    // Too small: the size needed (with the NUL), nothing copied.
    char small[8] = "keep";
    // The size passed is one short of what the path and its NUL need. The answer p.size() + 1
    // counts the NUL, while the successful call above returned the length without it.
    EXPECT_EQ(plat::GetShortPathName(p.c_str(), small, std::uint32_t(p.size()), &err), p.size() + 1);
    EXPECT_STREQ(small, "keep");
    std::string missing = win("{T}\\Sub\\none");
    EXPECT_EQ(plat::GetShortPathName(missing.c_str(), buf, sizeof buf, &err), 0u);
    EXPECT_EQ(err, plat::kFileNotFound);
}

TEST(PathJoin, ContainedNamesOnly)
{
    // Dots inside a name, as in "a..b", do not climb, and a leading ".\" is kept as written
    // instead of being normalised away.
    const std::pair<const char*, const char*> ok[] = {
        {"name.lnk", "C:\\w\\name.lnk"},
        {"sub\\name.lnk", "C:\\w\\sub\\name.lnk"},
        {".\\name", "C:\\w\\.\\name"},
        {"a..b", "C:\\w\\a..b"},
    };
    for (auto& [name, out] : ok)
        EXPECT_EQ(*plat::joinContained("C:\\w", name), out) << name;
    EXPECT_EQ(*plat::joinContained("C:\\w\\", "x"), "C:\\w\\x");
    // Each of these could lead out of C:\w or is no valid name. "a\..\..\x" goes down one level
    // and up two. ".. " and "..." are refused too, as trailing blanks and dots get trimmed from
    // names. "C:x" and "\x" carry their own starting point.
    const char* refused[] = {"..\\x", "a\\..\\..\\x", "../x", "..", ".. ", "...",
                             "C:x",   "D:\\x",        "\\x",  "/x", "",    "a|b"};
    for (const char* name : refused) {
        auto r = plat::joinContained("C:\\w", name);
        ASSERT_FALSE(r.has_value()) << name;
        EXPECT_EQ(r.error(), plat::kInvalidName) << name;
    }
    EXPECT_EQ(plat::appendSlash("C:\\w"), "C:\\w\\");
    EXPECT_EQ(plat::appendSlash("C:\\w\\"), "C:\\w\\");
    // An empty folder stays empty; a backslash added to it would turn "no folder" into the root of
    // the current drive.
    EXPECT_EQ(plat::appendSlash(""), "");
}

TEST(Wildcards, MatchTable)
{
    // The pattern must cover the whole name, so "*.dat" rejects "c.data". "*.*" needs no dot in
    // the name, and "CsrSal.*" also takes "CsrSal" alone, while "*." takes only names without a
    // dot. "?" stands for exactly one character. For "x.dat.dat" the star has to give up its
    // first, too early stop at ".dat". Names that begin with a dot need a pattern that spells the
    // dot.
    struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.dat", "a.DAT", true},
        {"*.dat", "c.data", false},
        {"*.DAT", "x.dat.dat", true},
        {"*.*", "README", true},
        {"*.*", "a.b", true},
        {"*", "a.b", true},
        {"CsrSal.*", "CsrSal", true},
        {"CsrSal.*", "csrsal.001", true},
        {"CsrSal.*", "CsrSalX", false},
        {"*.", "README", true},
        {"*.", "a.b", false},
        {"?.dat", "a.dat", true},
        {"?.dat", "ab.dat", false},
        {"?.dat", ".dat", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},
        {"mes_text.ini", "Mes_Text.ini", true},
        {"*.dat", ".h.dat", false},
        {"*", ".hidden", false},
        {".H.DAT", ".h.dat", true},
        {"*\xE9", "x\xC9", false},
        {"*\xE9", "x\xE9", true},
    };
    for (auto& c : cases)
        EXPECT_EQ(plat::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

}  // namespace
