// QUASTRAN as a process: the golden cases under golden/<Table>/<direction>/<case>
// ({in, before, expected}: in goes to the source folder, before to the
// destination folder; afterwards the destination holds exactly expected/,
// files starting with "." in expected/ excepted; a file "fails" marks a case
// that must report on stderr), then dispatch and command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "plat/testing.h"
#include "runproc.h"

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

Tree files(const fs::path& dir, bool skipHidden)
{
    Tree t;
    if (!fs::exists(dir))
        return t;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (skipHidden && name[0] == '.')
            continue;
        t[name] = e.is_directory() ? "/" : plat::testing::readAll(e.path().string());
    }
    return t;
}

void copyInto(const fs::path& from, const fs::path& to)
{
    for (const auto& [name, bytes] : files(from, true))
        std::ofstream(to / name, std::ios::binary) << bytes;
}

class QuastranRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        F = fs::path(env.path()) / "F";
        W = F / "W";
        M = F / "M";
        fs::create_directories(W);
        fs::create_directories(M);
        kavrsys("[SYSTEM INFO]\r\nWORKDIR=" + W.string() + "\r\nMTWORKDIR=" + M.string() + "\r\n");
    }
    void kavrsys(const std::string& text, const fs::path& dir = {})
    {
        std::ofstream((dir.empty() ? F : dir) / "Kavrsys.ini", std::ios::binary) << text;
    }
    kvtest::RunResult run(const std::vector<std::string>& args, const std::string& program = QUASTRAN)
    {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        auto r = kvtest::runProgram(argv);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        return r;
    }
    std::string ini() const { return (F / "Kavrsys.ini").string(); }

    plat::testing::ScopedEnv env;
    fs::path F, W, M;
};

TEST_F(QuastranRun, GoldenCases)
{
    const fs::path golden = fs::path(KV_SOURCE) / "tests/converter/golden";
    int cases = 0;
    for (const auto& table : fs::directory_iterator(golden)) {
        for (const auto& dir : fs::directory_iterator(table.path())) {
            const bool send = dir.path().filename() == "send";
            for (const auto& c : fs::directory_iterator(dir.path())) {
                SCOPED_TRACE(c.path().string());
                fs::remove_all(W), fs::remove_all(M);
                fs::create_directories(W), fs::create_directories(M);
                const fs::path& src = send ? W : M;
                const fs::path& dst = send ? M : W;
                copyInto(c.path() / "in", src);
                copyInto(c.path() / "before", dst);
                const Tree in = files(src, false);
                auto r = run({send ? "/s" : "/r", ini(), table.path().filename().string()});
                EXPECT_EQ(files(dst, false), files(c.path() / "expected", true));
                EXPECT_EQ(files(src, false), in);
                // A failing case names its table on stderr; others say nothing.
                if (fs::exists(c.path() / "fails"))
                    EXPECT_EQ(r.err.rfind("QUASTRAN: " + table.path().filename().string() + ": ", 0), 0u) << r.err;
                else
                    EXPECT_EQ(r.err, "");
                ++cases;
            }
        }
    }
    EXPECT_GE(cases, 20);
}

