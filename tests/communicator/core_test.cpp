// The communication program's logic without a screen: command tail, message
// reporting, start-up sequence, status run and the command-file writers.
#include <sys/stat.h>

#include <optional>

#include "core_fixture.h"
#include "fake_device_tree.h"
#include "plat/settings.h"

using namespace commtest;

// ---- command tail ----

TEST(Tail, SwitchesAreTokensAtEitherEnd)
{
    // Switches count when they stand as tokens of their own, and what is left, trimmed, is the
    // path. For "/p C:\W\A.CMD /f" both flags are set and the path is C:\W\A.CMD. In "x/p
    // C:\A.CMD" the /p is glued to another character, so the whole tail stays a path and no flag
    // is set. The blank inside "My Files" must survive the trimming.
    struct Case {
        const char* tail;
        bool errorFile, textConv;
        const char* path;
    } cases[] = {
        {"C:\\W\\A.CMD", false, false, "C:\\W\\A.CMD"},
        {"/p C:\\W\\A.CMD", true, true, "C:\\W\\A.CMD"},
        {"/P C:\\W\\A.CMD", true, true, "C:\\W\\A.CMD"},
        {"/f C:\\W\\A.CMD", true, false, "C:\\W\\A.CMD"},
        {"/F C:\\W\\A.CMD", true, false, "C:\\W\\A.CMD"},
        {"/p C:\\W\\A.CMD /f", true, true, "C:\\W\\A.CMD"},
        {"/f /p C:\\W\\A.CMD", true, true, "C:\\W\\A.CMD"},
        {"/p", true, true, ""},
        {"/p   ", true, true, ""},
        {"/p C:/W/fdata/pcmd.cmd", true, true, "C:/W/fdata/pcmd.cmd"},
        {"x/p C:\\A.CMD", false, false, "x/p C:\\A.CMD"},
        {"  C:\\My Files\\A.CMD  ", false, false, "C:\\My Files\\A.CMD"},
    };
    for (const auto& c : cases) {
        auto r = comm::parseTail(c.tail);
        EXPECT_EQ(r.errorFile, c.errorFile) << c.tail;
        EXPECT_EQ(r.textConv, c.textConv) << c.tail;
        EXPECT_EQ(r.path, c.path) << c.tail;
    }
}

TEST(Tail, EnginePathIsWindowsForm)
{
    EXPECT_EQ(comm::toEnginePath("C:/W/fdata/pcmd.cmd"), "C:\\W\\fdata\\pcmd.cmd");
    // A path already in Windows form passes through unchanged, so converting twice does no harm.
    EXPECT_EQ(comm::toEnginePath("C:\\W\\F1.CMD"), "C:\\W\\F1.CMD");
}

// ---- ShowMessage ----

TEST_F(ProgramFixture, ResultFileModeWritesTheNumberAndReplacesIt)
{
    // Mode 0 is the unattended mode: the number goes to error.txt, no box opens, and the caller
    // gets 3. Mode -1, used further down, asks with message boxes instead.
    st.g_ErrorFileMode = 0;
    ui::ScriptedMessageBoxes boxes;
    EXPECT_EQ(prog->messenger.ShowMessage(105, 0, 0, "t"), 3);
    EXPECT_EQ(prog->messenger.ShowMessage(151, 0, 0, "t"), 3);
    // 105 was written just before, so finding 151 alone shows that the file is replaced and not
    // appended to.
    EXPECT_EQ(read("error.txt"), "151\r\n");
    EXPECT_EQ(prog->messenger.ShowMessage(-5, 0, 0, "t"), 3);
    EXPECT_EQ(read("error.txt"), "-5\r\n");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ProgramFixture, InteractiveBoxesFollowTheRecord)
{
    st.g_ErrorFileMode = -1;
    // With style 0 the box style comes from the catalogue record: 151 is shown with style 64. The
    // extra text is appended to the record's text, so 8 with " (x)" reads "Cannot read. (x)". A
    // missing entry still shows a box but returns -2 in place of the button.
    struct Case {
        int number, style;
        const char* extra;
        int result;
        const char* text;
        int boxStyle;
        const char* caption;
    } cases[] = {
        {151, 0, "", 1, "The transfer ended normally.", 64, "Cap"},
        {101, 0, "", -2, "This Message No Entry\rMsgCode:0101", 16, "communicator"},
        {60, 0, "", 1, "ABC", 16, "Cap"},  // cut at the NUL
        {1, 0, "", 1, "", 0, "Cap"},       // zero record: empty box
        {104, 35, "", 6, "Save?", 35, "Cap"},
        {0, 0, "Disk full", 1, "Disk full", 0, "Cap"},  // run-time error text alone
        {8, 0, " (x)", 1, "Cannot read. (x)", 16, "Cap"},
    };
    for (const auto& c : cases) {
        ui::ScriptedMessageBoxes boxes;
        // A positive result is the button the user picked, so it is scripted as the answer. The -2
        // is made by ShowMessage itself; the box then still needs a plausible button, here 1.
        boxes.answer(c.result > 0 ? c.result : 1);
        EXPECT_EQ(prog->messenger.ShowMessage(c.number, c.style, 0, "Cap", c.extra), c.result) << c.number;
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.number;
        EXPECT_EQ(boxes.boxes()[0].text, c.text) << c.number;
        EXPECT_EQ(boxes.boxes()[0].style, c.boxStyle) << c.number;
        EXPECT_EQ(boxes.boxes()[0].caption, c.caption) << c.number;
    }
    EXPECT_FALSE(exists("error.txt"));
}

