/*
 * Drives the wizard from screens defined in an INI text to the command file it makes. next()
 * follows the screen numbers of the chosen items along the path in Steps, collecting the file
 * name, the terminal number and the summary on the way. Once it returns true on the final page,
 * FinishWizard or MakeWizardCmdFile turns that state and the editor's text into the temporary
 * command file. The text parsers are tested on their own, and the last test walks the INI file of
 * the source tree, for which KV_SOURCE_DIR must be set.
 */
#include <gtest/gtest.h>

#include "dial_support/dial_fakes.h"
#include "plat/fs.h"
#include "plat/testing.h"
#include "program/shared_procs.h"
#include "wizard/wizard_model.h"

#include <cstdlib>

#include "plat/path.h"

using namespace comm;
using namespace comm::testing;

namespace {

// Screen 0 (options) -> 1 (list: PLU with a file, department without) ->
// 112 (terminal number) -> 200 (final: run or save).
const std::string kTree =
    "[Wizard comm Information]\r\nImageFileName=wizard.bmp\r\nLogFilePath=C:\\W\\MELTRIN.LOG\r\n"
    "[Serial Port Information]\r\nComPortIdx=0\r\nDataRateIdx=1\r\nDuplexTypeIdx=1\r\n"
    "[Screen 000 Information]\r\nItemKind=3\r\nMsgLineCnt=1\r\nItemCnt=1\r\nCancelButton=Cancel\r\n"
    "BackButton=Back\r\nNextButton=Next\r\nMsgLine01=Welcome\r\nItem01=Start,1,0\r\nDefaultPos=-1\r\n"
    "[Screen 001 Information]\r\nItemKind=2\r\nMsgLineCnt=1\r\nItemCnt=2\r\nCancelButton=Cancel\r\n"
    "BackButton=Back\r\nNextButton=Next\r\nMsgLine01=What?\r\nItem01=Receive PLU data,112,1\r\n"
    "Item02=Receive department data,112,0\r\nItem01FileName=C:\\DATA\\PLU.TXT\r\nDefaultPos=0\r\n"
    "ItemSeqNo01=11\r\nItemSeqNo02=12\r\n"
    "[Screen 112 Information]\r\nItemKind=1\r\nMsgLineCnt=1\r\nItemCnt=1\r\nCancelButton=Cancel\r\n"
    "BackButton=Back\r\nNextButton=Next\r\nMsgLine01=Terminal\r\nItem01=Terminal No.,200,0\r\nItemLen01=6\r\n"
    "ItemInpLimit01=0,1,999999\r\nDefaultPos=0\r\nItemSeqNo01=1\r\n"
    "[Screen 200 Information]\r\nItemKind=3\r\nMsgLineCnt=1\r\nItemCnt=2\r\nCancelButton=Cancel\r\n"
    "BackButton=Back\r\nNextButton=Finish\r\nMsgLine01=Done\r\nItem01=Run now,-1,0\r\n"
    "Item02=Save as a file,-1,0\r\nDefaultPos=0\r\n"
    "[CmdFile Data Information]\r\n11_1=/20-00/11///B000/;\r\n12_1=/20-00/12///B000/\r\n";

// Holds everything one walk needs. Members are constructed in the order they are declared, so st,
// profile, msg and dialogs must stay ahead of the members that are built from them. env comes
// first and is therefore destroyed last, after the objects that work in its folder.
struct Rig {
    explicit Rig(const std::string& tree = kTree)
        : profile(tree), messenger(st), ini(profile, messenger), model(st, profile, msg, dialogs)
    {
        st.setProgramFolder(env.winPath());
        st.g_ErrorFileMode = 0;  // numbers of the shared procedures go to error.txt
        st.g_ExeTitle = "MELTRIN";
    }
    // Screen 0 -> screen 1 -> choose list entry `entry` -> 112.
    void walkTo112(int entry)
    {
        // A failed ASSERT leaves only this helper, and the calling test carries on after it.
        ASSERT_TRUE(model.open());
        // Screen 0 has DefaultPos=-1 and nothing is picked here, yet next() must reach screen 1,
        // the target of its only item.
        model.next();
        ASSERT_EQ(model.Steps[model.StepTop].ScreenNo, 1);
        // Entry 0 carries flag 1 and makes the following next() ask for a file, so the test must
        // queue a dialog answer before the walk. Entry 1 has flag 0 and asks for none.
        model.page.selected = entry;
        model.next();
        ASSERT_EQ(model.Steps[model.StepTop].ScreenNo, 112);
    }
    plat::testing::ScopedEnv env;
    CommState st;
    MemProfile profile;
    RecordMessages msg;
    Messenger messenger;
    MeltrinIni ini;
    ui::ScriptedFileDialogs dialogs;
    WizardModel model;
};

std::string cmdTmp()
{
    auto r = plat::readFile(CmdTmpPath());
    // The marker makes a missing file fail the comparison with a readable text instead of
    // dereferencing an empty result.
    return r ? *r : std::string("<missing>");
}

TEST(WizardParse, ItemTexts)
{
    // An item text is caption, next screen and flag. Blanks around the numbers are accepted. An
    // empty or blank flag fails without a box, while a missing field or a next screen that is not
    // a number gives box 0. "PLU,data,5,0" fails because "data" stands where the number belongs.
    struct Case {
        const char* text;
        bool ok;
        int next, flag;
        std::vector<int> messages;
    } cases[] = {
        {"PLU data,5,0", true, 5, 0, {}},   {"PLU data, 5 , 1 ", true, 5, 1, {}}, {"PLU data,5,", false, 0, 0, {}},
        {"PLU data,5,  ", false, 0, 0, {}}, {"PLU data,5", false, 0, 0, {0}},     {"PLU,data,5,0", false, 0, 0, {0}},
        {"PLU data", false, 0, 0, {0}},     {"PLU data,x,0", false, 0, 0, {0}},
    };
    for (const auto& c : cases) {
        RecordMessages msg;
        std::string cap;
        std::int16_t next = 0, flag = 0;
        EXPECT_EQ(WizardModel::ParseItemText(c.text, cap, next, flag, &msg, "W"), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(cap, "PLU data");
            EXPECT_EQ(next, c.next);
            EXPECT_EQ(flag, c.flag);
        }
        EXPECT_EQ(msg.numbers(), c.messages) << c.text;
    }
}

TEST(WizardParse, InputLimits)
{
    // A rule is kind, minimum and maximum. A kind that is not a number counts as 1, and with kind
    // 1 both bounds stay 0. A missing maximum drops the minimum as well ("0,5" gives 0 and 0), but
    // a maximum too large for 32 bits becomes 0 and leaves the minimum at 1.
    struct Case {
        const char* rule;
        int kind, min, max;
        bool ranged;
    } cases[] = {
        {"0,1,99", 0, 1, 99, true},
        {"0,0,99", 0, 0, 99, false},
        {"1,1,99", 1, 0, 0, false},
        {" 0,1,99 ", 0, 1, 99, true},
        {"0,1,12345678901", 0, 1, 0, false},
        {",1,99", 0, 0, 0, false},
        {"0", 0, 0, 0, false},
        {"0,5", 0, 0, 0, false},
        {"x,1,2", 1, 0, 0, false},
        {"0,9,3", 0, 9, 3, false},
    };
    for (const auto& c : cases) {
        const InputLimit l = WizardModel::ParseInputLimit(c.rule);
        EXPECT_EQ(l.kind, c.kind) << c.rule;
        EXPECT_EQ(l.min, c.min) << c.rule;
        EXPECT_EQ(l.max, c.max) << c.rule;
        // In these cases a range applies only with kind 0, a minimum above 0 and a maximum above
        // the minimum. "0,9,3" keeps its numbers but is not ranged.
        EXPECT_EQ(l.ranged(), c.ranged) << c.rule;
    }
}

TEST(WizardParse, TransferRewriteOnlyAtLineStart)
{
    // Only a /20- that opens the text, after blanks at most, becomes /21-. After "REM " or further
    // along the line it stays as it is.
    EXPECT_EQ(rewriteLastTransfer("/20-00/01///B000/;X"), "/21-00/01///B000/;X");
    EXPECT_EQ(rewriteLastTransfer("  /20-00/"), "  /21-00/");
    EXPECT_EQ(rewriteLastTransfer("REM /20-00/"), "REM /20-00/");
    EXPECT_EQ(rewriteLastTransfer("/10-00/;/20-"), "/10-00/;/20-");
}

TEST(Wizard, RunWalkWritesHeaderAndCommand)
{
    Rig r;
    r.dialogs.answer("C:\\DATA\\PLU.TXT");
    r.walkTo112(0);
    // Terminal number 1 is filled with zeros to the six digits of ItemLen01.
    EXPECT_EQ(r.model.page.boxes[0].text, "000001");
    ASSERT_EQ(r.dialogs.requests().size(), 1u);
    EXPECT_EQ(r.dialogs.requests()[0].initialDir, "C:\\DATA");  // the last file is proposed
    EXPECT_EQ(r.dialogs.requests()[0].fileName, "PLU.TXT");
    EXPECT_EQ(r.dialogs.requests()[0].flags, 0x0804);
    // The extension is dropped and the path is padded to 256 characters, 11 + 245. This replaces
    // the entry that was proposed in the dialog.
    EXPECT_EQ(r.profile.raw("Screen 001 Information", "Item01FileName"), "C:\\DATA\\PLU" + std::string(245, ' '));
    r.model.next();  // 112 -> final
    ASSERT_EQ(r.model.Steps[r.model.StepTop].ScreenNo, 200);
    EXPECT_EQ(r.model.summary[0], "Receive PLU data");
    EXPECT_EQ(r.model.summary[1], "Terminal No. [000001] ");
    EXPECT_EQ(r.model.commandKey(), "11_1");
    EXPECT_TRUE(r.model.next());  // final page

    std::string editor;
    bool ran = false;
    WizardFinish f;
    f.setEditorText = [&](const std::string& t) { editor = t; };
    // ran becomes true only if the callback is called while g_ModemMode is 0, so the mode is
    // checked at the moment the run starts.
    f.runStatus = [&] { ran = r.st.g_ModemMode == 0; };
    ASSERT_TRUE(FinishWizard(r.model, r.st, r.ini, r.msg, r.dialogs, f));
    // The header holds the terminal number, ComPortIdx 0 plus one, DataRateIdx 1, DuplexTypeIdx 1
    // and the log path. The chosen path is appended to the command after its closing semicolon.
    const std::string want = "000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/20-00/11///B000/;C:\\DATA\\PLU\r\n";
    EXPECT_EQ(cmdTmp(), want);
    EXPECT_EQ(editor, want);
    EXPECT_TRUE(ran);
    EXPECT_EQ(r.st.g_CmdFilePath, CmdTmpPath());
    EXPECT_EQ(r.st.g_LoadedText, "");
    EXPECT_TRUE(r.msg.boxes.empty());
}

// The file the wizard writes and the text it hands back to the editor, for
// the texts an editor can hold. A text too short for a header gets the built
// header alone in the file; blanks alone count as an empty text; a text that
// ends its last line gets no empty line before the wizard's.
TEST(Wizard, CommandFileAndEditorTextForEachEditorText)
{
    // hdr is the header built from the settings and own is one already in the editor. They differ
    // in terminal, rate and duplex, so the result shows which of them was kept.
    const std::string hdr = "000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n";
    const std::string own = "000009,1,2,0,C:\\W\\MELTRIN.LOG\r\n";
    const std::string line = "/20-00/11///B000/;C:\\DATA\\PLU\r\n";
    struct Case {
        const char* name;
        std::string text;
        bool opened;  // the text is the editor's file, read again from disk
        // file is expected on disk and editor in g_LoadedText. They differ only for the short
        // text, which stays in front of the header in the editor but is left out of the file.
        std::string file, editor;
    } cases[] = {
        {"empty", "", false, hdr + line, hdr + line},
        {"three blanks", "   ", false, hdr + line, hdr + line},
        {"short text", "  ABCDEF ", false, hdr + line, "  ABCDEF " + hdr + line},
        {"header alone", own, false, own + line, own + line},
        {"header and lines", own + "/99-00/\r\n/20-00/;X\r\n", false, own + "/99-00/\r\n/21-00/;X\r\n" + line,
         own + "/99-00/\r\n/21-00/;X\r\n" + line},
        {"a line without CR LF", "/20-00/;X", false, "/21-00/;X\r\n" + line, "/21-00/;X\r\n" + line},
        {"last transfer not first", own + "/20-00/01///B000/;C:\\D\\DEPT\r\n/10-00/;C:\\D\\X\r\n", false,
         own + "/20-00/01///B000/;C:\\D\\DEPT\r\n/10-00/;C:\\D\\X\r\n" + line,
         own + "/20-00/01///B000/;C:\\D\\DEPT\r\n/10-00/;C:\\D\\X\r\n" + line},
        {"opened file", own + "/20-00/01///B000/;C:\\D\\DEPT", true, own + "/21-00/01///B000/;C:\\D\\DEPT\r\n" + line,
         own + "/21-00/01///B000/;C:\\D\\DEPT\r\n" + line},
        // The file holds no transfer line: it keeps its header, so a save over
        // it does not lose it.
        {"opened header alone", own, true, own + line, own + line},
    };
    // A /20- line turns into /21- where it is the last line before the wizard's own. Where a /10-
    // line follows it, both stay unchanged.
    for (const auto& c : cases) {
        Rig r;
        if (c.opened) {
            r.env.write("OPEN.CMD", c.text);
            r.st.g_CommandLine = r.env.winPath() + "\\OPEN.CMD";
            // This text must not appear in the result, which proves that an opened file is read
            // from disk and not taken from memory.
            r.st.g_LoadedText = "stale";
        } else {
            r.st.g_LoadedText = c.text;
        }
        r.dialogs.answer("C:\\DATA\\PLU.TXT");
        r.walkTo112(0);
        r.model.next();
        ASSERT_TRUE(r.model.next());
        ASSERT_TRUE(MakeWizardCmdFile(r.model, r.st, r.ini, r.msg, "W")) << c.name;
        EXPECT_EQ(cmdTmp(), c.file) << c.name;
        EXPECT_EQ(r.st.g_LoadedText, c.editor) << c.name;
        EXPECT_TRUE(r.msg.boxes.empty()) << c.name;
    }
}

TEST(Wizard, FileChoicesAndBackClearsAbandonedFile)
{
    {
        Rig r;
        r.dialogs.answer("C:\\MY.DATA\\PLU.TXT");
        r.walkTo112(0);
        // Only the extension of the file name is cut; the dot in the folder name stays.
        EXPECT_EQ(r.model.ItemFileName, "C:\\MY.DATA\\PLU");
    }
    {
        Rig r;
        // The semicolon stands in front of the path in a command line. A name that contains one is
        // refused with box 0, and no file name is kept.
        r.dialogs.answer("C:\\W\\a;b.txt");
        ASSERT_TRUE(r.model.open());
        r.model.next();
        r.model.page.selected = 0;
        r.model.next();
        EXPECT_EQ(r.model.Steps[r.model.StepTop].ScreenNo, 1);  // page stays
        ASSERT_EQ(r.msg.boxes.size(), 1u);
        EXPECT_EQ(r.msg.boxes[0].number, 0);
        EXPECT_EQ(r.model.ItemFileName, "");
    }
    Rig r;
    r.dialogs.answer("C:\\DATA\\PLU.TXT");
    r.walkTo112(0);
    r.model.back();
    EXPECT_EQ(r.model.Steps[r.model.StepTop].ScreenNo, 1);
    EXPECT_EQ(r.model.page.selected, 0);  // the remembered entry
    EXPECT_EQ(r.model.ItemFileName, "");
    // The second entry needs no file. If back() had left the earlier name in ItemFileName, it
    // could end up in this command.
    r.model.page.selected = 1;
    r.model.next();
    r.model.next();
    ASSERT_TRUE(r.model.next());
    ASSERT_TRUE(MakeWizardCmdFile(r.model, r.st, r.ini, r.msg, "W"));
    EXPECT_EQ(cmdTmp(), "000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/20-00/12///B000/\r\n");
}

TEST(Wizard, TerminalNumberEntry)
{
    // The limits come from ItemInpLimit01, 1 to 999999. A number outside them or a text that is no
    // number gives message 103, an empty box gives 102.
    struct Case {
        const char* text;
        int message;
        std::int32_t terminal;
    } cases[] = {{"000025", 0, 25}, {"0", 103, 1}, {"1000000", 103, 1}, {"", 102, 1}, {"12a", 103, 1}};
    for (const auto& c : cases) {
        Rig r;
        r.walkTo112(1);
        r.model.page.boxes[0].text = c.text;
        r.model.next();
        if (c.message) {
            EXPECT_EQ(r.msg.numbers(), std::vector<int>{c.message}) << c.text;
            EXPECT_EQ(r.model.Steps[r.model.StepTop].ScreenNo, 112) << c.text;
            EXPECT_EQ(r.model.summary[1], "") << c.text;
        } else {
            EXPECT_EQ(r.model.summary[1], "Terminal No. [000025] ");
            ASSERT_TRUE(r.model.next());
            ASSERT_TRUE(MakeWizardCmdFile(r.model, r.st, r.ini, r.msg, "W"));
            EXPECT_EQ(cmdTmp().substr(0, 7), "000025,");
        }
        // A refused entry leaves the terminal number at its initial 1.
        EXPECT_EQ(r.model.TerminalNo, c.terminal) << c.text;
    }
}

TEST(Wizard, SaveReplacesThroughACopyAndKeepsTheOldFileOnFailure)
{
    Rig r;
    const std::string target = r.env.winPath() + "\\NEW.CMD";
    r.env.write("NEW.CMD", "old");
    std::string caption;
    WizardFinish f;
    f.setEditorCaption = [&](const std::string& c) { caption = c; };
    // Replaces the copy step with one that fails, which must leave the target, the command line
    // and the caller's file as they were.
    f.copyFile = [](const std::string&, const std::string&) -> plat::Result<void> {
        return kv::unexpected(plat::Code{5});
    };
    r.walkTo112(1);
    r.model.next();
    r.model.page.selected = 1;  // save
    ASSERT_TRUE(r.model.next());
    r.dialogs.answer(target);
    EXPECT_FALSE(FinishWizard(r.model, r.st, r.ini, r.msg, r.dialogs, f));
    EXPECT_EQ(*plat::readFile(target), "old");
    EXPECT_EQ(r.msg.numbers(), std::vector<int>{0});
    EXPECT_EQ(r.st.g_CommandLine, "");

    // Without a replacement the real copy is made. The model is still on its final page, so
    // finishing can be repeated without walking the screens again, but the dialog needs a new
    // answer.
    f.copyFile = nullptr;
    r.dialogs.answer(target);
    bool saved = false;
    ASSERT_TRUE(FinishWizard(r.model, r.st, r.ini, r.msg, r.dialogs, f, &saved));
    EXPECT_TRUE(saved);
    EXPECT_EQ(*plat::readFile(target), cmdTmp());
    EXPECT_EQ(caption, "MELTRIN - NEW.CMD");
    EXPECT_EQ(r.st.g_CommandLine, target);
    // Target file, temporary file and handed-back text must all be equal after a save.
    EXPECT_EQ(r.st.g_LoadedText, cmdTmp());
}

TEST(Wizard, DefinitionErrorsAndCapacity)
{
    {
        // Screen 0 that is not an option page.
        Rig r("[Wizard comm Information]\r\nImageFileName=w.bmp\r\n[Screen 000 Information]\r\nItemKind=2\r\n"
              "MsgLineCnt=0\r\nItemCnt=0\r\nCancelButton=C\r\nBackButton=B\r\nNextButton=N\r\n");
        EXPECT_FALSE(r.model.open());
        EXPECT_EQ(r.msg.numbers(), std::vector<int>{101});
    }
    {
        // An empty image name stops open() with the same message 101 as a wrong first screen.
        Rig r("[Wizard comm Information]\r\nImageFileName=\r\n");
        EXPECT_FALSE(r.model.open());
        EXPECT_EQ(r.msg.numbers(), std::vector<int>{101});
    }
    // A chain of option pages 1 -> 2 -> ... deeper than the path holds.
    std::string tree = "[Wizard comm Information]\r\nImageFileName=w.bmp\r\n";
    for (int n = 0; n <= 14; ++n) {
        // insert() puts the opening bracket in front of the section name; the closing one follows
        // with the keys. Each screen leads to n + 1.
        tree += WizardModel::sectionOf(n).insert(0, "[") +
                "]\r\nItemKind=3\r\nMsgLineCnt=0\r\nItemCnt=1\r\n"
                "CancelButton=C\r\nBackButton=B\r\nNextButton=N\r\nItem01=Go," +
                std::to_string(n + 1) + ",0\r\nDefaultPos=0\r\nItemSeqNo01=" + std::to_string(n) + "\r\n";
    }
    Rig r(tree);
    ASSERT_TRUE(r.model.open());
    int pages = 0;
    // The first box ends the loop, and the limit of 20 keeps the test from running forever if none
    // appears.
    while (r.msg.boxes.empty() && pages < 20) {
        r.model.next();
        ++pages;
    }
    EXPECT_EQ(r.msg.numbers(), std::vector<int>{101});
    // The step that no longer fits is not entered: StepTop stays on the last index and the Next
    // button is disabled.
    EXPECT_EQ(r.model.StepTop, WizardModel::kSteps - 1);
    EXPECT_FALSE(r.model.page.nextEnabled);
}

TEST(Wizard, CancelEmptiesHandedText)
{
    Rig r;
    r.st.g_LoadedText = "abc";
    r.model.open();
    r.model.cancel();
    EXPECT_EQ(r.st.g_LoadedText, "");
}

}  // namespace

