// One copy per program (or per program and folder): the lock is per name,
// survives in the holder only, and an unusable runtime folder never stops a
// program from starting.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/instance.h"
#include "plat/testing.h"

namespace {

using plat::InstanceLock;
using Status = InstanceLock::Status;

// Exit code of platcli run with `args` as a separate process, its output dropped.
int platcli(std::vector<std::string> args)
{
    std::string path = std::string(std::getenv("KV_TOOL_DIR")) + "/platcli";
    std::vector<char*> argv{path.data()};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0 acquired, 1 already running.
int otherProcessTries(const std::string& name) { return platcli({"instance", name, "0"}); }
int otherProcessTriesIn(const std::string& program, const std::string& folder)
{
    return platcli({"folder-instance", program, folder, "0"});
}

TEST(InstanceLockTest, HeldPerNameUntilTheHolderEnds)
{
    plat::testing::ScopedEnv env;
    EXPECT_EQ(otherProcessTries("kavora"), 0);  // nobody holds it
    EXPECT_EQ(InstanceLock::tryAcquire("kavora").status(), Status::Acquired);
    EXPECT_EQ(InstanceLock::tryAcquire("kavora").status(), Status::Acquired);  // we hold it already
    EXPECT_EQ(otherProcessTries("kavora"), 1);
    EXPECT_EQ(otherProcessTries("Kavora.EXE"), 1);
    EXPECT_EQ(otherProcessTries("glyphex"), 0);
    // a name cannot reach outside the runtime folder
    EXPECT_EQ(InstanceLock::tryAcquire("../x/y").status(), Status::Acquired);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(env.path()).parent_path() / "x"));
}

TEST(InstanceLockTest, OneCopyPerProgramAndFolder)
{
    plat::testing::ScopedEnv env;
    EXPECT_EQ(InstanceLock::tryAcquireInFolder("glyphex", "C:\\KAV").status(), Status::Acquired);
    EXPECT_EQ(otherProcessTriesIn("glyphex", "C:\\KAV"), 1);
    EXPECT_EQ(otherProcessTriesIn("glyphex", "c:\\kav"), 1);
    EXPECT_EQ(otherProcessTriesIn("glyphex", "C:\\KAV2"), 0);
    EXPECT_EQ(otherProcessTriesIn("kavora", "C:\\KAV"), 0);
    // kavora's lock keeps the name copies of earlier builds take.
    EXPECT_EQ(InstanceLock::tryAcquireInFolder("kavora", "/opt/Kav").status(), Status::Acquired);
    EXPECT_EQ(otherProcessTries("kavora-7505f00a"), 1);
}

TEST(InstanceLockTest, UnusableRuntimeFolderStillStarts)
{
    plat::testing::ScopedEnv env;
    std::string file = env.write("not-a-folder", "x");
    env.setSetting("Runtime", "Folder", file);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(InstanceLock::tryAcquire("communicator").status(), Status::Acquired);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("communicator"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

}  // namespace