TEST_F(ProgramFixture, PortThatWouldNotOpenSaysWhichDeviceAndWhy)
{
    // The tree starts without a ttyUSB7, which is what makes the reason read "no such device".
    kvtest::FakeDeviceTree tree(env.path() + "/tree");
    env.write("P/msgdat/message.dat", catalogue({{71, record("The serial port cannot be opened.", 16)}}));
    // The second field of the header picks the port: 2 leads to the COM2 entry under Serial.
    env.write("W/RUN.CMD", "1,2,1,1,C:\\W\\MELTRIN.LOG\r\n");
    st.g_CmdFilePath = plat::toWindows(env.path() + "/W/RUN.CMD");
    env.setSetting("Serial", "COM2", tree.dev("ttyUSB7"));
    st.g_ErrorFileMode = -1;
    ui::ScriptedMessageBoxes boxes;
    boxes.answer(1);
    prog->messenger.ShowMessage(71, 0, 0, "Cap");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // Three parts joined by CR: the record's text, the port with its configured device and the
    // reason, and the settings file with the section and key to correct.
    EXPECT_EQ(boxes.boxes()[0].text, "The serial port cannot be opened.\rCOM2 = " + tree.dev("ttyUSB7") +
                                         ": no such device\rSettings: " + plat::settings().filePath +
                                         ", [Serial] COM2");
}

TEST_F(ProgramFixture, RecordBeyondTheEndShowsOnlyTheExtra)
{
    env.write("P/msgdat/message.dat", catalogue({{1, record("One", 0)}}, 2));
    st.g_ErrorFileMode = -1;
    ui::ScriptedMessageBoxes boxes;
    boxes.answer(1);
    // No record is found for 151 in this short catalogue, so the box carries the extra text alone
    // and no "No Entry" notice.
    prog->messenger.ShowMessage(151, 0, 0, "Cap", "tail");
    EXPECT_EQ(boxes.boxes().at(0).text, "tail");
}

TEST_F(ProgramFixture, MissingOrEmptyCatalogueShowsTheFixedBoxInEveryMode)
{
    // The first round deletes the catalogue, the second puts an empty one in its place. Both must
    // end in the same fixed box.
    for (bool empty : {false, true}) {
        if (empty)
            env.write("P/msgdat/message.dat", "");
        else
            ASSERT_TRUE(plat::deleteFile(plat::toWindows(P("msgdat/message.dat"))));
        // Mode 0 would normally write error.txt and open nothing. Without a catalogue the box
        // appears even so, the result is -1, and no number reaches the file.
        st.g_ErrorFileMode = 0;
        ui::ScriptedMessageBoxes boxes;
        boxes.answer(1);
        EXPECT_EQ(prog->messenger.ShowMessage(151, 0, 0, "t"), -1);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text,
                  "MSGFILE NOT FOUND\rPath:" + st.programFolder + "\\msgdat\\\rFile:message.dat");
        EXPECT_EQ(boxes.boxes()[0].style, 16);
        EXPECT_FALSE(exists("error.txt"));
    }
}

TEST_F(ProgramFixture, UnwritableErrorFileGivesMinusThree)
{
    // A directory under the file's name makes the write fail whatever rights the test runs with,
    // which removing write permission would not do for root.
    ASSERT_EQ(::mkdir(P("error.txt").c_str(), 0700), 0);
    st.g_ErrorFileMode = 0;
    EXPECT_EQ(prog->messenger.ShowMessage(151, 0, 0, "t"), -3);
}

// ---- start-up ----

