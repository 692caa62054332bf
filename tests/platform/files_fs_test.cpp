// File operations, wildcard listings, atomic replacement, settings and the
// runtime folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plat/atomic.h"
#include "plat/folderset.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/settings.h"
#include "plat/testing.h"
#include "plat/wildcard.h"

namespace {

// Lists a folder with the system calls rather than through plat, so hidden temporaries and the
// exact spelling on disk show up. The order is by byte value: dot names come first, then capitals,
// then small letters. A folder that cannot be opened gives an empty list, the same as an empty
// folder.
std::vector<std::string> nativeListing(const std::string& dir)
{
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return out;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            out.push_back(e->d_name);
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the permission bits, following links. A failed stat gives 0, so a missing file fails a
// comparison with a real mode such as 0640.
unsigned modeOf(const std::string& native)
{
    struct stat st {};
    return stat(native.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Gives each test a fresh environment and two spellings of one file: w() builds the backslash path
// handed to plat, n() the native path used to prepare files and check results. Mixing them up
// would test the wrong layer.
class Files : public ::testing::Test {
protected:
    std::string w(const std::string& rel) const { return env.winPath() + "\\" + rel; }
    std::string n(const std::string& rel) const { return env.path() + "/" + rel; }
    plat::testing::ScopedEnv env;
};

TEST_F(Files, FileTimeInNanoseconds)
{
    const std::string native = env.write("Data/Stamp.dat", "1");
    // Access and modification time get the same value, seconds and nanoseconds apart. The expected
    // result joins them: 1057050300 * 1000000000 + 123456789.
    const timespec times[2] = {{1057050300, 123456789}, {1057050300, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.c_str(), times, 0), 0);
    auto t = plat::fileTime(w("DATA\\STAMP.DAT"));
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, 1057050300123456789LL);
    EXPECT_TRUE(plat::fileTime(w("data")));  // folders have one too
    EXPECT_EQ(plat::fileTime(w("data\\none")).error(), plat::kFileNotFound);
}

TEST_F(Files, QueriesIgnoreCase)
{
    env.write("Data/Mes_Text.ini", "12345");
    EXPECT_TRUE(plat::exists(w("DATA\\MES_TEXT.INI")));
    EXPECT_TRUE(plat::exists(w("data")));
    EXPECT_FALSE(plat::exists(w("data\\none")));
    EXPECT_TRUE(plat::isFolder(w("DATA")));
    EXPECT_FALSE(plat::isFolder(w("data\\mes_text.ini")));
    EXPECT_EQ(*plat::fileLength(w("data\\mes_text.INI")), 5u);
    EXPECT_EQ(plat::fileLength(w("data\\none")).error(), plat::kFileNotFound);
    // The code tells which part is missing: the last name gives kFileNotFound, a folder on the way
    // to it gives kPathNotFound.
    EXPECT_EQ(plat::fileLength(w("none\\x")).error(), plat::kPathNotFound);
    EXPECT_EQ(*plat::readFile(w("DATA\\mes_text.ini")), "12345");

    auto fd = plat::openRead(w("data\\MES_TEXT.ini"));
    ASSERT_TRUE(fd.has_value());
    // With close-on-exec set, a program started by this process does not inherit the descriptor.
    EXPECT_TRUE(fcntl(fd->get(), F_GETFD) & FD_CLOEXEC);
    EXPECT_EQ(plat::openRead(w("data")).error(), plat::kAccessDenied);
}

// Only regular files are read: a FIFO (no writer: a blocking open would wait
// for ever) or a device under a file's name is refused like a folder, and the
// FIFO's bytes stay unread.
TEST_F(Files, OnlyRegularFilesAreOpened)
{
    env.write("Data/x.txt", "x");
    ASSERT_EQ(mkfifo(n("Data/fifo.lnk").c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end, so a reader that followed this link without checking
    // the file type would not return.
    ASSERT_EQ(symlink("/dev/zero", n("Data/zero.lnk").c_str()), 0);
    for (const char* name : {"data\\FIFO.lnk", "data\\zero.lnk"}) {
        EXPECT_EQ(plat::openRead(w(name)).error(), plat::kAccessDenied) << name;
        EXPECT_EQ(plat::readFile(w(name)).error(), plat::kAccessDenied) << name;
    }
    // Opening for both reading and writing lets the open succeed with no other end present and
    // keeps the bytes in the pipe. O_NONBLOCK makes the later read fail instead of hanging if they
    // are gone.
    const int writer = ::open(n("Data/fifo.lnk").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "abc", 3), 3);
    EXPECT_EQ(plat::readFile(w("data\\fifo.lnk")).error(), plat::kAccessDenied);
    char buf[8] = {};
    // All three bytes are still there, so the refused readFile took none of them.
    EXPECT_EQ(::read(writer, buf, sizeof buf), 3);
    ::close(writer);
    // A regular file is read as before, with blocking reads.
    auto fd = plat::openRead(w("data\\X.TXT"));
    ASSERT_TRUE(fd.has_value());
    // Should a nonblocking open be used to get past a FIFO, the flag must not remain on the
    // descriptor handed out.
    EXPECT_FALSE(fcntl(fd->get(), F_GETFL) & O_NONBLOCK);
}

TEST_F(Files, DeleteFile)
{
    env.write("a.txt", "a");
    env.write("ro.txt", "r");
    chmod(n("ro.txt").c_str(), 0444);
    EXPECT_TRUE(plat::deleteFile(w("A.TXT")));
    EXPECT_FALSE(plat::exists(w("a.txt")));
    EXPECT_EQ(plat::deleteFile(w("a.txt")).error(), plat::kFileNotFound);
    // read-only means the owner-write bit, also for root
    EXPECT_EQ(plat::deleteFile(w("ro.txt")).error(), plat::kAccessDenied);
    EXPECT_EQ(plat::testing::readAll(n("ro.txt")), "r");
    // A folder is refused with the same code as a read-only file, so callers cannot tell the two
    // apart by the error alone.
    ASSERT_TRUE(plat::makeFolder(w("f")));
    EXPECT_EQ(plat::deleteFile(w("f")).error(), plat::kAccessDenied);
}

TEST_F(Files, CopyFile)
{
    env.write("src.txt", "new");
    chmod(n("src.txt").c_str(), 0640);
    env.write("Dst.txt", "old");
    env.write("ro.txt", "ro");
    chmod(n("ro.txt").c_str(), 0444);

    // Both names lead to one file once case is ignored. Permission to overwrite does not help:
    // copying a file onto itself is refused before its content can be lost.
    EXPECT_EQ(plat::copyFile(w("src.txt"), w("SRC.TXT"), true).error(), plat::kSharingViolation);
    EXPECT_EQ(plat::copyFile(w("src.txt"), w("DST.TXT"), false).error(), plat::kFileExists);
    EXPECT_EQ(plat::testing::readAll(n("Dst.txt")), "old");
    ASSERT_TRUE(plat::copyFile(w("SRC.txt"), w("DST.TXT"), true));
    EXPECT_EQ(plat::testing::readAll(n("Dst.txt")), "new");  // the existing spelling is kept, no twin
    // The copy takes over the mode of the source, even when the target existed before.
    EXPECT_EQ(modeOf(n("Dst.txt")), 0640u);
    EXPECT_EQ(plat::copyFile(w("src.txt"), w("ro.txt"), true).error(), plat::kAccessDenied);
    EXPECT_EQ(plat::testing::readAll(n("ro.txt")), "ro");
    EXPECT_EQ(plat::copyFile(w("none"), w("x"), true).error(), plat::kFileNotFound);
    EXPECT_EQ(plat::copyFile(w("src.txt"), w("no\\x"), true).error(), plat::kPathNotFound);
    ASSERT_TRUE(plat::copyFile(w("src.txt"), w("Fresh.txt"), false));
    EXPECT_EQ(plat::testing::readAll(n("Fresh.txt")), "new");
    // The whole folder is compared, so a second spelling of Dst.txt or a forgotten temporary would
    // show. The entries platform.ini, run and windows belong to the environment.
    EXPECT_EQ(nativeListing(env.path()), (std::vector<std::string>{"Dst.txt", "Fresh.txt", "platform.ini", "ro.txt",
                                                                   "run", "src.txt", "windows"}));
}

TEST_F(Files, MoveFile)
{
    env.write("a.txt", "a");
    env.write("B.txt", "b");
    env.write("sub/keep", "");
    // The rows run in order and build on one another: a.txt becomes A.TXT, then sub\c.txt, and at
    // last moves along with its folder to Sub2. An error of 0 means the move must succeed.
    // Reordering the rows breaks the later ones.
    struct {
        const char* from;
        const char* to;
        plat::Code error;
    } cases[] = {
        {"a.txt", "b.TXT", plat::kAlreadyExists},  // target exists in another case
        {"a.txt", "A.TXT", 0},                     // a change of case only
        {"A.txt", "sub\\c.txt", 0},
        {"sub\\C.TXT", "none\\c.txt", plat::kPathNotFound},
        {"none.txt", "x.txt", plat::kFileNotFound},
        {"SUB", "Sub2", 0},  // folders move too
    };
    for (auto& c : cases) {
        auto r = plat::moveFile(w(c.from), w(c.to));
        // A move that succeeds against expectation is compared as 0, because error() may only be
        // asked for after a failure.
        if (c.error)
            EXPECT_EQ(r.has_value() ? 0u : r.error(), c.error) << c.from << " -> " << c.to;
        else
            EXPECT_TRUE(r.has_value()) << c.from << " -> " << c.to << " error " << r.error();
    }
    // The refused move onto b.TXT must have left the target's content alone.
    EXPECT_EQ(plat::testing::readAll(n("B.txt")), "b");
    EXPECT_EQ(nativeListing(n("Sub2")), (std::vector<std::string>{"c.txt", "keep"}));
    EXPECT_EQ(plat::testing::readAll(n("Sub2/c.txt")), "a");
}

TEST_F(Files, Folders)
{
    ASSERT_TRUE(plat::makeFolder(w("Out")));
    // Names that differ only in case count as the same folder, so no twin is made beside Out.
    EXPECT_EQ(plat::makeFolder(w("OUT")).error(), plat::kAlreadyExists);
    EXPECT_EQ(plat::makeFolder(w("no\\x")).error(), plat::kPathNotFound);
    env.write("Out/f", "");
    EXPECT_EQ(plat::removeFolder(w("out")).error(), plat::kDirNotEmpty);
    // A plain file given to removeFolder gets a code of its own, not the one for a folder that
    // still has entries.
    EXPECT_EQ(plat::removeFolder(w("out\\f")).error(), 267u);
    // The file has to go first, since removeFolder does not empty a folder itself.
    ASSERT_TRUE(plat::deleteFile(w("out\\F")));
    EXPECT_TRUE(plat::removeFolder(w("OUT")));
    EXPECT_FALSE(plat::exists(w("out")));
}

TEST_F(Files, AtomicReplacement)
{
    env.write("Mes_Text.ini", "old");
    chmod(n("Mes_Text.ini").c_str(), 0640);
    {
        // The name is given in another case than on disk. The writer must settle on the existing
        // spelling, which then also appears in the name of its temporary.
        auto wr = plat::AtomicFileWriter::create(w("MES_TEXT.INI"));
        ASSERT_TRUE(wr.has_value());
        EXPECT_TRUE(fcntl(wr->fd(), F_GETFD) & FD_CLOEXEC);
        ASSERT_TRUE(wr->write("new "));
        ASSERT_TRUE(wr->write("text"));
        // the temporary is hidden beside the target; the target is untouched
        std::string tmp = ".Mes_Text.ini." + std::to_string(getpid()) + ".";
        // Taken while the writer is still open, the only time its temporary can be seen.
        auto names = nativeListing(env.path());
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [&](const std::string& s) {
                                    // The search from position 0 is a prefix test. The part
                                    // between the process id and .tmp is left open, and the size
                                    // check keeps the subtraction from wrapping.
                                    return s.rfind(tmp, 0) == 0 && s.size() > 4 && s.substr(s.size() - 4) == ".tmp";
                                }),
                  1);
        EXPECT_EQ(plat::testing::readAll(n("Mes_Text.ini")), "old");
        ASSERT_TRUE(wr->commit());
    }
    EXPECT_EQ(plat::testing::readAll(n("Mes_Text.ini")), "new text");
    // The content now sits in a new file, so the old mode survives only because the writer carries
    // it over.
    EXPECT_EQ(modeOf(n("Mes_Text.ini")), 0640u);

    // abandoned, explicitly or by going out of scope: nothing changes, nothing is left
    {
        auto wr = plat::AtomicFileWriter::create(w("mes_text.ini"));
        ASSERT_TRUE(wr.has_value());
        ASSERT_TRUE(wr->write("lost"));
        wr->abandon();
        // An abandoned writer stays unusable: a commit afterwards must fail and not bring the lost
        // text into the target.
        EXPECT_FALSE(wr->commit());
    }
    {
        // No commit and no abandon here; the destructor alone has to discard the temporary.
        auto wr = plat::AtomicFileWriter::create(w("mes_text.ini"));
        ASSERT_TRUE(wr->write("lost"));
    }
    EXPECT_EQ(plat::testing::readAll(n("Mes_Text.ini")), "new text");

    // The length is passed explicitly because the text holds a zero byte; built from a plain C
    // string it would end after the first letter.
    ASSERT_TRUE(plat::writeFileAtomic(w("MES_TEXT.ini"), std::string("a\0b", 3)));
    EXPECT_EQ(plat::testing::readAll(n("Mes_Text.ini")), std::string("a\0b", 3));
    ASSERT_TRUE(plat::writeFileAtomic(w("Fresh.ini"), "f"));
    // Neither the commits nor the two abandoned writers left a temporary behind.
    EXPECT_EQ(nativeListing(env.path()),
              (std::vector<std::string>{"Fresh.ini", "Mes_Text.ini", "platform.ini", "run", "windows"}));

    // read-only target (root included) and missing folder
    chmod(n("Mes_Text.ini").c_str(), 0444);
    // Renaming over a file needs write permission on the folder, not on the file, so the system
    // would let this through. The writer has to check the target's mode itself.
    EXPECT_EQ(plat::writeFileAtomic(w("mes_text.ini"), "x").error(), plat::kAccessDenied);
    EXPECT_EQ(plat::testing::readAll(n("Mes_Text.ini")), std::string("a\0b", 3));
    EXPECT_EQ(plat::AtomicFileWriter::create(w("none\\x.ini")).error(), plat::kPathNotFound);
}

TEST_F(Files, AtomicWriteThroughALinkKeepsTheLink)
{
    env.write("real.ini", "old");
    ASSERT_EQ(symlink(n("real.ini").c_str(), n("link.ini").c_str()), 0);
    // A rename onto the link's own name would replace the link with a plain file. The replacement
    // therefore has to happen at the file the link points to.
    ASSERT_TRUE(plat::writeFileAtomic(w("LINK.INI"), "new"));
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report the regular file behind it.
    ASSERT_EQ(lstat(n("link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(plat::testing::readAll(n("real.ini")), "new");
}

// A writer killed mid-rewrite leaves its temporary; the next writer in the
// folder removes it, but never one of a process still running, nor a file
// that only looks alike. The replaced file itself was never harmed.
TEST_F(Files, TemporariesOfDeadWritersAreRemovedByTheNext)
{
    env.write("Big.dat", "whole");
    // The temporary's name carries the process id of its writer, so a real child process is needed
    // to leave one whose writer is dead.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto wr = plat::AtomicFileWriter::create(w("Big.dat"));
        if (wr)
            (void)wr->write(std::string(100000, 'x'));
        ::_exit(0);  // as if killed: no destructor removes the temporary
    }
    int status = 0;
    // The child must be reaped before going on: until then its process id is still taken and it
    // could pass for a running process.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const auto before = nativeListing(env.path());
    // The five entries are the child's temporary, Big.dat, platform.ini, run and windows. The
    // temporary starts with a dot and so sorts first.
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(before[0].rfind(".Big.dat." + std::to_string(child) + ".", 0), 0u) << before[0];
    EXPECT_EQ(plat::testing::readAll(n("Big.dat")), "whole");
    // A live process's temporary and look-alikes stay.
    const std::string live = ".Other.dat." + std::to_string(getppid()) + ".3.tmp";
    env.write(live, "busy");
    // This name has neither a process id nor a counter, so it is not a writer's temporary despite
    // its ending.
    env.write(".notes.tmp", "n");
    // This one has the full shape, but 99999999999 does not fit a 32-bit process id, so no process
    // can have owned it.
    env.write(".x.99999999999.1.tmp", "n");

    // The target is another file than the one the dead child was writing: the clearing covers the
    // folder, not just temporaries of the same name.
    ASSERT_TRUE(plat::writeFileAtomic(w("Small.dat"), "s"));
    EXPECT_EQ(nativeListing(env.path()),
              (std::vector<std::string>{live, ".notes.tmp", ".x.99999999999.1.tmp", "Big.dat", "Small.dat",
                                        "platform.ini", "run", "windows"}));
    EXPECT_EQ(plat::testing::readAll(n("Big.dat")), "whole");
}

TEST_F(Files, FindAndDeleteByPattern)
{
    // The names differ in case, extension and leading dot so that each pattern below has something
    // to take and something to leave.
    for (const char* f : {"a.DAT", "b.dat", "c.data", "CsrSal", "CsrSal.001", "CsrSal.DAT", ".h.dat", "README"})
        env.write(std::string("w/") + f, "x");
    // Makes s.dat a folder with a file in it. Its name fits *.dat, so it shows whether folders are
    // let in.
    env.write("w/s.dat/inner", "x");
    using V = std::vector<std::string>;
    // Results are compared in order, and that order ignores case: CsrSal comes after c.data. A dot
    // in the pattern may match a name without one, so CsrSal.* finds CsrSal and *.* finds README,
    // while *. takes only names without an extension. The hidden .h.dat is found by its exact
    // name, not by *.dat or *.*.
    struct {
        const char* pattern;
        bool folders;
        V names;
    } cases[] = {
        {"*.dat", false, {"a.DAT", "b.dat", "CsrSal.DAT"}},
        {"*.DAT", true, {"a.DAT", "b.dat", "CsrSal.DAT", "s.dat"}},
        {"CsrSal.*", false, {"CsrSal", "CsrSal.001", "CsrSal.DAT"}},
        {"*.*", true, {"a.DAT", "b.dat", "c.data", "CsrSal", "CsrSal.001", "CsrSal.DAT", "README", "s.dat"}},
        {"*.", false, {"CsrSal", "README"}},
        {"readme", true, {"README"}},  // with folders, a plain file counts too
        {".h.dat", false, {".h.dat"}},
        {"?.dat*", false, {"a.DAT", "b.dat", "c.data"}},
        {"nothing*", false, {}},
    };
    for (auto& c : cases) {
        auto r = plat::findFiles(env.winPath() + "\\W\\" + c.pattern, c.folders);
        ASSERT_TRUE(r.has_value()) << c.pattern;
        EXPECT_EQ(*r, c.names) << c.pattern;
    }
    // Finding nothing in an existing folder is a success with an empty list, as with nothing*
    // above; a missing folder is an error.
    EXPECT_EQ(plat::findFiles(env.winPath() + "\\none\\*.*").error(), plat::kPathNotFound);
    EXPECT_EQ(plat::findFiles(env.winPath() + "\\w\\a<*").error(), plat::kInvalidName);
    ASSERT_TRUE(plat::setCurrentDirectory(env.winPath() + "\\w"));
    // A pattern without a folder is looked up in the current directory, which was just set.
    EXPECT_EQ(*plat::findFiles("c*"), (V{"c.data", "CsrSal", "CsrSal.001", "CsrSal.DAT"}));

    // regular files only, on past a failure
    chmod(n("w/b.dat").c_str(), 0444);
    // Three regular files match: a.DAT, b.dat and CsrSal.DAT. The read-only b.dat fails, yet
    // CsrSal.DAT after it is still deleted, giving two deleted and one error kept.
    auto d = plat::deleteFiles(env.winPath() + "\\w\\*.dat");
    EXPECT_EQ(d.matched, 3u);
    EXPECT_EQ(d.deleted, 2u);
    EXPECT_EQ(d.firstError, plat::kAccessDenied);
    EXPECT_EQ(nativeListing(n("w")), (V{".h.dat", "CsrSal", "CsrSal.001", "README", "b.dat", "c.data", "s.dat"}));
    // Nothing matched and nothing was deleted, so only firstError tells a missing folder from one
    // without matching files.
    auto none = plat::deleteFiles(env.winPath() + "\\gone\\*.dat");
    EXPECT_EQ(none.matched, 0u);
    EXPECT_EQ(none.firstError, plat::kPathNotFound);
}

TEST(Settings, ReadFromTheFileWithDefaults)
{
    plat::testing::ScopedEnv env;
    // The input mixes what hand-edited files contain: a byte order mark, a comment, blanks around
    // names, both kinds of line end, a quoted value, a repeated key and a key without a value.
    std::string ini = env.write("p.ini", "\xEF\xBB\xBF; settings\r\n[ drives ]\r\nd = /srv/d/\r\nE=rel\r\n"
                                         "[Serial]\nCOM1 = \"/dev/ttyS0 \"\n com1=second\n[Runtime]\nFolder=\n");
    const char* oldConfig = getenv("XDG_CONFIG_HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
    // the variable.
    std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("KAVORA_PLATFORM_INI", ini.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (env.path() + "/cfg").c_str(), 1);
    // The settings are read again only on request, so changing the environment variable has to be
    // followed by a reload.
    plat::reloadSettings();
    const auto& s = plat::settings();
    // The file names no drive C; it is there by default. The letters d and E show that either case
    // is stored under the capital, and /srv/d/ loses its final slash.
    EXPECT_EQ(s.drives.at('C'), "/");
    EXPECT_EQ(s.drives.at('D'), "/srv/d");
    EXPECT_EQ(s.drives.at('E'), env.path() + "/rel");  // relative to the file's folder
    // The quotes keep the trailing blank that would otherwise be trimmed. The first COM1 counts,
    // and com1=second does not replace it.
    EXPECT_EQ(s.value("SERIAL", "Com1"), "/dev/ttyS0 ");
    EXPECT_EQ(s.value("serial", "COM2", "none"), "none");
    // The file gives no windows folder, so it is derived from XDG_CONFIG_HOME.
    EXPECT_EQ(s.windowsFolder, env.path() + "/cfg/kavora/windows");
    EXPECT_EQ(s.runtimeFolder, "");

    setenv("KAVORA_PLATFORM_INI", (env.path() + "/missing.ini").c_str(), 1);
    plat::reloadSettings();
    // A missing file is no error. Drives D and E from the earlier file are gone, so a reload
    // starts afresh and does not add to the old values.
    EXPECT_EQ(plat::settings().drives.size(), 1u);
    EXPECT_EQ(plat::settings().drives.at('C'), "/");
    if (oldConfig) {
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

TEST(Settings, RuntimeFolderIsPrivate)
{
    plat::testing::ScopedEnv env;
    auto r = plat::userRuntimeDir();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, env.path() + "/run");

    env.setSetting("Runtime", "Folder", env.path() + "/new/rt");
    // Neither new nor rt exists yet, so the missing parent is made as well.
    r = plat::userRuntimeDir();
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(modeOf(*r), 0700u);

    ASSERT_EQ(chmod(r->c_str(), 0755), 0);
    // Other users could enter a folder with mode 0755. It is refused, and its mode is not quietly
    // repaired.
    EXPECT_EQ(plat::userRuntimeDir().error(), plat::kAccessDenied);

    // The target has the right mode and owner, which leaves the link itself as the only reason for
    // the refusal.
    ASSERT_EQ(mkdir((env.path() + "/target").c_str(), 0700), 0);
    ASSERT_EQ(symlink((env.path() + "/target").c_str(), (env.path() + "/link").c_str()), 0);
    env.setSetting("Runtime", "Folder", env.path() + "/link");
    EXPECT_EQ(plat::userRuntimeDir().error(), plat::kAccessDenied);

    // the default rule: $XDG_RUNTIME_DIR/kavora
    env.setSetting("Runtime", "Folder", "");
    const char* old = getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    ASSERT_EQ(mkdir((env.path() + "/xdg").c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", (env.path() + "/xdg").c_str(), 1);
    r = plat::userRuntimeDir();
    // The variable is put back before the result is asserted: a failed ASSERT leaves the test at
    // once and would pass the changed value on to later tests.
    if (old) {
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, env.path() + "/xdg/kavora");
}

// Without XDG_RUNTIME_DIR, <tmp>/kavora-<uid> is a name anyone can make in a
// shared folder: when it is not ours, the folder under the home folder.
TEST(Settings, RuntimeFolderFallbackNotOurs)
{
    plat::testing::ScopedEnv env;
    env.setSetting("Runtime", "Folder", "");
    // Keeps the variables this test changes. The flag tells a variable that was not set from one
    // that was empty, so the loop at the end can unset it again.
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    } saved[] = {{"XDG_RUNTIME_DIR", {}, false},
                 {"TMPDIR", {}, false},
                 {"HOME", {}, false},
                 {"KAVORA_RUNTIME_FALLBACK", {}, false}};
    for (auto& v : saved)
        if (const char* x = getenv(v.name)) {
            v.value = x;
            v.set = true;
        }
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("KAVORA_RUNTIME_FALLBACK");
    setenv("TMPDIR", (env.path() + "/tmp").c_str(), 1);
    setenv("HOME", (env.path() + "/home").c_str(), 1);
    ASSERT_EQ(mkdir((env.path() + "/tmp").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((env.path() + "/home").c_str(), 0700), 0);
    const std::string shared = env.path() + "/tmp/kavora-" + std::to_string(getuid());
    const std::string own = env.path() + "/home/.cache/kavora/runtime";

    auto r = plat::userRuntimeDir();  // free: made and used
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, shared);

    ASSERT_EQ(mkdir((env.path() + "/elsewhere").c_str(), 0700), 0);
    // Each case turns the shared name into something unfit in one way only: too open a mode, a
    // link to a proper folder, or a folder of another owner.
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"wrong mode", [&] { EXPECT_EQ(chmod(shared.c_str(), 0755), 0); }},
        {"a link", [&] { EXPECT_EQ(symlink((env.path() + "/elsewhere").c_str(), shared.c_str()), 0); }},
        {"another user's", [&] { [[maybe_unused]] const int rc = chown(shared.c_str(), 4242, 4242); }},
    };
    for (const auto& k : cases) {
        // Removes what the previous case left. For a link it takes the link alone and leaves the
        // folder it points to.
        std::filesystem::remove_all(shared);
        // The link case needs the name to be free, as symlink does not replace an existing entry.
        if (std::string(k.what) != "a link") {
            ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
        }
        k.make();
        struct stat st {};
        // Only a privileged process may give a folder away. The owner is read back, so the case
        // runs just where the change really took effect.
        if (std::string(k.what) == "another user's" && (lstat(shared.c_str(), &st) != 0 || st.st_uid != 4242))
            continue;  // not allowed here: the other cases stand for it
        ::testing::internal::CaptureStderr();
        r = plat::userRuntimeDir();
        // The second call must settle on the same folder without a second message.
        auto again = plat::userRuntimeDir();
        // One line of output is expected in the first case and none in the later ones, as the
        // message has been given by then.
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(r.has_value()) << k.what;
        EXPECT_EQ(*r, own) << k.what;
        EXPECT_EQ(again.value_or(""), own) << k.what;
        EXPECT_EQ(modeOf(own), 0700u) << k.what;
        // said once, whatever the number of calls, and marked for the processes started
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), &k == &cases[0] ? 1 : 0) << k.what << said;
        // getenv is asked twice because building a string from a null pointer is undefined; an
        // unset variable turns into an empty text and fails the comparison.
        EXPECT_EQ(std::string(getenv("KAVORA_RUNTIME_FALLBACK") ? getenv("KAVORA_RUNTIME_FALLBACK") : ""), own);
    }
    // In the link case nothing may have been written through the link into the folder behind it.
    EXPECT_TRUE(std::filesystem::is_empty(env.path() + "/elsewhere"));

    // The home folder's one is checked the same way.
    std::filesystem::remove_all(shared);
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    // Now both candidates have mode 0755. There is no third place to turn to, so the call fails.
    ASSERT_EQ(chmod(own.c_str(), 0755), 0);
    EXPECT_EQ(plat::userRuntimeDir().error(), plat::kAccessDenied);

    for (auto& v : saved) {
        if (v.set)
            setenv(v.name, v.value.c_str(), 1);
        else
            unsetenv(v.name);
    }
}

TEST(Errors, Mapping)
{
    // Several errors share a code: EACCES and EROFS both give 5, ENAMETOOLONG and EINVAL both give
    // 123. EIO and even 0, no error at all, end as 31, so the result is never a success value.
    const std::pair<int, plat::Code> errnos[] = {
        {ENOENT, 2},         {EACCES, 5},   {EROFS, 5},       {EBUSY, 32}, {EEXIST, 80}, {ENOSPC, 112},
        {ENAMETOOLONG, 123}, {EINVAL, 123}, {ENOTEMPTY, 145}, {EIO, 31},   {0, 31},
    };
    for (auto& [e, c] : errnos)
        EXPECT_EQ(plat::codeFromErrno(e), c) << e;
    // Second step of the mapping, from the code to the number used in messages and handlers. Both
    // 80 and 183 become 58, so the way back is not unique.
    const std::pair<plat::Code, int> vb[] = {
        {2, 53}, {3, 76}, {5, 75}, {32, 70}, {80, 58}, {183, 58}, {112, 61}, {123, 52},
    };
    for (auto& [c, v] : vb)
        EXPECT_EQ(plat::vbErrorFor(c), v) << c;
}

}  // namespace

namespace {

// A folder set: the new one replaces the old as a whole (a folder that was
// missing is made), a set that is abandoned leaves the old untouched, and
// what an interrupted writer left beside the folder is cleared or put back.
TEST_F(Files, FolderSetReplacesTheWholeFolder)
{
    env.write("Set/a.txt", "old a");
    env.write("Set/keep.txt", "kept");
    {
        // The name comes in another case and with a trailing backslash, and still means the folder
        // Set.
        auto set = plat::FolderSetWriter::begin(w("set\\"), true);
        ASSERT_TRUE(set.has_value());
        // File names are appended directly, so staged() has to end in a separator.
        ASSERT_TRUE(plat::writeFileAtomic(set->staged() + "a.txt", "new a").has_value());
        ASSERT_TRUE(plat::writeFileAtomic(set->staged() + "b.txt", "new b").has_value());
        EXPECT_EQ(plat::testing::readAll(n("Set/a.txt")), "old a");  // not yet
    }                                                                // abandoned
    EXPECT_EQ(nativeListing(n("Set")), (std::vector<std::string>{"a.txt", "keep.txt"}));
    EXPECT_FALSE(std::filesystem::exists(n("Set.~new")));

    auto set = plat::FolderSetWriter::begin(w("Set"), true);
    ASSERT_TRUE(set.has_value());
    ASSERT_TRUE(plat::writeFileAtomic(set->staged() + "a.txt", "new a").has_value());
    ASSERT_TRUE(set->commit().has_value());
    EXPECT_EQ(plat::testing::readAll(n("Set/a.txt")), "new a");
    // keep.txt was not written again, yet it survives the exchange of the folders, so the new set
    // must have received it from the old one.
    EXPECT_EQ(plat::testing::readAll(n("Set/keep.txt")), "kept");
    EXPECT_FALSE(std::filesystem::exists(n("Set.~new")));

    // A missing folder is made by the commit, with only what was written.
    auto fresh = plat::FolderSetWriter::begin(w("Fresh"), true);
    ASSERT_TRUE(fresh.has_value());
    // Beginning a set does not create the folder; readers see it only once it is complete.
    EXPECT_FALSE(std::filesystem::exists(n("Fresh")));
    ASSERT_TRUE(plat::writeFileAtomic(fresh->staged() + "x.txt", "x").has_value());
    ASSERT_TRUE(fresh->commit().has_value());
    EXPECT_EQ(nativeListing(n("Fresh")), std::vector<std::string>{"x.txt"});

    // Left by a killed writer: a half-built new set goes; an old set moved
    // aside and never replaced comes back.
    env.write("Set.~new/a.txt", "half");
    // Imitates a writer stopped halfway through a commit: the old set has been moved aside and no
    // new one has taken its place.
    std::filesystem::rename(n("Fresh"), n("Fresh.~old"));
    plat::FolderSetWriter::recover(w("Set"));
    plat::FolderSetWriter::recover(w("Fresh"));
    EXPECT_FALSE(std::filesystem::exists(n("Set.~new")));
    EXPECT_EQ(plat::testing::readAll(n("Set/a.txt")), "new a");
    EXPECT_EQ(nativeListing(n("Fresh")), std::vector<std::string>{"x.txt"});
    EXPECT_FALSE(std::filesystem::exists(n("Fresh.~old")));
}

// The sets of one folder recovered at once, each under its own lock: a set
// moved aside and never replaced comes back, a half-built one goes (and
// with it the lock of a set that was never made), and the set a live
// writer holds is left to it. A reader meanwhile waits for that writer.
TEST_F(Files, FolderSetsOfAFolderRecoveredAroundALiveWriter)
{
    env.write("Day/a/x.txt", "old a");
    // This writer stays open across the recovery below and keeps its hold on Day\a until its
    // commit.
    auto live = plat::FolderSetWriter::begin(w("Day\\a"), true);
    ASSERT_TRUE(live.has_value());
    ASSERT_TRUE(plat::writeFileAtomic(live->staged() + "x.txt", "new a").has_value());
    // Three leftovers without a living writer: b was moved aside and has no current folder, while
    // c has only a half-built set and a lock file.
    env.write("Day/b.~old/x.txt", "b");
    env.write("Day/c.~new/x.txt", "half");
    env.write("Day/c.~lock", "");
    plat::FolderSetWriter::recoverAll(w("Day"));
    // Set a keeps its staging folder because its writer is alive. Set b is back under its name,
    // with a lock file made by the recovery. Of c nothing remains, not even the lock.
    EXPECT_EQ(nativeListing(n("Day")), (std::vector<std::string>{"a", "a.~lock", "a.~new", "b", "b.~lock"}));
    EXPECT_EQ(plat::testing::readAll(n("Day/b/x.txt")), "b");
    {
        // Shortens the wait for the held set, so the two attempts below fail soon. It is confined
        // to this block and does not affect the later open.
        plat::testing::ScopedFolderSetWait brief(50);
        EXPECT_FALSE(plat::FolderSetReader::open(w("Day\\a")).has_value());
        EXPECT_FALSE(plat::FolderSetWriter::begin(w("Day\\a"), true).has_value());
    }
    // The commit also ends the writer's hold: the reader below opens while the object is still in
    // scope.
    ASSERT_TRUE(live->commit().has_value());
    auto reader = plat::FolderSetReader::open(w("Day\\a"));
    ASSERT_TRUE(reader.has_value());
    EXPECT_TRUE(reader->locked());
    EXPECT_EQ(plat::testing::readAll(n("Day/a/x.txt")), "new a");
    // The staging folder is gone after the commit, but the lock files stay beside their sets.
    EXPECT_EQ(nativeListing(n("Day")), (std::vector<std::string>{"a", "a.~lock", "b", "b.~lock"}));
}

// Why a data file cannot be read, as the messages name it.
TEST_F(Files, ReadProblemNamesTheKind)
{
    env.write("plain.txt", "x");
    std::filesystem::create_directories(n("folder"));
    ASSERT_EQ(::mkfifo(n("fifo").c_str(), 0600), 0);
    // A relative target is resolved in the link's own folder, so this link leads back to itself.
    std::filesystem::create_symlink("loop", n("loop"));
    std::filesystem::create_symlink("nowhere", n("dangling"));
    EXPECT_EQ(plat::readProblem(w("PLAIN.TXT")), plat::FileProblem::None);
    EXPECT_EQ(plat::readProblem(w("missing")), plat::FileProblem::Missing);
    // A link to nothing is reported like a name that does not exist, whereas the link that never
    // ends has a kind of its own.
    EXPECT_EQ(plat::readProblem(w("dangling")), plat::FileProblem::Missing);
    EXPECT_EQ(plat::readProblem(w("folder")), plat::FileProblem::NotRegular);
    EXPECT_EQ(plat::readProblem(w("fifo")), plat::FileProblem::NotRegular);
    EXPECT_EQ(plat::readProblem(w("loop")), plat::FileProblem::LinkLoop);
}

}  // namespace
