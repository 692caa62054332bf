// The transfer driver and the opening window's logic over doubles of the
// windows they open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "kavora/kavoraini.h"
#include "kavora/startup.h"
#include "transfer/driver.h"
#include "transfer/openform.h"
#include "transfer_fixture.h"

using namespace kavora;
using namespace transfer;

namespace {

// The run state as a test value, plus the design global the opening window
// shares; a test starts after the first status exchange.
struct Flags : TransferRun {
    Flags() { InitialStatusDone = true; }
    std::int32_t DataOrigin = 0;
};

// The selection dialog, settings dialog and wait window as scripted answers.
struct Windows : DriverPorts {
    // Scripted answers are consumed from the front, and the calls that matter for order are
    // written to log. The double writes its outcome into the same Flags object the driver reads,
    // as the real windows would.
    explicit Windows(Flags& f) : f(f) {}
    Flags& f;
    bool settingsOK = true;
    bool selectionOK = true, fromPC = false;
    std::vector<int> choose;  // TransferFileList positions the selection dialog marks
    std::deque<int> results;  // error.txt values of the wait window's runs (151 ok)
    std::deque<bool> retry;
    bool converterStarts = true, curOK = true;
    // What a converter run leaves behind (nothing unless a test says so).
    std::function<void(std::string_view)> converted;
    std::vector<std::string> log;
    int converterRuns = 0;

