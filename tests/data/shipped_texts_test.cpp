// Every text several windows share, read from the staged Mes_Text.ini the
// way the windows read it: one wording for all its users.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "kavora/mssage.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "plat/ini.h"
#include "plat/testing.h"

namespace {

// Copies the staged Mes_Text.ini into a scratch folder and checks the wording that the program's
// own lookups give back. The fixture writes the copy, resets the process, points the folders at it
// and drops cached ini data, all before the test body runs. The body then walks two tables, one
// looked up by section and key, the other by group and number.
class ShippedTexts : public ::testing::Test {
protected:
    ShippedTexts()
    {
        std::ifstream f(std::string(std::getenv("KV_INSTALL_DIR")) + "/Mes_Text.ini", std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        env.write("Mes_Text.ini", s.str());
        // These states belong to the process, not to the fixture, so they outlive a test. Without
        // this sequence a lookup could answer from an earlier folder or file.
        kavora::resetProcessState();
        kavora::setAllFolders(env.winPath());
        plat::ini::clearCache();
    }
    // The folders set above point into this environment, so it has to last through the lookups; as
    // a member it does.
    plat::testing::ScopedEnv env;
};

}  // namespace

TEST_F(ShippedTexts, SharedKeysHaveOneWording)
{
    // A key is unique only within its section: mes1 stands in four sections here, with a different
    // text in each.
    struct Key {
        const char* section;
        const char* key;
        const char* text;
    } keys[] = {
        {"Window Title", "Title", "Kavora"},
        {"About Dialog", "mes1", "Kavora"},
        {"About Dialog", "mes2", "Register programming and logo tools"},
        {"About Dialog", "mes3", "Version 1.0"},
        {"MENU", "HelpAbout", "&About Kavora"},
        {"Print Dialog", "mes1", "Print"},
        {"Print Dialog", "ng_mes", "The printer cannot be used."},
        {"Print Dialog", "ng_title", "Print"},
        {"Communication Wait Dialog", "CommLabel", "Communicating with the register..."},
        {"Communication Wait Dialog", "sub_mes5", "Check the cable and that the register is switched on."},
        {"Load/Save", "Title", "Tasks for the register"},
        {"Image Dialog", "mes1", "Logo preview"},
        {"Image Confirm Dialog", "mes1", "Next, choose the picture (BMP or PCX) for the logo."},
    };
    for (const Key& k : keys)
        EXPECT_EQ(kavora::GetMesText(k.section, k.key), k.text) << k.section << " " << k.key;

    // Numbers repeat between groups, so both are needed: 0/1 is about the report, 90/1 about the
    // communication program.
    struct Numbered {
        int group, number;
        const char* text;
    } numbered[] = {
        {0, 1, "The report cannot be opened."},
        {0, 4, "(no data)"},
        {0, 6, "The program is already running."},
        {0, 7, "Do you want to quit?"},
        {0, 15, "There is no record with this code."},
        {0, 31, "The value is not accepted."},
        {0, 38, "The value is not a number."},
        {1, 8, "Save Changes"},
        {1, 10, "Data File"},
        {1, 11, "Warning"},
        {1, 21, "Input Check"},
        {90, 1, "The communication program cannot be started: "},  // the quotes keep the blank
        {90, 2, "The transfer failed."},
        {90, 3, "The register line is not ready."},
        {90, 4, "The register ended the transfer."},
        {90, 5, "The register did not answer."},
        {90, 6, "The register stopped sending."},
        {90, 7, "The line to the register was lost."},
        {90, 8, "The register is not an RQ-K517V."},
        {90, 9, "The communication program ended without a result."},
    };
    for (const Numbered& n : numbered)
        EXPECT_EQ(kavora::GetMessageText(n.group, n.number), n.text) << n.group << " " << n.number;
    // The pair 90/5 has a main text in the table above and this second one, which must equal
    // sub_mes5 of the wait dialog.
    EXPECT_EQ(kavora::GetSubMessageText(90, 5), "Check the cable and that the register is switched on.");
}
