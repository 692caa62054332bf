// The serial settings window's OK killed at every file step it takes: the
// settings file is afterwards the old one or the new one, never a mixture.
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dial_support/dial_fakes.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "settings/initial_model.h"

namespace {

// In a child only: the n-th file step (a write, fsync, rename or unlink)
// kills the process before it happens.
int g_killAt = 0;
// Counted only while g_killAt is set, so the parent stays at 0 and every forked child starts its
// count from there.
int g_steps = 0;

// With g_killAt at 3, two steps go through and the process dies before the third reaches the
// system. SIGKILL cannot be caught, so no handler or destructor tidies up the file.
void step()
{
    if (g_killAt > 0 && ++g_steps == g_killAt)
        ::kill(::getpid(), SIGKILL);
}

// RTLD_NEXT finds the definition after this program's own, normally the C library's. Calling write
// or rename by name in the wrappers would only recurse.
template <typename F> F real(const char* name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

}  // namespace

extern "C" {
// C linkage and the exact signature let this definition stand in for the C library's when the
// settings code is linked or loaded. The step comes first, so a killed call has had no effect on
// the file.
ssize_t write(int fd, const void* buf, size_t n)
{
    step();
    static auto f = real<ssize_t (*)(int, const void*, size_t)>("write");
    return f(fd, buf, n);
}
int fsync(int fd)
{
    step();
    static auto f = real<int (*)(int)>("fsync");
    return f(fd);
}
int fdatasync(int fd)
{
    step();
    static auto f = real<int (*)(int)>("fdatasync");
    return f(fd);
}
int rename(const char* from, const char* to) noexcept
{
    step();
    static auto f = real<int (*)(const char*, const char*)>("rename");
    return f(from, to);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept
{
    step();
    static auto f = real<int (*)(int, const char*, int, const char*)>("renameat");
    return f(fromDir, from, toDir, to);
}
int unlink(const char* path) noexcept
{
    step();
    static auto f = real<int (*)(const char*)>("unlink");
    return f(path);
}
int unlinkat(int dir, const char* path, int flags) noexcept
{
    step();
    static auto f = real<int (*)(int, const char*, int)>("unlinkat");
    return f(dir, path, flags);
}
}

namespace {

using comm::InitialModel;

// OK with every group on its second option, on the real settings file.
void pressOk(const std::string& winPath)
{
    comm::IniProfile ini(winPath);
    comm::testing::RecordMessages msg;
    InitialModel m(ini, msg);
    for (auto g : {InitialModel::Duplex, InitialModel::ComPort, InitialModel::DataRate, InitialModel::PluText})
        m.click(g, 1);
    // The clicks only choose the options; the file steps under test are expected here.
    m.save();
}

TEST(InitialCommit, OkKilledAtEveryStepLeavesTheOldOrTheNewFile)
{
    plat::testing::ScopedEnv env;
    const std::string old = "[Meltrin Etc]\r\nDone=5\r\n[Serial Port Information]\r\n"
                            "DuplexTypeIdx=0                               \r\n"
                            "ComPortIdx=0                               \r\nDataRateIdx=0\r\nPLUTextIdx=0\r\n";
    const std::string native = env.write("Comm/MELTRIN.INI", old);
    const std::string win = plat::toWindows(native);
    // g_killAt is still 0 in the parent, so this run completes and supplies the expected new
    // contents.
    pressOk(win);
    const std::string fresh = plat::testing::readAll(native);
    // If both contents were equal, the old-or-new check below would prove nothing.
    ASSERT_NE(fresh, old);
    ASSERT_NE(fresh.find("DataRateIdx=1\r\nPLUTextIdx=1\r\n"), std::string::npos);

    int n = 1;
    for (;; ++n) {
        ASSERT_LT(n, 200) << "the OK never got to its end";
        // An earlier child may already have replaced the file, so each round puts the old contents
        // back.
        env.write("Comm/MELTRIN.INI", old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set after the fork, so it changes the child's copy alone; the parent goes on writing
            // and reading files unharmed.
            g_killAt = n;
            // The _exit that follows skips destructors and exit handlers, which would otherwise
            // run the parent's cleanup from the child.
            pressOk(win);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string now = plat::testing::readAll(native);
        EXPECT_TRUE(now == old || now == fresh) << "killed at step " << n << ":\n" << now;
        // A normal exit means n is past the last step. If the save took four steps, rounds 1 to 4
        // would die and round 5 would end here with the new file.
        if (WIFEXITED(status)) {
            EXPECT_EQ(now, fresh);
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    // The finishing round is counted too, so 3 means at least two rounds were killed.
    EXPECT_GE(n, 3) << "the kill never landed inside the write";
}

}  // namespace
