// The wait window's program settings and the meaning of error.txt.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <filesystem>
#include <thread>

#include "fake_device_tree.h"
#include "kavora/mssage.h"
#include "plat/serial.h"
#include "plat/settings.h"
#include "plat/process.h"
#include "plat/sidelock.h"
#include "transfer/commwait.h"
#include "transfer/progsettings.h"
#include "transfer_fixture.h"

using namespace kavora;
using namespace transfer;

namespace {

class CommWait : public TransferFixture {
protected:
    CommWait()
    {
        write("Mes_Text.ini",
              "[Window Title]\nTitle=Kavora\n[Communication Wait Dialog]\nmes1=\"cannot start: \"\nmes2=m2\nmes3=m3\n"
              "mes4=m4\nmes5=m5\nsub_mes5=s5\nmes6=m6\nmes7=m7\nmes8=m8\nmes9=m9\n");
    }
};

TEST_F(CommWait, ErrorTxtTable)
{
    struct Case {
        const char* content;  // nullptr: no error.txt
        bool ok, failed;
        const char* box;  // nullptr: none
    };
    const Case cases[] = {
        {"151\r\n", true, false, nullptr}, {"113\r\n", false, true, nullptr},   {"23\r\n", false, true, "m8"},
        {"35\r\n", false, true, "m3"},     {"37\r\n", false, true, "m4"},       {"39\r\n", false, true, "m6"},
        {"40\r\n", false, true, "m7"},     {"38\r\n", false, true, "m5\r\ns5"}, {"108\r\n", false, true, "m2"},
        {"abc\r\n", false, true, "m2"},    {"99999\r\n", false, true, "m2"},    {"151,7\r\n", true, false, nullptr},
        {nullptr, false, true, "m9"},
    };
    for (const Case& c : cases) {
        const std::string name = c.content ? c.content : "none";
        plat::deleteFile(P() + "error.txt");
        if (c.content)
            env.write("error.txt", c.content);
        CommResult r = ReadCommResult(P());
        EXPECT_EQ(r.ok, c.ok) << name;
        EXPECT_EQ(r.failed, c.failed) << name;
        if (c.box)
            boxes.answer(ui::vbOK);
        ShowCommResult(r);
        if (c.box) {
            ASSERT_EQ(boxes.boxes().size(), 1u) << name;
            EXPECT_EQ(boxes.boxes()[0].text, c.box);
            EXPECT_EQ(boxes.boxes()[0].caption, "Kavora");
            EXPECT_EQ(boxes.boxes()[0].style, 16);
        } else {
            EXPECT_TRUE(boxes.boxes().empty()) << name;
        }
        boxes.clear();
    }
}

TEST_F(CommWait, AnyOtherResultAddsTheProgramsOwnText)
{
    // Records of 128 bytes: number 2 has a text, number 3 is blank.
    std::string catalogue(3 * 128, '\0');
    catalogue.replace(128, 120, std::string("A data file cannot be read.") + std::string(93, ' '));
    catalogue.replace(256, 120, std::string(120, ' '));
    env.write("msgdat/message.dat", catalogue);
    const std::pair<const char*, const char*> cases[] = {
        {"2\r\n", "m2\r\nA data file cannot be read."},
        {"3\r\n", "m2"},    // no text for the number
        {"4\r\n", "m2"},    // past the catalogue's end
        {"abc\r\n", "m2"},  // no number
        {"23\r\n", "m8"},   // the known failures keep their own message
        {"37\r\n", "m4"},
    };
    for (const auto& [content, box] : cases) {
        env.write("error.txt", content);
        boxes.answer(ui::vbOK);
        ShowCommResult(ReadCommResult(P()));
        ASSERT_EQ(boxes.boxes().size(), 1u) << content;
        EXPECT_EQ(boxes.boxes()[0].text, box) << content;
        boxes.clear();
    }
}

TEST_F(CommWait, ProgramFolderNameAndHandOver)
{
    write("Meltsys.ini", "[MELTRIN]\ndirname=C:\\COMM\nexename=communicator\n");
    env.write("error.txt", "151\r\n");
    CommProgram p = LoadCommProgramSettings();
    EXPECT_EQ(p.folder, "C:\\COMM\\");
    EXPECT_EQ(p.name, "communicator");
    EXPECT_EQ(CommCommandLine(p, 2), "C:\\COMM\\communicator /p " + P() + "TEMP\\COMMAND2.CMD");

    // The folder of the program: a stale result goes, the PLU text size goes over.
    write("Meltsys.ini", "[MELTRIN]\ndirname=" + P() + "Communicator\n");
    env.write("Communicator/error.txt", "151\r\n");
    env.write("Communicator/MELTRIN.INI", "[Serial Port Information]\r\nPort=1\r\n");
    write("KAVORA.INI", "[FILE3 INFO]\nSELECT=1\n");
    p = LoadCommProgramSettings();
    EXPECT_EQ(p.folder, P() + "Communicator\\");
    EXPECT_EQ(p.name, "");
    EXPECT_FALSE(has("Communicator\\error.txt"));
    EXPECT_EQ(read("Communicator\\MELTRIN.INI"), "[Serial Port Information]\r\nPort=1\r\nPLUTextIdx=1\r\n");
    write("KAVORA.INI", "[FILE3 INFO]\n");
    LoadCommProgramSettings();
    EXPECT_EQ(read("Communicator\\MELTRIN.INI"), "[Serial Port Information]\r\nPort=1\r\nPLUTextIdx=0\r\n");

    plat::deleteFile(P() + "Communicator\\MELTRIN.INI");
    LoadCommProgramSettings();
    EXPECT_FALSE(has("Communicator\\MELTRIN.INI"));  // never created

    write("Meltsys.ini", "[MELTRIN]\n");
    EXPECT_EQ(LoadCommProgramSettings().folder, P());
}

TEST_F(CommWait, StartFailureNamesFolderAndProgram)
{
    boxes.answer(ui::vbOK);
    ShowCommStartFailure({"C:\\KAV\\Communicator\\", ""});
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "cannot start: C:\\KAV\\Communicator\\");
    EXPECT_EQ(boxes.boxes()[0].style, 16);
}