TEST_F(ProgramFixture, LoadSequences)
{
    // init and load are what the link's calls return, and codes are the return codes polled
    // afterwards. In "loaded" the two -1 mean not ready yet and 0 ends the wait, giving Done=5 and
    // no error.txt. In "tables missing" the 60 is passed on as the error number. A script of
    // nothing but -1 runs out of patience and gives 109.
    struct Case {
        const char* name;
        std::int32_t init, load;
        std::deque<std::int32_t> codes;
        const char* done;
        const char* errorTxt;  // nullptr: none
        comm::Program::LoadResult result;
    } cases[] = {
        {"loaded", 0, 0, {-1, -1, 0}, "5", nullptr, comm::Program::LoadResult::Loaded},
        {"init fails", -21, 0, {0}, "11", "108\r\n", comm::Program::LoadResult::Unload},
        {"no engine", 0, 108, {0}, "4", "108\r\n", comm::Program::LoadResult::Unload},
        {"tables missing", 0, 0, {-1, 60}, "4", "60\r\n", comm::Program::LoadResult::Unload},
        {"never loads", 0, 0, {-1}, "4", "109\r\n", comm::Program::LoadResult::Unload},
        {"engine gone", 0, 0, {-1, 108}, "4", "108\r\n", comm::Program::LoadResult::Unload},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)plat::deleteFile(plat::toWindows(P("error.txt")));
        // A fresh link per case keeps the calls and codes of the previous case out of this one.
        link = FakeLink();
        link.initResult = c.init;
        link.loadResult = c.load;
        link.codes = c.codes;
        sleeper.sleeps.clear();
        // Starting from 1 makes the reset to 0 during loading visible.
        setIni("Meltrin Etc", "TextConv", "1");
        auto r = prog->load(view, true);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(ini("Meltrin Etc", "Done"), c.done);
        EXPECT_EQ(read("error.txt"), c.errorTxt ? c.errorTxt : "<missing>");
        // The reset is checked just for the cases that get past the link's initialisation; with
        // init -21 no claim is made about the value.
        if (c.init == 0) {
            EXPECT_EQ(ini("Meltrin Etc", "TextConv"), "0");
        }
        // The waits are added up by the test's sleeper, so the limit of 15000 ms is checked
        // without spending that time. "never loads" is the case that comes nearest to needing it.
        EXPECT_LE(sleeper.total(), 15000);
    }
    EXPECT_EQ(view.caption, "MELTRIN - Untitled");
}

TEST_F(ProgramFixture, MissingIniEndsWithoutTheLink)
{
    // Loading has to stop before the link is touched when the settings file is gone, hence the
    // empty call list below.
    ASSERT_TRUE(plat::deleteFile(st.g_IniPath));
    EXPECT_EQ(prog->load(view, true), comm::Program::LoadResult::End);
    EXPECT_EQ(read("error.txt"), "101\r\n");
    // Recording Done=0 creates the file anew, so it holds that one section and key and nothing
    // else.
    EXPECT_EQ(read("MELTRIN.INI"), "[Meltrin Etc]\r\nDone=0\r\n");
    EXPECT_TRUE(link.calls.empty());
}

TEST_F(ProgramFixture, MenusFromTheSettings)
{
    // The number after the last comma is the enable flag and is not part of the title: ",0" gives
    // dialEnabled false, ",1" gives true. Sections count from 1 and the vector from 0, so Menu3 is
    // menus[2].
    setIni("Menu3 Caption", "Title", "Dial(&D),0");
    comm::MainScreenTexts t;
    ASSERT_TRUE(prog->LoadMainScreenTexts(t));
    EXPECT_EQ(t.menus[2].title, "Dial(&D)");
    EXPECT_FALSE(t.dialEnabled);
    EXPECT_EQ(t.menus[0].members.at(8), "&ER Off");
    EXPECT_EQ(t.menus[3].members.at(0), "&About MELTRIN...");
    setIni("Menu3 Caption", "Title", "Dial(&D),1");
    // An empty debug value is no error, unlike a missing menu member: loading succeeds and the
    // level becomes 0.
    setIni("Meltrin Etc", "DebugFlg", "");
    ASSERT_TRUE(prog->LoadMainScreenTexts(t));
    EXPECT_TRUE(t.dialEnabled);
    EXPECT_EQ(prog->DebugLevel, 0);
    // The default member count of the Help menu needs six members.
    setIni("Menu4 Caption", "MemberCnt", nullptr);
    st.g_ErrorFileMode = 0;
    EXPECT_FALSE(prog->LoadMainScreenTexts(t));
    EXPECT_EQ(read("error.txt"), "101\r\n");
}

