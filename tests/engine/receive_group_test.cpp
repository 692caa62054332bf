// Received files placed as a group: a department, a PLU file of two
// generations and a block file received in-process on an in-memory line, the
// run killed at each of its file steps. After the roll (the engine's next
// run, or the communication program's after an engine that ended without a
// result) each register file's files are all old or all new, and no staged
// file or intent is left.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>

#include "conv/conversion.h"
#include "conv/convtables.h"
#include "link/cmdfile.h"
#include "link_pipe.h"
#include "plat/filegroup.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "exchange/commandrun.h"

using namespace engine;
using namespace pipetest;

namespace {

std::string hex(const std::vector<std::uint8_t>& b)
{
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (auto c : b) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

std::string hexN(std::size_t v, int n)
{
    static const char* d = "0123456789ABCDEF";
    std::string s(std::size_t(n), '0');
    for (int i = n - 1; i >= 0; --i, v >>= 4)
        s[std::size_t(i)] = d[v & 15];
    return s;
}

// The frames the register sends for one register file of the ecr fixtures,
// as the register simulator makes them.
std::vector<std::string> registerFrames(const std::string& id)
{
    const std::string fix = std::string(std::getenv("KV_SOURCE_DIR")) + "/tests/fixtures/ecr/";
    std::string fdsText = plat::testing::linesOf(plat::testing::readAll(fix + id + ".fds")).at(0);
    std::vector<std::uint8_t> fds;
    for (std::size_t i = 0; i + 1 < fdsText.size(); i += 2)
        fds.push_back(std::uint8_t(std::stoi(fdsText.substr(i, 2), nullptr, 16)));
    const int gens = fds[7] <= 1 ? 1 : fds[7];
    const bool block = fds[0] == 0;
    std::vector<std::string> frames;
    for (int g = 1; g <= gens; ++g) {
        auto h = fds;
        h[7] = std::uint8_t(gens == 1 ? 0 : g);
        frames.push_back("/HDR1/" + hex(h));
        auto data = plat::testing::linesOf(
            plat::testing::readAll(fix + id + (g == 1 ? std::string(".dat") : ".00" + std::to_string(g))));
        if (block) {
            std::string all;
            for (auto& l : data)
                all += l;
            std::size_t n = all.size();  // the fixtures' block files fit one frame
            frames.push_back(hexN(0, 4) + hexN(n / 2, 4) + "01" + all);
        } else {
            // The fixtures' few records fit one frame.
            std::string f = (fds[9] == 0 ? hexN(1, 4) : "0000") + hexN(data.size(), 2) + "01";
            for (auto& l : data)
                f += l;
            frames.push_back(f);
        }
    }
    return frames;
}

// Answers the call and command frames, and for each receive line sends the
// next batch of frames, then EOT.
struct Register {
    std::deque<std::vector<std::string>> batches;
    std::deque<std::string> sending;
    bool active = false;
    int digit = 0;
    std::vector<Reply> operator()(const std::string& unit)
    {
        if (unit.size() >= 4 && unit.compare(0, 3, "\x04\x04\x04") == 0 && unit.back() == '\x05')
            return {{kAck}};
        if (unit == kEnq)
            return {{kAck}};
        if (unit[0] == '\x02' && unit.back() == '\r')
            return {{kAck}};
        if (unit == kEot && !active && !batches.empty()) {
            sending.assign(batches.front().begin(), batches.front().end());
            batches.pop_front();
            active = true;
            digit = 0;
            return {{kEnq}};
        }
        if (unit == kAck && active) {
            if (sending.empty()) {
                active = false;
                return {{kEot}};
            }
            std::string f = frame(digit, sending.front());
            sending.pop_front();
            digit = (digit + 1) % 10;
            return {{f}};
        }
        return {};
    }
};

// Each group: its final files in W.
const std::map<std::string, std::vector<std::string>> kGroups = {
    {"dept", {"dept.DAT", "dept.FDS"}},
    {"plu", {"plu.DAT", "plu.002", "plu.FDS"}},
    {"blk", {"blk.DAT", "blk.FDS"}},
};

struct ReceiveGroup : ::testing::Test {
    plat::testing::ScopedEnv env;
    ManualClock clock;
    ClockCells cells{clock, 10};
    std::shared_ptr<Wire> wire = std::make_shared<Wire>(clock);
    std::shared_ptr<Register> reg = std::make_shared<Register>();
    ConversionEngine& conv = ConversionEngine::instance();
    std::unique_ptr<Transfer> t;
    std::string w;  // native work folder

    static void SetUpTestSuite()
    {
        const char* inst = std::getenv("KV_INSTALL_DIR");
        ASSERT_NE(inst, nullptr);
        ASSERT_EQ(LoadConversionTables(plat::toWindows(std::string(inst) + "/Communicator")).result, 0);
    }
    void SetUp() override
    {
        env.write("MELTRIN.INI", "[Meltrin Etc]\r\nTextConv=1\r\n[Serial Port Information]\r\nPLUTextIdx=0\r\n");
        ASSERT_TRUE(plat::setCurrentDirectory(env.winPath()));
        conv.setStartFolder(env.winPath());
        wire->peer = [r = reg](const std::string& u) { return (*r)(u); };
        t = std::make_unique<Transfer>(cells, conv, opener(wire));
        t->consoleFd = -1;
        w = env.path() + "/w";
        const std::string ww = plat::toWindows(w);
        env.write("R.CMD", "1,1,1,1,LOG\r\n/21-00/01///B000/;" + ww + "\\dept\r\n/20-00/11///B000/;" + ww +
                               "\\plu\r\n/20-00/D0///B000/;" + ww + "\\blk\r\n");
        env.write("FF.CMD", "1,1,1,1,LOG\r\n/FF-00/\r\n");
    }
    void oldState()
    {
        std::filesystem::remove_all(w);
        for (const auto& [g, files] : kGroups)
            for (const auto& f : files)
                env.write("w/" + f, "old " + f + "\r\n");
        reg->batches = {registerFrames("01"), registerFrames("11"), registerFrames("D0")};
        reg->active = false;
    }
    std::map<std::string, std::string> state()
    {
        std::map<std::string, std::string> s;
        for (const auto& e : std::filesystem::directory_iterator(w))
            s[e.path().filename().string()] = plat::testing::readAll(e.path().string());
        return s;
    }
    std::string intent() const { return env.winPath() + "\\" + cmdfile::kReceivedGroupIntent; }
};

TEST_F(ReceiveGroup, KilledAtEveryFileStepEachGroupIsAllOldOrAllNew)
{
    oldState();
    const auto before = state();
    ASSERT_EQ(t->RunCommandFile("R.CMD"), 0);
    const auto after = state();
    for (const auto& [g, files] : kGroups)
        for (const auto& f : files)
            ASSERT_NE(before.at(f), after.at(f)) << f;
    ASSERT_EQ(after.size(), before.size());

    for (int pass = 0; pass < 2; ++pass) {
        int kills = 0;
        for (int step = 1; step < 400; ++step) {
            oldState();
            auto end = plat::testing::runKilledAtFileStep(step, [&] { return t->RunCommandFile("R.CMD") == 0; });
            if (end == plat::testing::StepEnd::Done)
                break;
            ASSERT_EQ(end, plat::testing::StepEnd::Killed) << "step " << step;
            ++kills;
            // Pass 0: the engine's next run rolls first; pass 1: the
            // communication program after an engine without a result.
            if (pass == 0) {
                reg->batches.clear();
                ASSERT_EQ(t->RunCommandFile("FF.CMD"), 0);
            } else {
                ASSERT_TRUE(plat::rollFileGroup(intent()));
            }
            const auto now = state();
            for (const auto& [g, files] : kGroups) {
                bool allOld = true, allNew = true;
                for (const auto& f : files) {
                    allOld = allOld && now.count(f) && now.at(f) == before.at(f);
                    allNew = allNew && now.count(f) && now.at(f) == after.at(f);
                }
                EXPECT_TRUE(allOld || allNew) << "pass " << pass << " step " << step << " group " << g;
            }
            EXPECT_EQ(now.size(), before.size()) << "pass " << pass << " step " << step << ": a staged file left";
            EXPECT_FALSE(plat::exists(intent())) << "pass " << pass << " step " << step;
            for (const auto& e : std::filesystem::directory_iterator(env.path()))
                EXPECT_EQ(e.path().filename().string().find("MeltrnRs.grp"), std::string::npos)
                    << "pass " << pass << " step " << step << ": " << e.path();
        }
        EXPECT_GT(kills, 10) << "pass " << pass;
        std::printf("pass %d: killed at each of %d file steps\n", pass, kills);
    }
}

// kavora empties the work files before a receive: a leftover intent and its
// staged files go with them and are never placed later.
TEST_F(ReceiveGroup, DiscardedGroupIsNeverPlaced)
{
    oldState();
    const auto before = state();
    plat::FileGroupWriter group(intent());
    ASSERT_TRUE(group.stage(plat::toWindows(w) + "\\dept.DAT", "new"));
    ASSERT_TRUE(group.stage(plat::toWindows(w) + "\\dept.FDS", "new"));
    // A staged file survives the atomic writer's sweep of dead temporaries.
    ASSERT_TRUE(plat::writeFileAtomic(plat::toWindows(w) + "\\other.txt", "x"));
    EXPECT_TRUE(std::filesystem::exists(w + "/" + plat::stagedNameOf("dept.DAT")));
    plat::discardFileGroup(intent());
    EXPECT_FALSE(plat::exists(intent()));
    EXPECT_TRUE(plat::rollFileGroup(intent()));
    auto now = state();
    now.erase("other.txt");
    EXPECT_EQ(now, before);
}

}  // namespace