TEST_F(CommWait, ProgramPathSettings)
{
    EXPECT_EQ(SplitPath("C:\\COMM\\PROG").folder, "C:\\COMM\\");
    EXPECT_EQ(SplitPath("C:\\COMM\\PROG").name, "PROG");
    EXPECT_EQ(SplitPath("PROG").folder, "");
    EXPECT_EQ(SplitPath("PROG").name, "PROG");

    write("Meltsys.ini", "[MELTRIN]\ndirname=C:\\COMM\nusebps=05\n");
    EXPECT_EQ(LoadProgramPath(), "");  // no exename: the box starts empty
    SaveProgramPath("C:\\COMM\\PROG");
    EXPECT_EQ(read("Meltsys.ini"), "[MELTRIN]\r\ndirname=C:\\COMM\\\r\nusebps=05\r\nexename=PROG\r\n");
    EXPECT_EQ(LoadProgramPath(), "C:\\COMM\\PROG");
    SaveProgramPath("PROG");
    EXPECT_EQ(read("Meltsys.ini"), "[MELTRIN]\r\ndirname=\r\nusebps=05\r\nexename=PROG\r\n");
    EXPECT_EQ(LoadProgramPath(), "PROG");
    // A folder the file cannot hold keeps the new name out as well.
    SaveProgramPath("C:\\A\nB\\OTHER");
    EXPECT_EQ(read("Meltsys.ini"), "[MELTRIN]\r\ndirname=\r\nusebps=05\r\nexename=PROG\r\n");
}

}  // namespace

