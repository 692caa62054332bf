// The sales upload driver over a double of the windows it opens.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "sales/upload.h"
#include "sales_fixture.h"

using namespace sales;

namespace {

// The sales window's choice, the settings dialog and the wait window as
// scripted answers; every call is logged.
struct Windows : UploadPorts {
    explicit Windows(kavora::TransferRun& f) : f(f) {}
    kavora::TransferRun& f;
    SalesChoice ticked;
    bool settingsOK = true;
    bool commOK = true, commFailed = false;
    std::vector<std::string> log;

    SalesChoice choice() override { return ticked; }
    void runSettingsDialog() override
    {
        log.push_back("settings");
        f.DlgResult = settingsOK;
    }
    void showWaitWindow() override
    {
        log.push_back("wait");
        f.CommOK = commOK;
        f.CommFailed = commFailed;
    }
    void restorePointer() override { log.push_back("pointer"); }
    void killTempDatFile() override { log.push_back("kill"); }
    void deleteWorkFiles() override { log.push_back("delete"); }
    void toWindowsDrive() override { log.push_back("drive"); }
    void chDirProgramDir() override { log.push_back("chdir"); }
};

std::string joined(const std::vector<std::string>& log)
{
    std::string s;
    for (const std::string& l : log)
        s += (s.empty() ? "" : " ") + l;
    return s;
}

}  // namespace

class SalesUpload : public SalesFixture {};

// The sales window's boxes and the doubles' answers -> calls and run state.
TEST_F(SalesUpload, Outcomes)
{
    struct Case {
        const char* name;
        bool anyTicked, settingsOK, commOK, commFailed;
        const char* calls;
        bool transferOK, commDone, editor;
        const char* kind;
    };
    const Case cases[] = {
        {"nothing ticked", false, true, true, false, "kill drive chdir", false, false, true, ""},
        {"settings cancelled", true, false, true, false, "settings kill drive chdir", false, true, true, ""},
        {"uploaded", true, true, true, false, "settings delete wait pointer kill drive", true, true, true,
         "IndividualData"},
        // Without an answer the driver leaves EditorStarted as it was.
        {"register failed", true, true, false, true, "settings delete wait", false, false, true, "IndividualData"},
        {"answered, then failed", true, true, true, true, "settings delete wait", false, true, false, "IndividualData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kavora::TransferRun run;
        run.EditorStarted = true;  // left over from an earlier upload
        Windows w(run);
        if (c.anyTicked)
            w.ticked.x1Trans = 1;
        w.settingsOK = c.settingsOK;
        w.commOK = c.commOK;
        w.commFailed = c.commFailed;
        auto& list = kavora::transferLists().SalesFileList;
        list[3].Selected = 1;  // a stale mark goes first
        UploadDriver(run, w).load();
        EXPECT_EQ(joined(w.log), c.calls);
        EXPECT_EQ(run.TransferOK, c.transferOK);
        EXPECT_EQ(run.CommDone, c.commDone);
        EXPECT_FALSE(run.CommOK);
        EXPECT_EQ(run.EditorStarted, c.editor);
        EXPECT_EQ(run.TransferKind, c.kind);
        EXPECT_EQ(list[0].Selected, c.anyTicked ? 1 : 0);
        EXPECT_EQ(list[3].Selected, 0);
    }
}