TEST_F(QuastranRun, DispatchAndCommandLine)
{
    std::ofstream(M / "pludata.dat", std::ios::binary) << "000000000001,APPLE,100\r\n";
    std::ofstream(M / "MaxNum.dat", std::ios::binary) << "1\r\n";
    std::ofstream(W / "MaxNum.lnk", std::ios::binary) << "2\r\n";
    const Tree m = files(M, false);

    // An upper-case switch converts in the receive direction.
    run({"/S", ini(), "PLU"});
    EXPECT_EQ(plat::testing::readAll((W / "pludata.lnk").string()), "000000000001,APPLE,100\r\n");
    fs::remove(W / "pludata.lnk");

    const Tree w = files(W, false);
    run({"/r", ini(), "plu"});
    run({"/s", ini(), "MaxNum"});
    run({"/r", (F / "KAVRSYS.INI").string(), "PLU"});  // ".INI" is not found
    run({"/r"});
    run({});
    run({"/x", ini(), "NoSuchTable"});
    // An unknown table name converts nothing and says so in one line.
    auto unknown = run({"/r", (F / "Kavrsys.ini").string(), "deptdata"});
    EXPECT_EQ(unknown.err, "QUASTRAN: deptdata: unknown table name\n");
    EXPECT_EQ(files(W, false), w);
    EXPECT_EQ(files(M, false), m);
    EXPECT_EQ(files(F, false).size(), 3u);

    // The INI path may hold a blank; the table name may hold "/" and ".".
    const fs::path blank = F / "My Dir";
    fs::create_directories(blank);
    kavrsys("[SYSTEM INFO]\r\nWORKDIR=" + W.string() + "\\\r\nMTWORKDIR=" + M.string() + "\r\n", blank);
    std::ofstream(M / "EjPluTyp.dat", std::ios::binary) << "1,2\r\n";
    run({"/r", (blank / "Kavrsys.ini").string(), "E.J./PLU_data_Type"});
    EXPECT_EQ(plat::testing::readAll((W / "EjPluTyp.lnk").string()), "1,2\r\n");
    // The same as one argument, as kavora passes it.
    fs::remove(W / "EjPluTyp.lnk");
    run({"/r " + (blank / "Kavrsys.ini").string() + " E.J./PLU_data_Type"});
    EXPECT_EQ(plat::testing::readAll((W / "EjPluTyp.lnk").string()), "1,2\r\n");

    // A copy whose source is missing leaves no destination and says why.
    std::ofstream(W / "mztbl.lnk", std::ios::binary) << "old\r\n";
    auto r = run({"/r", ini(), "Z_Counter"});
    EXPECT_FALSE(fs::exists(W / "mztbl.lnk"));
    EXPECT_EQ(r.err.rfind("QUASTRAN: Z_Counter: ", 0), 0u);
}

// A damaged field of megabytes is quoted by its first 80 characters.
TEST_F(QuastranRun, LongBadFieldIsQuotedShort)
{
    const std::string field = "F1" + std::string(5'000'000, 'A');
    std::ofstream(M / "stackrpt.dat", std::ios::binary) << field << "\r\n";
    auto r = run({"/r", ini(), "StackReport"});
    EXPECT_EQ(r.err, "QUASTRAN: StackReport: range code " + field.substr(0, 80) + "\u2026 without its fields\n");
    EXPECT_FALSE(fs::exists(W / "stackrpt.lnk"));
}

TEST_F(QuastranRun, DirectoriesFallBackToTheProgramFolder)
{
    // A private copy of the program, so that its own folder is a scratch one.
    const fs::path bin = F / "bin";
    fs::create_directories(bin);
    fs::copy_file(QUASTRAN, bin / "QUASTRAN");
    fs::permissions(bin / "QUASTRAN", fs::perms::owner_all);
    std::ofstream(M / "pludata.dat", std::ios::binary) << "x\r\n";
    std::ofstream(bin / "mtimtbl.dat", std::ios::binary) << "t\r\n";

    kavrsys("[SYSTEM INFO]\r\nWORKDIR=NULLX\r\nMTWORKDIR=" + M.string() + "\r\n");
    run({"/r", ini(), "PLU"}, (bin / "QUASTRAN").string());
    EXPECT_EQ(plat::testing::readAll((bin / "pludata.lnk").string()), "x\r\n");

    kavrsys("[SYSTEM INFO]\r\nWORKDIR=" + W.string() + "\r\nMTWORKDIR=\r\n");
    run({"/r", ini(), "Time_Preset"}, (bin / "QUASTRAN").string());
    EXPECT_EQ(plat::testing::readAll((W / "mtimtbl.lnk").string()), "t\r\n");

    // A value that fills the read buffer converts nothing.
    kavrsys("[SYSTEM INFO]\r\nWORKDIR=" + W.string() + "/" + std::string(1100, 'w') + "\r\nMTWORKDIR=" + M.string() +
            "\r\n");
    auto r = run({"/r", ini(), "PLU"}, (bin / "QUASTRAN").string());
    EXPECT_EQ(r.err, "QUASTRAN: PLU: WORKDIR is too long\n");
    EXPECT_EQ(files(bin, false).size(), 3u);
}

}  // namespace