namespace {

// error.txt written by each "run" of the double, one script line per run.
struct FakeRun : CommWaitLogic::Process {
    plat::testing::ScopedEnv* env = nullptr;
    std::string folder;  // relative to the scratch folder
    std::deque<std::string> script;
    std::vector<std::string> lines;
    int ticksRunning = 0, left = 0;
    bool starts = true;
    bool start(const std::string& line) override
    {
        lines.push_back(line);
        if (!starts)
            return false;
        const std::string r = script.empty() ? "none" : script.front();
        if (!script.empty())
            script.pop_front();
        if (r != "none")
            env->write(folder + "error.txt", r);
        left = ticksRunning;
        return true;
    }
    bool running() override { return left-- > 0; }
};

class CommWaitRun : public CommWait {
protected:
    CommWaitRun()
    {
        write("Meltsys.ini", "[MELTRIN]\ndirname=" + P() + "Communicator\nexename=communicator\n");
        run.env = &env;
        run.folder = "Communicator/";
    }
    // Ticks until the window unloads itself (bounded against a hang).
    int runWindow(int count)
    {
        CommWaitLogic logic(ok, failed, count, run);
        logic.load();
        int ticks = 0;
        while (logic.tick() && ticks < 1000)
            ++ticks;
        return logic.started();
    }
    FakeRun run;
    bool ok = false, failed = false;
};

TEST_F(CommWaitRun, OneRunPerCommandFileWhileTheyGoThrough)
{
    run.script = {"151\r\n", "151\r\n"};
    run.ticksRunning = 3;
    EXPECT_EQ(runWindow(2), 2);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(failed);
    EXPECT_EQ(run.lines[1], P() + "Communicator\\communicator /p " + P() + "TEMP\\COMMAND2.CMD");

    run.lines.clear();
    run.script = {"38\r\n", "151\r\n"};
    boxes.answer(ui::vbOK);
    EXPECT_EQ(runWindow(2), 1);  // a failed run ends the sequence
    EXPECT_FALSE(ok);
    EXPECT_TRUE(failed);
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(CommWaitRun, AStaleResultIsNeverTakenForANewOne)
{
    env.write("Communicator/error.txt", "151\r\n");
    run.script = {"151\r\n", "none"};
    boxes.answer(ui::vbOK);
    EXPECT_EQ(runWindow(2), 2);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(failed);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "m9");  // no result came back
}

TEST_F(CommWaitRun, NoProgramNameStartsNothing)
{
    write("Meltsys.ini", "[MELTRIN]\ndirname=" + P() + "Communicator\n");
    boxes.answer(ui::vbOK);
    ok = true;
    EXPECT_EQ(runWindow(1), 1);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_TRUE(failed);
    EXPECT_TRUE(ok);  // left as it was: the drivers clear it before
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "cannot start: " + P() + "Communicator\\");
}

int refuse(const char*, int)
{
    errno = EACCES;
    return -1;
}

// Result 71: the box names the port, its device, the cause and where it is set.
TEST_F(CommWaitRun, APortThatWouldNotOpenSaysWhichDeviceAndWhy)
{
    kvtest::FakeDeviceTree tree(env.path() + "/tree");
    std::string catalogue(71 * 128, '\0');
    const std::string said = "The serial port cannot be opened.";
    catalogue.replace(70 * 128, 120, said + std::string(120 - said.size(), ' '));
    env.write("Communicator/msgdat/message.dat", catalogue);
    env.write("TEMP/COMMAND1.CMD", "1,1,1,1," + P() + "TEMP\\MELTRIN.LOG\r\n");
    const std::string where = "\r\nSettings: " + plat::settings().filePath + ", [Serial] COM1";
    const std::string usb0 = tree.dev("ttyUSB0");

    struct Case {
        const char* name;
        std::string device;  // [Serial] COM1
        bool refused, held;
        std::string cause;
    };
    const Case cases[] = {
        {"missing", tree.dev("ttyUSB7"), false, false, "COM1 = " + tree.dev("ttyUSB7") + ": no such device"},
        {"not allowed", usb0, true, false,
         "COM1 = " + usb0 +
             ": permission denied. Add your user to the dialout group (sudo usermod -aG dialout $USER, then log in "
             "again)."},
        {"held", usb0, false, true, "COM1 = " + usb0 + ": in use by another program"},
        {"found", "", true, false, "COM1 = " + tree.byId("usb-A") + " (ttyUSB1): permission denied."},
    };
    for (const Case& c : cases) {
        env.setSetting("Serial", "COM1", c.device);
        // Root opens a mode-000 file: "not allowed" comes from the opener seam.
        plat::setDeviceOpenerForTests(c.refused ? refuse : nullptr);
        plat::Result<plat::SerialPort> held = plat::fail(plat::kFileNotFound);
        if (c.held)
            held = plat::SerialPort::open(1);
        run.script = {"71\r\n"};
        boxes.answer(ui::vbOK);
        runWindow(1);
        plat::setDeviceOpenerForTests(nullptr);
        EXPECT_TRUE(failed) << c.name;
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.name;
        const std::string text = boxes.boxes()[0].text;
        EXPECT_EQ(text.rfind("m2\r\n" + said + "\r\n" + c.cause, 0), 0u) << text;
        EXPECT_EQ(text.substr(text.size() - where.size()), where) << c.name;
        boxes.clear();
    }

    // A command file on COM2 asks about COM2.
    env.write("TEMP/COMMAND1.CMD", "1,2,1,1," + P() + "TEMP\\MELTRIN.LOG\r\n");
    env.setSetting("Serial", "COM1", "");
    kvtest::FakeDeviceTree empty(env.path() + "/empty", false);
    run.script = {"71\r\n"};
    boxes.answer(ui::vbOK);
    runWindow(1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "m2\r\n" + said + "\r\nCOM2: no device set and none found\r\nSettings: " +
                                         plat::settings().filePath + ", [Serial] COM2");
}

}  // namespace