namespace {

TEST(Wizard, ShippedScreensOpenAndWalkToTheFinalPage)
{
    const char* src = std::getenv("KV_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    plat::testing::ScopedEnv env;
    CommState st;
    st.setProgramFolder(env.winPath());
    // A copy: the walk stores the chosen file names.
    auto shipped = plat::readFile(plat::toWindows(std::string(src) + "/data/communicator/MELTRIN.INI"));
    ASSERT_TRUE(shipped);
    IniProfile profile(plat::toWindows(env.write("MELTRIN.INI", *shipped)));
    RecordMessages msg;
    ui::ScriptedFileDialogs dialogs;
    WizardModel m(st, profile, msg, dialogs);
    ASSERT_TRUE(m.open());
    EXPECT_EQ(m.PageKind, 3);
    // Take the default answer of every page (and a file where one is asked).
    for (int i = 0; i < 12 && msg.boxes.empty(); ++i) {
        // An answer is queued on every round, whether or not the page asks for a file.
        dialogs.answer("C:\\DATA\\PLU.TXT");
        if (m.PageKind == 3 && m.page.selected < 0)
            m.page.selected = 0;
        if (m.next())
            break;
    }
    EXPECT_TRUE(msg.boxes.empty());
    // -1 is the next screen of the items on a final page, as in the tree above.
    EXPECT_EQ(m.page.options[0].tag, "-1");
    bool got = false;
    // The default is an empty text, so got and not the returned value tells whether the key
    // exists.
    profile.read("CmdFile Data Information", m.commandKey(), "", 256, &got);
    EXPECT_TRUE(got) << m.commandKey();
}

}  // namespace
