// One call puts every process-wide object of kavora's core back to its start
// state: a module that forgot to add its reset would leave its mark here.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "kavora/app.h"
#include "kavora/carddata.h"
#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/inputchk.h"
#include "kavora/print.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"

namespace {

TEST(ProcessReset, EveryObjectReturnsToItsStartState)
{
    kavora::globals().WorkDir = "C:\\ELSEWHERE\\";
    kavora::services().logSink = [](std::string_view) {};
    kavora::cardData().CurrentFileCode = "PLU";
    kavora::cardData().PluCodeList.assign(8, 'x');
    kavora::cardLists().CardTotal = 7;
    kavora::transferLists().ModelFileList.emplace_back();
    kavora::codeTables().XchgTableToEcr[65] = 0;
    kavora::appState().CardReady = 1;
    kavora::printState().PrintLineTop = 1440;
    kavora::LastFocusName() = "Text1";
    kavora::forms().makeTemplate = [](int) { return std::unique_ptr<kavora::TemplateWindow>(); };

    kavora::resetProcessState();

    EXPECT_EQ(kavora::globals().WorkDir, kavora::Globals{}.WorkDir);
    EXPECT_FALSE(kavora::services().logSink);
    EXPECT_EQ(kavora::cardData().CurrentFileCode, "");
    EXPECT_TRUE(kavora::cardData().PluCodeList.empty());
    EXPECT_EQ(kavora::cardLists().CardTotal, 0);
    EXPECT_TRUE(kavora::transferLists().ModelFileList.empty());
    EXPECT_EQ(kavora::codeTables().XchgTableToEcr[65], 65);  // every code as itself, as at start
    EXPECT_EQ(kavora::appState().CardReady, 0);
    EXPECT_EQ(kavora::printState().PrintLineTop, 0);
    EXPECT_EQ(kavora::LastFocusName(), "");
    EXPECT_FALSE(kavora::forms().makeTemplate);
}

}  // namespace
