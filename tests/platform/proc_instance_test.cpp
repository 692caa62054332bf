// One copy per program: the lock is per name, survives in the holder only,
// and an unusable runtime folder never stops a program from starting.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "plat/instance.h"
#include "plat/testing.h"

namespace {

using plat::InstanceLock;
using Status = InstanceLock::Status;

// Exit code of "platcli instance <name> 0" run as a separate process:
// 0 acquired, 1 already running.
int otherProcessTries(const std::string& name)
{
    std::string platcli = std::string(std::getenv("KV_TOOL_DIR")) + "/platcli";
    pid_t pid = ::fork();
    if (pid == 0) {
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::execl(platcli.c_str(), "platcli", "instance", name.c_str(), "0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