TEST_F(ProgramFixture, FirstActivationRunsTheFileOrReports8)
{
    env.write("W/F1.CMD", "000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/FF-00/\r\n");
    std::string f1 = plat::toWindows(env.path() + "/W/F1.CMD");
    // /p turns TextConv on and /f leaves it at 0, and this is stored even if no file can be run
    // afterwards. A missing path, a file that does not exist and a path ending in a control
    // character all give message 8 without a status run.
    struct Case {
        std::string tail;
        int runs;
        const char* errorTxt;
        const char* textConv;
    } cases[] = {
        {"/p " + f1, 1, "<missing>", "1"},
        {"/f " + f1, 1, "<missing>", "0"},
        {"/p", 0, "8\r\n", "1"},
        {"/p " + plat::toWindows(env.path() + "/W/NOFILE.CMD"), 0, "8\r\n", "1"},
        {"/p " + f1 + "\x01", 0, "8\r\n", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        (void)plat::deleteFile(plat::toWindows(P("error.txt")));
        // Put back before each case, since the /p case stores 1 and would otherwise decide what
        // the /f case finds.
        setIni("Meltrin Etc", "TextConv", "0");
        view.statusRuns = 0;
        EXPECT_EQ(prog->firstActivation(view, c.tail), comm::Program::After::Unload);
        EXPECT_EQ(view.statusRuns, c.runs);
        EXPECT_EQ(read("error.txt"), c.errorTxt);
        EXPECT_EQ(ini("Meltrin Etc", "TextConv"), c.textConv);
    }
    // The three failing tails came after the good ones, so this also shows that a refused path
    // does not replace the last accepted one.
    EXPECT_EQ(st.g_CmdFilePath, f1);
    EXPECT_EQ(view.caption, "MELTRIN - F1.CMD");
    // A blank tail means the program was started by hand: it stays open as an editor, and the mode
    // goes back to -1 so that messages appear as boxes.
    EXPECT_EQ(prog->firstActivation(view, " "), comm::Program::After::Editor);
    EXPECT_EQ(st.g_ErrorFileMode, -1);
}

// ---- status run ----

struct StsHarness {
    // Collects the run's requests to close its window; a second "close" in here would mean the run
    // ended twice.
    std::vector<std::string> events;
    // Follows the run's requests to start and stop the polling timer. No real timer exists, so the
    // tests call tick() themselves.
    bool timer = false;
    comm::CommStsRun::Hooks hooks()
    {
        // The first hook switches the timer, the second closes the window, and the remaining three
        // stay unset. The lambdas hold a pointer to this harness, so it must outlive the run; the
        // tests declare it first for that reason.
        return {[this](bool on) { timer = on; }, [this] { events.push_back("close"); }, {}, {}, {}};
    }
};

TEST_F(ProgramFixture, StatusRunReportsOnce)
{
    env.write("W/F1.CMD", "000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/FF-00/\r\n");
    st.g_CmdFilePath = plat::toWindows(env.path() + "/W/F1.CMD");
    st.g_ErrorFileMode = 0;
    // The first code is read during activation, before the command file is handed over; the rest
    // answer the ticks. For {0, -1, -1, 0} the run finds the engine idle, sees it busy twice, then
    // reads 0 and reports 151. Codes up to 100 and negative ones are reported as they are, while
    // 101 becomes 108. cmd is the result of the hand-over itself, so 108 and 2 are reported
    // without any code from the engine.
    struct Case {
        const char* name;
        std::deque<std::int32_t> codes;
        std::int32_t cmd;
        int modem;
        const char* errorTxt;
        std::vector<std::string> calls;
    } cases[] = {
        {"normal", {0, -1, -1, 0}, 0, 0, "151\r\n", {"SetHwndShm(0)", "SetCmdfnmShm"}},
        {"error", {0, 38}, 0, 0, "38\r\n", {"SetHwndShm(0)", "SetCmdfnmShm"}},
        {"100", {0, 100}, 0, 0, "100\r\n", {"SetHwndShm(0)", "SetCmdfnmShm"}},
        {"above 100", {0, 101}, 0, 0, "108\r\n", {"SetHwndShm(0)", "SetCmdfnmShm"}},
        {"negative", {0, -5}, 0, 0, "-5\r\n", {"SetHwndShm(0)", "SetCmdfnmShm"}},
        {"no engine", {0}, 108, 0, "108\r\n", {"SetHwndShm(0)", "SetCmdfnmShm"}},
        {"path too long", {0}, 2, 0, "2\r\n", {"SetHwndShm(0)", "SetCmdfnmShm"}},
        {"modem", {0, 0}, 0, 1, "151\r\n", {"SetHwndShm(0)", "SetCmdfnmShm", "CloseComm"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link = FakeLink();
        link.codes = c.codes;
        link.cmdResult = c.cmd;
        st.g_ModemMode = std::int16_t(c.modem);
        StsHarness h;
        comm::CommStsRun run(st, prog->ini, link, sleeper, h.hooks());
        ASSERT_TRUE(run.load());
        run.activate(7);
        // Ten ticks at most, so a run that never reports fails the checks below instead of hanging
        // the test.
        for (int i = 0; i < 10 && !run.reported(); ++i)
            run.tick();
        run.tick();  // a late tick reports nothing more
        // Cancelling after the report must do nothing: a SetCtrlBreak in the calls or a second
        // close would fail the checks that follow.
        run.cancel();
        EXPECT_EQ(read("error.txt"), c.errorTxt);
        // The return-code polls are left out because their number varies with the case. CloseComm
        // is expected in modem mode alone.
        EXPECT_EQ(link.callsButPolls(), c.calls);
        EXPECT_EQ(h.events, std::vector<std::string>{"close"});
        EXPECT_FALSE(h.timer);
        EXPECT_EQ(link.useModem, c.modem);
    }
}

TEST_F(ProgramFixture, CancelWhileBusyBreaksAndReports113)
{
    env.write("W/S.CMD", "000000,1,1,1,C:\\W\\M.LOG\r\n/99-00/;C:\\W\\status\r\n");
    st.g_CmdFilePath = plat::toWindows(env.path() + "/W/S.CMD");
    st.g_ErrorFileMode = 0;
    // 0 lets the activation hand the file over, and -1 then keeps the engine busy, so the cancel
    // meets an exchange in progress.
    link.codes = {0, -1};
    StsHarness h;
    comm::CommStsRun run(st, prog->ini, link, sleeper, h.hooks());
    ASSERT_TRUE(run.load());
    EXPECT_TRUE(run.hiddenRun());  // first field 0
    run.activate(7);
    run.tick();
    // Cancelling a busy run sends the engine a break through the link and makes the result 113.
    // The tick after it must not add a second report or close.
    run.cancel();
    run.tick();
    EXPECT_EQ(read("error.txt"), "113\r\n");
    EXPECT_EQ(link.callsButPolls(), (std::vector<std::string>{"SetHwndShm(0)", "SetCmdfnmShm", "SetCtrlBreak"}));
    EXPECT_EQ(h.events.size(), 1u);
}

// An engine that ended without a result may have been placing a group of
// received files: its intent in the program folder is rolled forward then,
// and only then.
TEST_F(ProgramFixture, EngineWithoutResultRollsTheReceivedGroupForward)
{
    env.write("W/F1.CMD", "000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/FF-00/\r\n");
    st.g_CmdFilePath = plat::toWindows(env.path() + "/W/F1.CMD");
    st.g_ErrorFileMode = 0;
    // 38 is a result the engine gave itself, so the group must stay untouched. 101 lies above 100
    // and stands for an engine that ended without a result.
    for (std::int32_t code : {38, 101}) {
        SCOPED_TRACE(code);
        // Both targets and their waiting replacements are written afresh in each round, so the
        // outcome does not depend on what the other round did.
        const std::string dat = env.write("W/dept.DAT", "old"), fds = env.write("W/dept.FDS", "old");
        env.write("W/dept.DAT.~grp", "new");
        env.write("W/dept.FDS.~grp", "new");
        // The intent names the action on its first line and then the native target paths. The new
        // content lies beside each target under the same name with .~grp added.
        env.write("P/MeltrnRs.grp", "place\n" + dat + "\n" + fds + "\n");
        link = FakeLink();
        link.codes = {0, code};
        StsHarness h;
        comm::CommStsRun run(st, prog->ini, link, sleeper, h.hooks());
        ASSERT_TRUE(run.load());
        run.activate(7);
        for (int i = 0; i < 10 && !run.reported(); ++i)
            run.tick();
        const bool rolled = code == 101;  // reported as 108
        EXPECT_EQ(plat::testing::readAll(dat), rolled ? "new" : "old");
        EXPECT_EQ(plat::testing::readAll(fds), rolled ? "new" : "old");
        // Once the group is in place the intent is gone, so it cannot be applied a second time.
        // After code 38 it is still there.
        EXPECT_EQ(exists("MeltrnRs.grp"), !rolled);
    }
}

TEST_F(ProgramFixture, StatusWaitsForAPreviousRunToEnd)
{
    env.write("W/F1.CMD", "000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/FF-00/\r\n");
    st.g_CmdFilePath = plat::toWindows(env.path() + "/W/F1.CMD");
    st.g_ErrorFileMode = 0;
    // The two -1 and the 36 belong to the earlier run; the final 0 is the result of the new one.
    link.codes = {-1, -1, 36, 0};
    StsHarness h;
    comm::CommStsRun run(st, prog->ini, link, sleeper, h.hooks());
    ASSERT_TRUE(run.load());
    run.activate(7);
    // The cancelled run's 36 was read before the file was handed over.
    ASSERT_GE(link.calls.size(), 4u);
    // Calls 0 to 2 are the polls that returned -1, -1 and 36. The hand-over comes later, at index
    // 4, so the new file cannot disturb the run that was still ending.
    EXPECT_EQ(link.calls[2], "GetReturnCode=36");
    EXPECT_EQ(link.calls[4], "SetCmdfnmShm");
    // This tick reads 0 and gives 151, which shows that the old 36 was not taken for the new run's
    // result.
    run.tick();
    EXPECT_EQ(read("error.txt"), "151\r\n");
}

TEST_F(ProgramFixture, StatusLoadFailuresCloseWithoutARun)
{
    st.g_ErrorFileMode = 0;
    struct Case {
        const char* name;
        // optional keeps "no command file" apart from "an empty one", which end in different
        // numbers. std::string is needed because the binary case has a NUL among its four bytes
        // and is built with an explicit length.
        std::optional<std::string> file;  // nullopt = no command file
        const char* errorTxt;
    } cases[] = {
        {"no path", std::nullopt, "0\r\n"},
        // a command file not in its form: message 1, never 0 or nothing
        {"empty file", "", "1\r\n"},
        {"blank lines", "  \r\n\r\n", "1\r\n"},
        {"empty first field", ",1,1,1,M.LOG\r\n", "1\r\n"},
        {"not a number", "ABC,1,1,1,M.LOG\r\n", "1\r\n"},
        {"binary", std::string("\x01\xff\0\x80", 4), "1\r\n"},
        {"too long", "000001,1,1,1,M.LOG\r\n" + std::string(40000, 'x'), "105\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)plat::deleteFile(plat::toWindows(P("error.txt")));
        link = FakeLink();
        // An empty path stands for no command file and yields number 0.
        st.g_CmdFilePath = c.file ? plat::toWindows(env.write("W/X.CMD", *c.file)) : "";
        StsHarness h;
        comm::CommStsRun run(st, prog->ini, link, sleeper, h.hooks());
        bool ok = run.load();
        EXPECT_EQ(read("error.txt"), c.errorTxt);
        // A file that is too long is reported but still loads, so the checks for a refused run
        // below do not apply to it.
        if (std::string(c.name) == "too long") {
            EXPECT_TRUE(ok);  // 105, then the run goes on
            continue;
        }
        EXPECT_FALSE(ok);
        // Activating after a failed load must just close the window: no link call is made, so the
        // engine never sees the bad file.
        run.activate(7);
        EXPECT_TRUE(link.calls.empty());
        EXPECT_EQ(h.events, std::vector<std::string>{"close"});
    }
}

TEST_F(ProgramFixture, StatusTextsFromTheSettings)
{
    env.write("W/F1.CMD", "000001,1,1,1,M.LOG\r\n");
    st.g_CmdFilePath = plat::toWindows(env.path() + "/W/F1.CMD");
    // The numbered keys count from 1 and StatusTexts from 0, so the empty CommMsg04 is
    // StatusTexts[3] and falls back to its built-in text. CommMsg01 is the text shown at the
    // start.
    setIni("Communication Status Information", "CommMsgCnt", "12");
    setIni("Communication Status Information", "CommMsg01", "Busy");
    setIni("Communication Status Information", "CommMsg04", "");
    StsHarness h;
    comm::CommStsRun run(st, prog->ini, link, sleeper, h.hooks());
    ASSERT_TRUE(run.load());
    EXPECT_EQ(run.status, "Busy");
    EXPECT_EQ(run.StatusTexts[3], "Normal End Communication");
    // The terminal number is the header's first field with its zeros kept. Being other than zero,
    // it also makes the run a visible one.
    EXPECT_EQ(run.termLabel, "Terminal No. =000001");
    EXPECT_FALSE(run.hiddenRun());
}

// ---- command-file writers ----

TEST_F(ProgramFixture, EROffFileAndHeaderRules)
{
    // The temporary command file is moved to a directory of its own, so its path and permissions
    // can be checked apart from the program folder.
    env.setSetting("Communicator", "CommandTempFile", plat::toWindows(env.path() + "/priv/cmd.tmp"));
    ASSERT_EQ(::mkdir((env.path() + "/priv").c_str(), 0700), 0);
    st.g_ErrorFileMode = 0;
    // The port index counts from 0 and is written plus one, so 1 becomes 2. Data rate and duplex
    // go into the header unchanged: 2 and 0 give "000000,2,2,0".
    setIni("Serial Port Information", "ComPortIdx", "1");
    setIni("Serial Port Information", "DataRateIdx", "2");
    setIni("Serial Port Information", "DuplexTypeIdx", "0");
    // With the key removed the default /FF-00/ is written. A key that is present but empty is an
    // error instead, as the header failure cases show.
    setIni("CmdFile Data Information", "ER-OFF(PC)", nullptr);
    setIni("Wizard comm Information", "LogFilePath", "C:\\LOG\\M.LOG");
    ASSERT_TRUE(comm::MakeEROffCmdFile(prog->ini, st, "t"));
    EXPECT_EQ(*plat::readFile(comm::CmdTmpPath()), "000000,2,2,0,C:\\LOG\\M.LOG\r\n/FF-00/\r\n");
    struct stat sb {};
    ASSERT_EQ(::stat((env.path() + "/priv/cmd.tmp").c_str(), &sb), 0);
    // Read and write for the owner alone: the temporary file must not be open to other users.
    EXPECT_EQ(sb.st_mode & 0777, 0600u);

    // A relative log path is resolved against P and stored blank-padded.
    setIni("Wizard comm Information", "LogFilePath", "..\\MELTRIN.LOG");
    auto h = comm::MakeCmdHeaderLine(prog->ini, st, "000000", "t");
    ASSERT_TRUE(h);
    // The header carries the resolved path without padding; the blanks belong to the stored
    // setting.
    EXPECT_EQ(*h, "000000,2,2,0," + st.programFolder + "\\MELTRIN.LOG");
    std::string raw = read("MELTRIN.INI");
    std::string stored = st.programFolder + "\\MELTRIN.LOG";
    // The stored value is filled up to 256 characters, so the comparison text has to be padded the
    // same way.
    stored.resize(256, ' ');
    EXPECT_NE(raw.find("LogFilePath=" + stored + "\r\n"), std::string::npos);

    // ".." elsewhere is used as written, and nothing is written back.
    setIni("Wizard comm Information", "LogFilePath", "C:\\A\\..\\B.LOG");
    // The whole file is compared before and after, so a rewrite of any other key would show as
    // well.
    std::string before = read("MELTRIN.INI");
    EXPECT_EQ(*comm::MakeCmdHeaderLine(prog->ini, st, "000000", "t"), "000000,2,2,0,C:\\A\\..\\B.LOG");
    EXPECT_EQ(read("MELTRIN.INI"), before);
}

TEST_F(ProgramFixture, HeaderFailures)
{
    st.g_ErrorFileMode = 0;
    setIni("Wizard comm Information", "LogFilePath", "M.LOG");
    // No serial section: every index is 1.
    setIni("Serial Port Information", nullptr, nullptr);
    // The default index 1 gives port 2, because the port is written plus one, and 1 for data rate
    // and duplex.
    EXPECT_EQ(*comm::MakeCmdHeaderLine(prog->ini, st, "000001", "t"), "000001,2,1,1,M.LOG");

    // Each case spoils one setting of an otherwise valid set. Present but empty is refused
    // although absent would take a default. A comma in the log path is refused because commas
    // separate the header's fields.
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"duplex empty", "Serial Port Information", "DuplexTypeIdx", ""},
        {"log empty", "Wizard comm Information", "LogFilePath", ""},
        {"log with comma", "Wizard comm Information", "LogFilePath", "C:\\A,B.LOG"},
        {"er-off empty", "CmdFile Data Information", "ER-OFF(PC)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)plat::deleteFile(plat::toWindows(P("error.txt")));
        // Restores the valid settings first; otherwise the bad value of the previous case would
        // cause the 101 and hide whether this one does.
        setIni("Wizard comm Information", "LogFilePath", "M.LOG");
        setIni("Serial Port Information", nullptr, nullptr);
        setIni("CmdFile Data Information", "ER-OFF(PC)", nullptr);
        setIni(c.section, c.key, c.value);
        EXPECT_FALSE(comm::MakeEROffCmdFile(prog->ini, st, "t"));
        EXPECT_EQ(read("error.txt"), "101\r\n");
    }
}

// ---- editor ----

TEST_F(ProgramFixture, EditorOpenSaveKeepsBytes)
{
    st.g_ErrorFileMode = -1;
    // Holds a CRLF, a lone LF, a lone CR, bytes above 0x7F and no final line end. Any line-end or
    // character conversion between opening and saving would change it.
    std::string mixed = "000001,1,1,1,M.LOG\r\n/FF\n-00/\r\x80\x9f\x81 end";
    env.write("W/MIX.CMD", mixed);
    std::string mix = plat::toWindows(env.path() + "/W/MIX.CMD");
    std::string out = plat::toWindows(env.path() + "/W/OUT.CMD");
    // Answers are used in the order queued: the first goes to the open dialog, the second to Save
    // As.
    dialogs.answer(mix).answer(out);
    prog->Open(view);
    EXPECT_EQ(view.caption, "MELTRIN - MIX.CMD");
    prog->SaveAs(view);
    EXPECT_EQ(*plat::readFile(out), mixed);
    EXPECT_EQ(dialogs.requests().at(0).flags, 0x2804);
    EXPECT_EQ(dialogs.requests().at(1).flags, 0x0806);
    EXPECT_EQ(dialogs.requests().at(0).filter, "Command files (*.cmd)|*.cmd");
}

TEST_F(ProgramFixture, EditorLongFileIsCut)
{
    st.g_ErrorFileMode = -1;
    // One character over the limit of 32000, the smallest size that must be cut.
    std::string big(32001, 'a');
    env.write("W/BIG.CMD", big);
    ui::ScriptedMessageBoxes boxes;
    boxes.answer(1);
    dialogs.answer(plat::toWindows(env.path() + "/W/BIG.CMD"));
    prog->Open(view);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Too long.");
    EXPECT_EQ(prog->text(), big.substr(0, 32000));
    // Saving goes back to the opened file and writes the cut text, so the 32001st character is
    // then gone from disk too.
    prog->Save(view);
    EXPECT_EQ(*plat::readFile(plat::toWindows(env.path() + "/W/BIG.CMD")), big.substr(0, 32000));
}

TEST_F(ProgramFixture, SaveQueryCancelledSaveAsKeepsTheText)
{
    st.g_ErrorFileMode = -1;
    // This text has never had a file, so answering Yes to the save question has to go through Save
    // As.
    prog->textEdited("changed");
    ui::ScriptedMessageBoxes boxes;
    boxes.answer(ui::vbYes);
    dialogs.answer("");  // Save As cancelled
    // Cancelling Save As abandons the whole Open. If it went on, the unsaved text would be
    // replaced.
    prog->Open(view);
    EXPECT_EQ(dialogs.requests().size(), 1u);  // no open dialog followed
    EXPECT_TRUE(dialogs.requests()[0].save);
    EXPECT_EQ(prog->text(), "changed");
    EXPECT_TRUE(prog->TextChanged);
    // The close box asks as well; Cancel keeps the window.
    boxes.answer(ui::vbCancel);
    EXPECT_FALSE(prog->CloseBox(view));
    // An unattended run never waits: result 3 goes on without saving.
    st.g_ErrorFileMode = 0;
    EXPECT_TRUE(prog->Exit(view));
}

TEST_F(ProgramFixture, CommunicationNeedsText)
{
    st.g_ErrorFileMode = 0;
    // Blanks alone count as no text: message 111 is reported and the status window never starts.
    prog->textEdited("   ");
    prog->Communication(view);
    EXPECT_EQ(read("error.txt"), "111\r\n");
    EXPECT_EQ(view.statusRuns, 0);
}

TEST_F(ProgramFixture, WizardHandOver)
{
    prog->textEdited("/99-00/");
    // A changed text would bring up the save question before the wizard; clearing the flag leaves
    // just the hand-over to test.
    prog->TextChanged = false;
    prog->CommandWizard(view);
    // g_LoadedText carries the text both ways: the editor fills it for the wizard here, and takes
    // the wizard's result from it below.
    EXPECT_EQ(st.g_LoadedText, "/99-00/");
    EXPECT_FALSE(view.enabled);
    // While the wizard is up an activation of the editor takes nothing.
    prog->ActivatedOnce = true;
    prog->laterActivation(view);
    EXPECT_EQ(st.g_LoadedText, "/99-00/");
    // A text the wizard did not save stays an unsaved change, taken once.
    st.g_LoadedText = "from wizard";
    // Stands for the wizard closing, after which the editor may take the text on its next
    // activation.
    st.g_WizardUp = false;
    prog->laterActivation(view);
    EXPECT_EQ(view.text, "from wizard");
    EXPECT_TRUE(prog->TextChanged);
    EXPECT_EQ(st.g_LoadedText, "");
    // The hand-over text was emptied when taken, so a later activation must not overwrite what the
    // user typed since.
    prog->textEdited("edited later");
    prog->laterActivation(view);
    EXPECT_EQ(prog->text(), "edited later");
    // Saved by the wizard: unchanged.
    st.g_LoadedText = "saved by the wizard";
    // Tells the editor that the wizard already wrote this text to a file. It is cleared with the
    // take, so it cannot mark a later, unsaved text as saved.
    st.g_LoadedTextSaved = true;
    prog->laterActivation(view);
    EXPECT_EQ(view.text, "saved by the wizard");
    EXPECT_FALSE(prog->TextChanged);
    EXPECT_FALSE(st.g_LoadedTextSaved);
}

TEST(SharedProcs, DigitFilterAndZeros)
{
    bool tab = false;
    // With the second argument false only digits and control keys such as backspace (8) get
    // through; 0 means the key is swallowed. With true, letters pass too.
    EXPECT_EQ(comm::FilterDigitKey('a', false), 0);
    EXPECT_EQ(comm::FilterDigitKey('5', false), '5');
    EXPECT_EQ(comm::FilterDigitKey(8, false), 8);
    EXPECT_EQ(comm::FilterDigitKey('a', true), 'a');
    // Enter is swallowed and reported through the flag, so the caller can move to the next field
    // instead.
    EXPECT_EQ(comm::FilterDigitKey(13, true, &tab), 0);
    EXPECT_TRUE(tab);
    // Zeros are added on the left up to the given width: "7" with 3 becomes "007".
    EXPECT_EQ(comm::PadWithZeros("7", 3), "007");
}