    // FilesFromPC is set even on a cancel, but then no item is marked and DlgResult is left as it
    // was. On OK the chosen positions are marked before DlgResult turns true.
    void showSelectionDialog() override
    {
        log.push_back("select");
        f.FilesFromPC = fromPC;
        if (!selectionOK)
            return;
        for (int i : choose)
            transferLists().TransferFileList[static_cast<std::size_t>(i)].Selected = 1;
        f.DlgResult = true;
    }
    void runSettingsDialog() override
    {
        log.push_back("settings " + std::to_string(f.ProcMode));
        f.DlgResult = settingsOK;
    }
    void showWaitWindow() override
    {
        // An empty queue counts as 151, success, so a test only has to script its failures. Each
        // opening of the window uses up one value.
        const int r = results.empty() ? 151 : results.front();
        if (!results.empty())
            results.pop_front();
        log.push_back("wait " + std::to_string(r));
        // The two flags are written on every run and are opposites, so a success after a failure
        // also clears CommFailed.
        f.CommOK = r == 151;
        f.CommFailed = r != 151;
    }
    void loadWaitBox() override { log.push_back("box"); }
    void unloadWaitBox() override { log.push_back("unbox"); }
    void showProgress(const std::string& line) override { log.push_back("progress " + line); }
    void setBusyPointer(bool) override {}
    void showOpenForm(bool visible) override { log.push_back(visible ? "openform shown" : "openform hidden"); }
    bool askSendRetry() override
    {
        log.push_back("retry?");
        // With nothing scripted the answer is No. A test that forgets to script a retry therefore
        // ends and does not loop.
        bool yes = !retry.empty() && retry.front();
        if (!retry.empty())
            retry.pop_front();
        return yes;
    }
    bool runConverter(std::string_view line) override
    {
        // A run that fails to start is counted too, but leaves no files behind. Runs are not put
        // in the log, so tests check them through converterRuns.
        ++converterRuns;
        if (converterStarts && converted)
            converted(line);
        return converterStarts;
    }
    void decipherMRS() override { log.push_back("MRS"); }
    std::function<bool()> decipherCURWith;  // the real request, when a test gives one
    bool decipherCUR() override
    {
        log.push_back("CUR");
        // Without a function from the test, curOK is the answer and no file is written to DATA.
        return decipherCURWith ? decipherCURWith() : curOK;
    }
    int count(std::string_view prefix) const
    {
        int n = 0;
        // rfind with position 0 only matches at the start of the string, so "wait" counts "wait
        // 38" and "wait 151" alike. The comparison adds 0 or 1.
        for (const std::string& l : log)
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

class Driver : public TransferFixture {
protected:
    Driver()
    {
        write("Meltsys.ini", "[MELTRIN]\nconvexename=QUASTRAN\n");
        // The positions in choose refer to this order: 0 is Time_Preset, 1 is Department, 2 is
        // PLU. All start unselected, so only the selection double marks them.
        setItems({item("Time_Preset", 0), item("Department", 0, 1, 1), item("PLU", 0, 1, 1)});
        // A leftover for the clean-up to remove; its absence after a run shows that the clean-up
        // was reached.
        env.write("TEMP/all.dat", "x");
    }
    // Each call builds a new driver and takes it through a complete load. Whatever carries over
    // from one run to the next lives in flags, windows and the transfer lists.
    void run(int procMode)
    {
        flags.ProcMode = procMode;
        TransferDriver(flags, windows).load();
    }
    Flags flags;
    // This must stay declared after flags, since it binds a reference to it on construction.
    Windows windows{flags};
};

// Path and the doubles' answers -> flags, tail, converter runs.
TEST_F(Driver, Outcomes)
{
    struct Case {
        const char* name;
        std::function<void(Flags&, Windows&, plat::testing::ScopedEnv&)> setup;
        int procMode;
        bool commOK, commDone, transferOK, editor;
        bool tempDatGone;  // by the tail, or with the register-side files before a receive
        int converterRuns;
        std::size_t messages = 0;  // boxes shown
    };
    // Each row gives the setup, the mode (50 receives, 51 sends, 30 only cleans up), then the
    // expected flags, clean-up and converter runs. CommDone and TransferOK are independent: a good
    // first exchange sets only TransferOK, a failed converter leaves only CommDone.
    const Case cases[] = {
        {"first exchange 151", [](Flags& f, Windows&, plat::testing::ScopedEnv&) { f.InitialStatusDone = false; }, 50,
         false, false, true, false, true, 0},
        {"first exchange comm failure",
         [](Flags& f, Windows& w, plat::testing::ScopedEnv&) {
             // Any value but 151 is a failure, so 23 ends the first exchange with TransferOK
             // false. The row above it, with the default 151, differs in that flag alone.
             f.InitialStatusDone = false;
             w.results = {23};
         },
         50, false, false, false, false, true, 0},
        {"new ECR data",
         [](Flags& f, Windows&, plat::testing::ScopedEnv& e) {
             // The PC data file exists beforehand and no dialog answer is scripted, yet the run
             // gets as far as the editor without a converter run.
             f.NewDataMode = true;
             e.write("DATA/Deptdata.lnk", "01,A\r\n");
         },
         50, false, true, true, true, true, 0},
        {"from PC",
         [](Flags&, Windows& w, plat::testing::ScopedEnv& e) {
             // Position 1 is Department. Its data file is put in DATA by hand because the cipher
             // double only reports success.
             w.fromPC = true;
             w.choose = {1};
             e.write("DATA/Deptdata.lnk", "01,A\r\n");
         },
         50, false, true, true, true, true, 0},
        {"from PC, CUR fails",
         [](Flags&, Windows& w, plat::testing::ScopedEnv&) {
             // The one row in which all.dat survives: a failed CUR request leaves before the
             // clean-up. TransferOK is still true, but with CommDone false no editor starts.
             w.fromPC = true;
             w.choose = {1};
             w.curOK = false;
         },
         50, false, false, true, false, false, 0},
        {"from register 151",
         [](Flags&, Windows& w, plat::testing::ScopedEnv& e) {
             w.choose = {0, 2};
             // Stands in for the converter's output. The table is the last word of the command
             // line, so a line ending in "Kavrsys.ini PLU" yields "PLU", and a data file is
             // written under the name saved for that table. Without such a file the item would be
             // dropped after the conversion.
             w.converted = [&e](std::string_view line) {
                 const std::string table(line.substr(line.rfind(' ') + 1));
                 e.write("DATA/" + GetSaveFileName(table, 1) + ".lnk", "01\r\n");
             };
         },
         50, false, true, true, true, true, 2},
        {"from register 151, no PC data file came of it",
         [](Flags&, Windows& w, plat::testing::ScopedEnv&) {
             // Both converter runs start but leave no data files. Both items are then dropped,
             // which costs CommDone and TransferOK and brings up one box.
             w.choose = {0, 2};
         },
         50, false, false, false, false, true, 2, 1},
        {"from PC, none of the items saved",
         [](Flags&, Windows& w, plat::testing::ScopedEnv&) {
             // Time_Preset has no data file in DATA, so the only chosen item is dropped. The
             // outcome matches the row above, but without a converter run.
             w.fromPC = true;
             w.choose = {0};
         },
         50, false, false, false, false, true, 0, 1},
        {"from register 113",
         [](Flags&, Windows& w, plat::testing::ScopedEnv&) {
             // A failed communication ends the receive before any conversion, and the driver adds
             // no box of its own.
             w.choose = {0};
             w.results = {113};
         },
         50, false, false, false, false, true, 0},
        {"from register, converter fails",
         [](Flags&, Windows& w, plat::testing::ScopedEnv&) {
             // The communication had succeeded by the time the converter refused, so CommDone
             // stays true while TransferOK is false and no editor starts.
             w.choose = {0};
             w.converterStarts = false;
         },
         50, false, true, false, false, true, 1},
        {"selection cancelled",
         [](Flags& f, Windows& w, plat::testing::ScopedEnv&) {
             w.selectionOK = false;
             f.CommDone = true;  // stale from an earlier receive
         },
         50, false, false, false, false, true, 0},
        {"settings cancelled", [](Flags&, Windows& w, plat::testing::ScopedEnv&) { w.settingsOK = false; }, 51, false,
         false, false, false, true, 0},
        {"send ok", [](Flags&, Windows&, plat::testing::ScopedEnv&) {}, 51, true, false, false, false, true, 0},
        {"send fails, retry No", [](Flags&, Windows& w, plat::testing::ScopedEnv&) { w.results = {38}; }, 51, false,
         false, false, false, true, 0},
        {"clean-up only", [](Flags&, Windows&, plat::testing::ScopedEnv&) {}, 30, false, false, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place and not replaced, so references to flags stay valid.
        flags = Flags{};
        // Windows has a reference member and cannot be assigned. Destroying it and building a new
        // one in the same storage gives each case empty queues and logs, while the name windows
        // goes on referring to the live object.
        windows.~Windows();
        new (&windows) Windows(flags);
        setItems({item("Time_Preset", 0), item("Department", 0, 1, 1), item("PLU", 0, 1, 1)});
        env.write("TEMP/all.dat", "x");
        // An earlier row may have left Department's data file, and with it a row that expects a
        // dropped item would wrongly succeed. It goes before the setup, which may write its own.
        plat::deleteFile(P() + "DATA\\Deptdata.lnk");
        c.setup(flags, windows, env);
        boxes.clear();
        // Any box is answered with OK, so an unexpected one does not stall the case; the count
        // below reports it.
        boxes.answerRestWith(ui::vbOK);
        run(c.procMode);
        EXPECT_EQ(boxes.boxes().size(), c.messages);
        EXPECT_EQ(flags.CommOK, c.commOK);
        EXPECT_EQ(flags.CommDone, c.commDone);
        EXPECT_EQ(flags.TransferOK, c.transferOK);
        EXPECT_EQ(flags.EditorStarted, c.editor);
        EXPECT_EQ(!has("TEMP\\all.dat"), c.tempDatGone);
        EXPECT_EQ(windows.converterRuns, c.converterRuns);
        // After a send, CommFailed must be down even when the register refused and the user
        // declined to retry. The receive rows are exempt.
        EXPECT_FALSE(flags.CommFailed && c.procMode == 51);
    }
}

TEST_F(Driver, ReceiveFromTheRegisterInOrder)
{
    windows.choose = {1};
    // Writes the data file only when the converter runs, thus after DATA has been emptied. Written
    // in advance, it would be deleted along with old.lnk.
    windows.converted = [this](std::string_view) { env.write("DATA/Deptdata.lnk", "01,A\r\n"); };
    env.write("TEMP/old.dat", "x");
    env.write("DATA/old.lnk", "x");
    run(50);
    // The wait box encloses the conversion alone and opens only after the communication has ended.
    // The progress line is the counter and its spaces with no text, because this fixture writes no
    // Mes_Text.ini.
    EXPECT_EQ(windows.log,
              (std::vector<std::string>{"select", "settings 50", "wait 151", "box", "progress 1   ", "unbox"}));
    EXPECT_FALSE(has("TEMP\\old.dat"));  // register-side files of the last exchange
    EXPECT_FALSE(has("DATA\\old.lnk"));  // the PC work folder, after the communication
    EXPECT_EQ(flags.TransferKind, "IndividualData");
}

// Every chosen item dropped for want of its PC data file: a message, and the
// opening window stays instead of an empty home card.
TEST_F(Driver, NothingToEditIsSaid)
{
    write("Mes_Text.ini", "[SelectFile]\nMSGNoData=Nothing came.\nTitleNoData=Items\n");
    // Both ways lead to the same box. From the register the converter starts but writes nothing;
    // from the PC the cipher double reports success without a file. Either way Department has no
    // data file and is dropped.
    for (bool fromPC : {false, true}) {
        SCOPED_TRACE(fromPC ? "from PC" : "from the register");
        flags = Flags{};
        windows.log.clear();
        windows.fromPC = fromPC;
        windows.choose = {1};
        boxes.clear();
        boxes.answer(ui::vbOK);
        run(50);
        // The selection was set by the dialog double, so 0 here means the driver took it back.
        EXPECT_EQ(transferLists().TransferFileList[1].Selected, 0);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Nothing came.");
        EXPECT_EQ(boxes.boxes()[0].caption, "Items");
        EXPECT_EQ(boxes.boxes()[0].style, ui::vbExclamation);
        EXPECT_FALSE(flags.CommDone);
        EXPECT_FALSE(flags.TransferOK);
        EXPECT_FALSE(flags.EditorStarted);
        // Only the run from the PC is checked for bringing the opening window back as its last
        // logged step.
        if (fromPC) {
            EXPECT_EQ(windows.log.back(), "openform shown");
        }
    }
}

// From PC over a saved set one of whose members cannot be deciphered: one
// box names that item, the others load; an item the set never held is
// dropped without a word. The real cipher library does the deciphering.
TEST_F(Driver, AnUnreadableSavedItemIsNamedAndTheRestLoad)
{
    const std::string src = std::getenv("KV_SOURCE_DIR");
    ::setenv("SCRAMBLE_KEY_FILE", (src + "/data/scramble.key").c_str(), 1);
    std::filesystem::copy_file(KV_SCRAMBLE, env.path() + "/libscramble.so");
    std::filesystem::copy_file(src + "/data/scramble.ini", env.path() + "/scramble.ini");
    write("Mes_Text.ini", "[Warning Message]\nmes275=Not readable:\n[Warning Title]\nmes275=Saved\n");
    const std::string dept = GetSaveFileName("Department", 1) + ".lnk", plu = GetSaveFileName("PLU", 1) + ".lnk";
    const std::string deptText = "01,A\r\n02,B\r\n", pluText = "0001,X\r\n0002,Y\r\n0003,Z\r\n";
    // The saved set, made by the library from plain files.
    env.write("DATA/" + dept, deptText);
    env.write("DATA/" + plu, pluText);
    // Writing a placeholder makes sure the CUR folder exists before the library is asked to fill
    // it.
    env.write("CUR/.keep", "");
    // The encipher request answers -1 for success, not 0 or 1. It turns the plain files in DATA
    // into the saved set in CUR.
    ASSERT_EQ(RequestCipher("/e"), -1);
    ASSERT_TRUE(has("CUR\\" + plu));
    // The intact bytes are kept so that each case can start from a good file and damage only that.
    const std::string sealedPlu = read("CUR\\" + plu);

    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;  // CUR's PLU file, native path
        bool staleCopy = false;                               // this session's own PLU data in DATA before From PC
    };
    // Whatever is at the path goes first, because a previous case may have left a folder or a FIFO
    // there. A folder cannot be opened as a file, and opening a FIFO for writing would block until
    // somebody reads it.
    const auto put = [](const std::string& path, const std::string& bytes) {
        std::filesystem::remove_all(path);
        std::ofstream(path, std::ios::binary) << bytes;
    };
    std::string random(64, '\0');
    // A fixed formula makes the noise the same on each run: byte 0 is 13 and byte 1 is (7919 + 13)
    // % 251 = 151.
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    // The first five damages keep a regular file with bad content, the next two put something else
    // in its place, and the last pairs a 9-byte stub with an old plain copy in DATA. The expected
    // outcome is the same for all of them.
    const Case cases[] = {
        {"truncated", [&](const std::string& p) { put(p, sealedPlu.substr(0, sealedPlu.size() / 2)); }},
        {"0 bytes", [&](const std::string& p) { put(p, ""); }},
        {"random bytes", [&](const std::string& p) { put(p, random); }},
        {"length header 0xFFFFFFFF", [&](const std::string& p) { put(p, "\xFF\xFF\xFF\xFF" + sealedPlu.substr(4)); }},
        {"a plain file, not enciphered", [&](const std::string& p) { put(p, pluText); }},
        {"a folder",
         [](const std::string& p) {
             std::filesystem::remove_all(p);
             std::filesystem::create_directory(p);
         }},
        {"a FIFO",
         [](const std::string& p) {
             // Opening a FIFO for reading waits for a writer that never comes, so the test would
             // hang if the item were simply opened. The ASSERT leaves only this lambda, not the
             // test.
             std::filesystem::remove_all(p);
             ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
         }},
        {"truncated, this session's copy in DATA", [&](const std::string& p) { put(p, sealedPlu.substr(0, 9)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flags = Flags{};
        windows.~Windows();
        new (&windows) Windows(flags);
        windows.fromPC = true;
        windows.choose = {0, 1, 2};  // Time_Preset was never saved
        // Sends the driver's CUR request to the real library, in place of the scripted curOK.
        windows.decipherCURWith = [] { return RunScrambleCUR(); };
        setItems({item("Time_Preset", 0), item("Department", 0, 1, 1), item("PLU", 0, 1, 1)});
        // The plain files used to make the saved set are removed, so a data file found after the
        // run must have been deciphered from CUR.
        std::filesystem::remove(env.path() + "/DATA/" + dept);
        std::filesystem::remove(env.path() + "/DATA/" + plu);
        // This old copy must not pass for the saved one. If it did, PLU would stay selected and
        // the editor would show 0009,OLD as the saved data.
        if (c.staleCopy)
            env.write("DATA/" + plu, "0009,OLD\r\n");
        // The good file is restored before the damage, since the last case removed it and not all
        // damages write a full file.
        put(env.path() + "/CUR/" + plu, sealedPlu);
        c.damage(env.path() + "/CUR/" + plu);
        boxes.clear();
        boxes.answer(ui::vbOK);
        run(50);
        // Three items were chosen and only PLU is named. Time_Preset, absent from the set, loses
        // its selection with no box of its own.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Not readable: PLU");
        EXPECT_EQ(boxes.boxes()[0].caption, "Saved");
        EXPECT_EQ(boxes.boxes()[0].style, ui::vbExclamation);
        const auto& list = transferLists().TransferFileList;
        EXPECT_EQ(list[0].Selected, 0);
        EXPECT_EQ(list[1].Selected, 1);
        EXPECT_EQ(list[2].Selected, 0);
        // The text has made the full round trip, enciphered into CUR and deciphered back into
        // DATA, which shows that the damaged neighbour did not spoil it.
        EXPECT_EQ(read("DATA\\" + dept), deptText);
        EXPECT_TRUE(flags.EditorStarted);
        EXPECT_TRUE(flags.CommDone);
        // remove_all copes with a file, a folder or a FIFO, whichever the case left.
        std::filesystem::remove_all(env.path() + "/CUR/" + plu);
    }

    // The whole set read: no box.
    flags = Flags{};
    windows.~Windows();
    new (&windows) Windows(flags);
    windows.fromPC = true;
    windows.choose = {1, 2};
    windows.decipherCURWith = [] { return RunScrambleCUR(); };
    setItems({item("Time_Preset", 0), item("Department", 0, 1, 1), item("PLU", 0, 1, 1)});
    // The old copy is there again, but this time the saved file is good and has to replace it, as
    // the last comparison shows. No answer is queued because no box is expected.
    env.write("DATA/" + plu, "0009,OLD\r\n");
    put(env.path() + "/CUR/" + plu, sealedPlu);
    boxes.clear();
    run(50);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(transferLists().TransferFileList[2].Selected, 1);
    EXPECT_EQ(read("DATA\\" + plu), pluText);
    ::unsetenv("SCRAMBLE_KEY_FILE");
}

TEST_F(Driver, ProgramFolderAsWorkFolderIsNeverEmptied)
{
    env.write("Kavrsys.ini", "x");
    // The communication itself succeeds, so CommDone is true. The run stops when the work folder
    // is to be emptied: the refusal is shown in a box, and neither the converter nor the editor
    // starts.
    globals().WorkDir = P();
    windows.choose = {1};
    boxes.answer(ui::vbOK);
    run(50);
    EXPECT_TRUE(has("Kavrsys.ini"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].style, ui::vbExclamation);
    EXPECT_TRUE(flags.CommDone);
    EXPECT_FALSE(flags.TransferOK);
    EXPECT_FALSE(flags.EditorStarted);
    EXPECT_EQ(windows.converterRuns, 0);
}

TEST_F(Driver, SendRetriesUntilTheRegisterTakesIt)
{
    setItems({item("Department", 1, 1, 1)});
    env.write("DATA/Deptdata.lnk", "01,A\r\n02,B\r\n");
    // Two refusals, each answered with Yes, then success: three waits and two questions. The one
    // selected item is converted again for each attempt, giving 1 x 3 = 3 runs.
    windows.results = {38, 38, 151};
    windows.retry = {true, true};
    run(51);
    EXPECT_EQ(windows.count("wait"), 3);
    EXPECT_EQ(windows.count("retry?"), 2);
    EXPECT_EQ(windows.converterRuns, 3);
    // The failures of the first two attempts must not outlast the third, which succeeded.
    EXPECT_FALSE(flags.CommFailed);
    // The record list is made from the PC data file on the way out, taking the first field of each
    // of its two lines.
    EXPECT_EQ(read("TEMP\\deptdata.rec"), "01,02\r\n");
    EXPECT_FALSE(flags.TransferOK);  // a send never sets it
}

TEST_F(Driver, LogoSendConvertsNothing)
{
    // Department is selected on purpose: an ordinary send would run the converter for it, so a
    // count of 0 shows that the logo flag turns conversion off.
    setItems({item("Department", 1, 1, 1)});
    flags.LogoTransfer = true;
    run(51);
    EXPECT_EQ(windows.converterRuns, 0);
    EXPECT_EQ(windows.count("wait"), 1);
}

// --- the opening window ---

struct OpenFormWindows : OpenFormPorts {
    explicit OpenFormWindows(Flags& f) : f(f) {}
    Flags& f;
    std::vector<std::string> log;
    // Runs while loadDriver has not yet returned, which lets a test click buttons in the middle of
    // a transfer.
    std::function<void()> duringDriver;
    std::function<void(Flags&)> driver = [](Flags&) {};
    bool listEnabled = false, homeLoaded = false, logoStarts = true, logoData = true;
    std::deque<bool> scramble;
    OpenFormLogic* logic = nullptr;

    void loadDriver() override
    {
        // The mode and the logo mark are logged before the driver function runs, so they show what
        // the window had set and not what the driver changed.
        log.push_back("driver " + std::to_string(f.ProcMode) + (f.LogoTransfer ? " logo" : ""));
        driver(f);
        if (duringDriver)
            duringDriver();
    }
    void unloadDriver() override {}
    void showHomeCard() override { log.push_back("home"); }
    bool homeCardLoaded() override { return homeLoaded; }
    void unloadHomeCard() override { log.push_back("unload home"); }
    bool homeCardListEnabled() override { return listEnabled; }
    void unloadSelf() override { log.push_back("unload"); }
    void setVisible(bool v) override { log.push_back(v ? "shown" : "hidden"); }
    void setBusyPointer(bool) override {}
    void suspendExitOnUnload() override { log.push_back("suspend"); }
    // The flag is logged as it stands when the dialog opens, which lets a test tell whether it was
    // set before or after.
    void showSettingsDialog() override { log.push_back("settings cmdauto=" + std::to_string(f.CmdAutoOK)); }
    bool scrambleDataFile() override
    {
        log.push_back("scramble");
        // An empty queue means the save worked, so only failures need scripting.
        bool ok = scramble.empty() || scramble.front();
        if (!scramble.empty())
            scramble.pop_front();
        return ok;
    }
    void deleteTempFiles() override { log.push_back("deltemp"); }
    bool startLogoTool() override
    {
        log.push_back("glyphex");
        return logoStarts;
    }
    void waitLogoTool() override {}
    void decipherMRS() override { log.push_back("MRS"); }
    bool makeLogoData(std::int32_t slot) override
    {
        log.push_back("logo data " + std::to_string(slot));
        return logoData;
    }
};

class OpenForm : public TransferFixture {
protected:
    OpenForm()
    {
        write("Mes_Text.ini", "[Send Choise Dialog]\nmsg=Send?\ntitle=Send\n[Save tmpfile Dialog]\nmsg=Save?\n"
                              "title=Save\n[Warning Message]\nmes203=No logo\n");
        // Called before any test body, so each test starts with a window that has been created but
        // not loaded.
        logic.created();
        windows.logic = &logic;
    }
    Flags flags;
    OpenFormWindows windows{flags};
    // Comes last because it binds to both members above. DataOrigin is passed on its own since it
    // belongs to Flags and is not part of TransferRun.
    OpenFormLogic logic{flags, flags.DataOrigin, windows};
};

TEST_F(OpenForm, FirstLoadRunsTheStatusExchangeOnce)
{
    flags.InitialStatusDone = false;
    // With CommDone false there is no move to the home card, so the log holds the driver call
    // alone.
    windows.driver = [](Flags& f) { f.CommDone = false; };
    logic.load();
    EXPECT_EQ(windows.log, (std::vector<std::string>{"driver 50"}));
    EXPECT_TRUE(flags.InitialStatusDone);
    // InitialStatusDone is now set, so a second load must not start another exchange and the log
    // keeps its single entry.
    logic.load();
    EXPECT_EQ(windows.log.size(), 1u);
}

TEST_F(OpenForm, ReturnFromTheEditorAsksSendThenSave)
{
    struct Case {
        const char* name;
        bool skip;
        std::vector<int> answers;  // boxes in order
        std::vector<bool> scramble;
        bool listEnabled;
        std::vector<std::string> log;
        int choice;
    };
    // In the first row the one box is the save question, answered No. In the second, Yes to
    // sending runs the driver in mode 51; the first save fails and the question is put again,
    // hence three answers and two scrambles. In the third a disabled list means no box at all. The
    // temporary files are deleted in each row.
    const Case cases[] = {
        {"Prev skips the send question", true, {ui::vbNo}, {}, true, {"deltemp"}, 2},
        {"send Yes, save Yes twice",
         false,
         {ui::vbYes, ui::vbYes, ui::vbYes},
         {false, true},
         true,
         {"driver 51", "scramble", "scramble", "deltemp"},
         6},
        {"list disabled: neither question", false, {}, {}, false, {"deltemp"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.log.clear();
        boxes.clear();
        // The value a receive leaves behind, which makes this load a return from the editor and
        // not a first opening.
        flags.DataOrigin = 3;
        flags.SkipSendQuestion = c.skip;
        windows.listEnabled = c.listEnabled;
        windows.scramble = {c.scramble.begin(), c.scramble.end()};
        for (int a : c.answers)
            boxes.answer(a);
        logic.load();
        EXPECT_EQ(windows.log, c.log);
        EXPECT_EQ(flags.OpenFormChoice, c.choice);
        // The skip holds for one return only: load clears it, so the next return asks again.
        EXPECT_FALSE(flags.SkipSendQuestion);
        // With no answers left over, the number of questions matches the script exactly.
        EXPECT_EQ(boxes.pending(), 0u);
        if (!c.skip && !boxes.boxes().empty()) {
            EXPECT_EQ(boxes.boxes()[0].text, "Send?");
            EXPECT_EQ(boxes.boxes()[0].style, ui::vbYesNo + ui::vbQuestion);
        }
    }
}

TEST_F(OpenForm, ReceiveHandsOverToTheHomeCard)
{
    windows.driver = [](Flags& f) { f.CommDone = f.TransferOK = f.EditorStarted = true; };
    // Before any choice is made, OK must not start the driver.
    logic.comOKClick();  // no choice yet: nothing
    EXPECT_TRUE(windows.log.empty());
    logic.updateEcrDataClick();
    // The home card is shown before this window goes, and exit on unload is suspended before the
    // unload.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"driver 50", "home", "suspend", "unload"}));
    EXPECT_EQ(flags.DataOrigin, 3);

    windows.log.clear();
    windows.driver = [](Flags& f) {
        f.CommDone = false;
        f.TransferOK = false;
        f.EditorStarted = true;  // stale: the window stays all the same
    };
    // With CommDone and TransferOK false, the stale EditorStarted alone must not open the home
    // card.
    logic.updateEcrDataClick();
    EXPECT_EQ(windows.log, (std::vector<std::string>{"driver 50"}));
}

TEST_F(OpenForm, ClicksDuringADriverRunStartNothing)
{
    int reentered = 0;
    windows.duringDriver = [&] {
        // Only the first driver run sends clicks. If a click did start another run, this check
        // would stop the two from calling each other without end, and the log would show the extra
        // driver entry.
        if (reentered++)
            return;
        logic.updateEcrDataClick();
        logic.newEcrDataClick();
        logic.comOKClick();
        logic.settingComClick();
        logic.logoMakeClick();
        logic.comCancelClick();
    };
    logic.updateEcrDataClick();
    EXPECT_EQ(windows.log, (std::vector<std::string>{"driver 50"}));
}

TEST_F(OpenForm, CancelAndSettings)
{
    // While a communication runs, Cancel only raises CommFailed for it to pick up, and the window
    // stays open.
    flags.CommRunning = true;
    logic.comCancelClick();
    EXPECT_TRUE(flags.CommFailed);
    EXPECT_TRUE(windows.log.empty());
    flags.CommRunning = false;
    // With no communication running, Cancel closes the window. A home card that is already loaded
    // is unloaded and shown again, with exit suspended before each of the two unloads.
    windows.homeLoaded = true;
    logic.comCancelClick();
    EXPECT_EQ(windows.log, (std::vector<std::string>{"suspend", "unload", "suspend", "unload home", "home"}));

    windows.log.clear();
    logic.settingComClick();
    // The dialog saw CmdAutoOK as 0 although it is true afterwards, so the flag is set only once
    // the dialog has returned.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"settings cmdauto=0"}));
    EXPECT_TRUE(flags.CmdAutoOK);
    EXPECT_EQ(flags.ProcMode, 0);
}

TEST_F(OpenForm, LogoSend)
{
    // The new logo has a leading underscore and an older one holds the final name. The send must
    // put the new file over the old one and leave no underscore copy.
    env.write("temp/_mlgitbl.fds", "new");
    env.write("temp/mlgitbl.fds", "stale");
    env.write("glyphex.ini", "[RESULT]\r\nmeltrin=true\r\n");
    // Checked inside the driver call because DataOrigin is 3 only while sending; by the time the
    // click returns it is 0 again.
    windows.driver = [](Flags& f) { EXPECT_EQ(f.DataOrigin, 3); };
    logic.logoMakeClick();
    // The window hides before the logo tool starts and comes back as the last step, after the
    // temporary files are deleted.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"hidden", "glyphex", "MRS", "logo data 6", "driver 51 logo",
                                                     "deltemp", "shown"}));
    EXPECT_EQ(read("temp\\mlgitbl.fds"), "new");
    EXPECT_FALSE(has("temp\\_mlgitbl.fds"));
    EXPECT_FALSE(flags.LogoTransfer);
    EXPECT_EQ(flags.DataOrigin, 0);
    // The slot passed to makeLogoData, 6, is also what stays in LogoIsHeader.
    EXPECT_EQ(flags.LogoIsHeader, 6);
}

TEST_F(OpenForm, LogoSendThatCannotGo)
{
    struct Case {
        const char* name;
        const char* result;  // nullptr: no key
        bool starts, data;
        std::vector<std::string> log;
        const char* box;
        int dataOrigin;
    };
    // The result must be exactly "true": capitals or a missing key count as no logo, and the
    // window returns without a box. With missing logo data the MRS step has already run, so the
    // temporary files are deleted and DataOrigin is reset. When the tool fails to start, nothing
    // after it happens, even though the ini file says true.
    const Case cases[] = {
        {"capitals", "TRUE", true, true, {"hidden", "glyphex", "shown"}, nullptr, 3},
        {"no key", nullptr, true, true, {"hidden", "glyphex", "shown"}, nullptr, 3},
        {"logo data missing",
         "true",
         true,
         false,
         {"hidden", "glyphex", "MRS", "logo data 6", "deltemp", "shown"},
         "No logo",
         0},
        {"glyphex missing", "true", false, true, {"hidden", "glyphex", "shown"}, "Shell regist NG!", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.log.clear();
        boxes.clear();
        // Starts at 3 and not 0, so that a reset by the click can be told from a value left alone.
        flags.DataOrigin = 3;
        flags.LogoTransfer = false;
        env.write("glyphex.ini", c.result ? std::string("[RESULT]\r\nmeltrin=") + c.result + "\r\n" : "[RESULT]\r\n");
        // The file is rewritten behind the ini reader's back, so without this a case could still
        // see the value cached for the one before it.
        plat::ini::clearCache();
        windows.logoStarts = c.starts;
        windows.logoData = c.data;
        if (c.box)
            boxes.answer(ui::vbOK);
        logic.logoMakeClick();
        EXPECT_EQ(windows.log, c.log);
        if (c.box) {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, c.box);
            // A tool that does not start gets the critical style with OK and Cancel; missing logo
            // data gets a plain warning.
            EXPECT_EQ(boxes.boxes()[0].style, c.starts ? ui::vbExclamation : ui::vbOKCancel + ui::vbCritical);
        }
        EXPECT_FALSE(flags.LogoTransfer);
        // Untouched when nothing was sent; reset once the send flags were ours.
        EXPECT_EQ(flags.DataOrigin, c.dataOrigin);
    }
}

}  // namespace
