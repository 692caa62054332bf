// Window-free start-up steps: the cipher answer rule and the currency digits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "msgbox/msgbox.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/settings.h"
#include "plat/testing.h"

namespace {

// Runs two start-up steps without a window, each against a fresh temporary environment. One test
// sends cipher requests to a stub library, whose return value and written answer are set through
// environment variables. The other reads the currency digits from a simulated WIN.INI while the
// model name is unusable. Process state is reset on both sides of every test because the steps
// leave their results in globals.
class Startup : public ::testing::Test {
protected:
    Startup()
    {
        std::filesystem::copy_file(KV_STUB_SCRAMBLE, env.path() + "/libscramble.so");
        kavora::resetProcessState();
    }
    ~Startup() override
    {
        kavora::resetProcessState();
        unsetenv("KV_STUB_SCRAMBLE_RETURN");
        unsetenv("KV_STUB_SCRAMBLE_WRITE_RESULT");
    }
    // Members are destroyed after the destructor body, so the reset there still finds the
    // environment and the scripted boxes alive.
    plat::testing::ScopedEnv env;
    ui::ScriptedMessageBoxes boxes;
};

TEST_F(Startup, ScrambleDataFileNeedsMinusOneAndResult)
{
    // Success needs both a return of -1 and a stored result. 65535 passes because its low 16 bits
    // are those of -1, while 0 fails even with a result preset and 1 fails even with one written.
    struct Case {
        const char* ret;
        bool writes, preset, want;
    } cases[] = {
        {"-1", true, false, true},    {"-1", false, false, false}, {"0", false, true, false},
        {"65535", false, true, true}, {"1", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ret) + (c.writes ? " writes" : "") + (c.preset ? " preset" : ""));
        env.write("scramble.ini", c.preset ? "[option]\r\nswitch=/r\r\n[result]\r\nfile2enc_dec=true\r\n"
                                           : "[option]\r\nswitch=/r\r\ndata_id=MRS\r\n");
        plat::ini::clearCache();
        kavora::globals().ProgramDir = plat::appendSlash(env.winPath());
        setenv("KV_STUB_SCRAMBLE_RETURN", c.ret, 1);
        setenv("KV_STUB_SCRAMBLE_WRITE_RESULT", c.writes ? "1" : "0", 1);
        EXPECT_EQ(kavora::ScrambleDataFile(), c.want);
        const std::string ini = kavora::globals().ProgramDir + "scramble.ini";
        // Checked in failing rounds too: the request goes into the file whatever the answer is.
        EXPECT_EQ(kavora::readIni(ini, "option", "switch"), "/e");
        EXPECT_EQ(kavora::readIni(ini, "option", "data_id"), "CUR");
    }
}

TEST_F(Startup, CurrencyDigitsAndMissingModel)
{
    struct Case {
        const char* digits;
        // Leading digits count and the value is capped at 4: "3abc" gives 3 and divisor 1000, "7"
        // gives 4 and 10000.
        int want, divisor;
    } cases[] = {{"0", 0, 1}, {"2", 2, 100}, {"3abc", 3, 1000}, {"7", 4, 10000}};
    env.write("kavora.ini", "[SYSTEM INFO]\r\nMACHINE_ID=NULL-ish\r\n");
    boxes.answerRestWith(ui::vbOK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        env.write("windows/WIN.INI", std::string("[intl]\r\niCurrDigits=") + c.digits + "\r\n");
        env.setSetting("Windows", "Folder", env.path() + "/windows");
        plat::ini::clearCache();
        kavora::EnvironCheck(env.winPath());
        EXPECT_EQ(kavora::globals().CurrencyDigits, c.want);
        EXPECT_EQ(kavora::globals().CurrencyDivisor, c.divisor);
        EXPECT_TRUE(kavora::globals().MachineName.empty());
    }
    // One box per round: a MACHINE_ID that merely begins with NULL counts as missing.
    ASSERT_EQ(boxes.boxes().size(), 4u);
    EXPECT_EQ(boxes.boxes()[0].text, "Nothing KAVORA.ini");
    EXPECT_EQ(boxes.boxes()[0].caption, "Environ Check");
}

}  // namespace
