// Result mapping and the provisional runner and table loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "command_runner.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "results/results.h"
#include "table_loader.h"

namespace fs = std::filesystem;

TEST(Results, MapLinkResult)
{
    const std::pair<std::uint16_t, int> cases[] = {
        {0x0000, 0},  {0x0001, 37}, {0x0002, 38}, {0x0003, 50}, {0x0100, 40}, {0x0200, 31}, {0x0300, 32},
        {0x0400, 33}, {0x0500, 34}, {0x0600, 50}, {0x0F00, 50}, {0x1000, 36}, {0x10FF, 36}, {0x1100, 50},
        {0x01FF, 40}, {0xFFFF, 50}};
    for (auto [status, result] : cases)
        EXPECT_EQ(engine::MapLinkResult(status), result) << std::hex << status;
}

TEST(Results, ConnectResult)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 41}, {2, 35}, {0x1000, 36}, {70, 70}, {71, 71}, {77, 77}};
    for (auto [outcome, result] : cases)
        EXPECT_EQ(engine::ConnectResult(outcome), result) << outcome;
}

TEST(ProvisionalRunner, CommandFiles)
{
    const std::string fx = std::getenv("LINK_FIXTURES");
    const std::pair<const char*, int> cases[] = {
        {"COMMAND1.CMD", 0}, {"command1.cmd", 0}, {"HDR4.CMD", 1},   {"HDR7.CMD", 1},    {"SEMI2.CMD", 1},
        {"EMPTYLINE.CMD", 1}, {"CODE01.CMD", 71}, {"EMPTY.CMD", 2}, {"MISSING.CMD", 2}};
    engine::ProvisionalCommandRunner runner;
    for (auto [name, result] : cases)
        EXPECT_EQ(runner.run(plat::toWindows(fx + "/" + name)), result) << name;
}

TEST(ProvisionalLoader, StopsAtTheFirstMissingTable)
{
    plat::testing::ScopedEnv env;
    const std::string fx = std::getenv("LINK_FIXTURES");
    for (const char* t : {"charcnv1.dat", "charcnv2.dat", "charcnv3.dat", "cnvfiltb.dat", "cnvramtb.dat"})
        fs::copy_file(fx + "/" + t, env.path() + "/" + t);
    auto load = [&] { return engine::provisional::LoadConversionTables(env.winPath()); };
    EXPECT_EQ(load().step, 0);
    EXPECT_EQ(load().result, 0);
    fs::rename(env.path() + "/cnvramtb.dat", env.path() + "/CNVRAMTB.DAT");  // names match in any case
    EXPECT_EQ(load().step, 0);
    const std::pair<const char*, int> missing[] = {{"CNVRAMTB.DAT", 15}, {"cnvfiltb.dat", 14}, {"charcnv3.dat", 12},
                                                   {"charcnv2.dat", 11}, {"charcnv1.dat", 10}};
    for (auto [name, step] : missing) {
        fs::remove(env.path() + "/" + name);
        auto r = load();
        EXPECT_EQ(r.step, step) << name;
        EXPECT_EQ(r.result, 60) << name;
    }
}