namespace {

// The communication program as the wait window starts it: a real process.
struct RealRun : CommWaitLogic::Process {
    std::vector<std::string> lines;
    plat::Process process;
    bool start(const std::string& line) override
    {
        lines.push_back(line);
        auto r = plat::startProcess(line, plat::Show::Hide);
        process = std::move(r.process);
        return process.pid() != 0;
    }
    bool running() override { return process.exitCode() == plat::kStillActive; }
};

// Ticks as the window's timer does until the window would unload (bounded
// against a hang).
void tickToTheEnd(CommWaitLogic& logic)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (logic.tick() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Two starters of one communication program (kavora twice, or kavora and the
// logo sender): the second, started while the first one's run holds the
// result file, starts nothing, deletes nothing and says what the refused
// copy would have said (115); the first reads its own 151.
TEST_F(CommWaitRun, ASecondStarterWaitsForNoResultOfTheFirst)
{
    std::string catalogue(115 * 128, '\0');
    const std::string running = "The communication program is already running.";
    catalogue.replace(114 * 128, 120, running + std::string(120 - running.size(), ' '));
    env.write("Communicator/msgdat/message.dat", catalogue);
    // The stand-in writes its result at once and then holds its run for 2 s.
    env.write("Communicator/communicator",
              "#!/bin/sh\nprintf '151\\r\\n' > \"$(dirname \"$0\")/error.txt\"\nsleep 2\n");
    std::filesystem::permissions(env.path() + "/Communicator/communicator", std::filesystem::perms::owner_all);

    RealRun first, second;
    bool okA = false, failedA = false, okB = true, failedB = false;
    CommWaitLogic a(okA, failedA, 1, first);
    a.load();
    ASSERT_TRUE(a.tick());  // started
    ASSERT_EQ(first.lines.size(), 1u);

    CommWaitLogic b(okB, failedB, 1, second);
    b.load();
    boxes.answer(ui::vbOK);
    EXPECT_FALSE(b.tick());
    EXPECT_TRUE(second.lines.empty());  // no second copy
    EXPECT_FALSE(okB);
    EXPECT_TRUE(failedB);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "m2\r\n" + running);
    EXPECT_EQ(boxes.boxes()[0].style, 16);
    boxes.clear();

    tickToTheEnd(a);
    EXPECT_TRUE(okA);
    EXPECT_FALSE(failedA);
    EXPECT_TRUE(boxes.boxes().empty());

    // Once the first has read its result, the next starter runs as before.
    RealRun third;
    bool okC = false, failedC = false;
    CommWaitLogic c(okC, failedC, 1, third);
    c.load();
    EXPECT_FALSE(has("Communicator\\error.txt"));  // the stale result is gone
    tickToTheEnd(c);
    EXPECT_EQ(third.lines.size(), 1u);
    EXPECT_TRUE(okC);
}

}  // namespace
