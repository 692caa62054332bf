// Starting programs: command-line rules, tails, show state, exit codes,
// handles, and what a child must not get from us.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plat/path.h"
#include "plat/process.h"
#include "plat/testing.h"

extern char** environ;

namespace fs = std::filesystem;
using plat::Show;

namespace {

void replaceAll(std::string& s, const std::string& from, const std::string& to)
{
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
        s.replace(p, from.size(), to);
}

bool procEntryExists(std::uint32_t pid) { return fs::exists("/proc/" + std::to_string(pid)); }

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tools = std::getenv("KV_TOOL_DIR");
        ASSERT_NE(tools, nullptr);
        tailecho_ = std::string(tools) + "/tailecho";
        ASSERT_TRUE(fs::exists(tailecho_));
        out_ = env_.path() + "/o";
        ::setenv("TAILECHO_OUT", out_.c_str(), 1);
        ::setenv("TAILECHO_ARGS", "1", 1);
        install("p q/QUASTRAN");
        install("bin/tool.exe");
        env_.write("bin/plain.txt", "not a program");
    }
    void TearDown() override
    {
        ::unsetenv("TAILECHO_OUT");
        ::unsetenv("TAILECHO_ARGS");
    }

    // A copy of tailecho at a path below the scratch folder.
    std::string install(const std::string& rel)
    {
        fs::path dst = fs::path(env_.path()) / rel;
        fs::create_directories(dst.parent_path());
        fs::copy_file(tailecho_, dst, fs::copy_options::overwrite_existing);
        fs::permissions(dst, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        return dst.string();
    }

    // "C:<T>" in a command line stands for the scratch folder's Windows form.
    std::string cmd(std::string s) const
    {
        replaceAll(s, "C:<T>", env_.winPath());
        return s;
    }

    // Runs to the end; returns what tailecho recorded, or "error=<code>".
    std::string run(const std::string& commandLine, Show show = Show::Hide, std::uint32_t* exit = nullptr)
    {
        fs::remove(out_);
        auto r = plat::startProcess(cmd(commandLine), show);
        if (r.error) {
            EXPECT_EQ(r.process.pid(), 0u);
            return "error=" + std::to_string(r.error);
        }
        EXPECT_NE(r.process.pid(), 0u);
        EXPECT_EQ(r.process.wait(plat::kInfinite), plat::kWaitObject0);
        if (exit)
            *exit = r.process.exitCode();
        return plat::testing::readAll(out_);
    }

    plat::testing::ScopedEnv env_;
    std::string tailecho_, out_;
};

TEST_F(ProcessTest, CommandLineRulesPickProgramAndTail)
{
    struct Case {
        const char* line;
        const char* expected;  // the recorded tail and argument count, or the error
    } cases[] = {
        // unquoted: shortest blank-separated prefix naming a program; ".exe" optional
        {"C:<T>\\p q\\QUASTRAN.exe /r C:\\k d\\Kavrsys.ini Employee Sales;$(id)",
         "tail=[/r C:\\k d\\Kavrsys.ini Employee Sales;$(id)]"},
        {"C:<T>\\P Q\\quastran", "tail=[]args=0"},
        {"C:<T>\\p q\\QUASTRAN.EXE  two  ", "tail=[ two  ]"},
        {"C:<T>\\bin\\tool.exe a", "tail=[a]"},
        {"C:<T>\\bin\\TOOL a", "tail=[a]"},
        {"C:<T>/bin/tool.exe a\"b", "tail=[a\"b]"},
        // quoted: up to the closing quote; exactly one blank separates the tail
        {"\"C:<T>\\p q\\QUASTRAN.exe\"  x  y ", "tail=[ x  y ]args=1"},
        {"\"C:<T>\\p q\\QUASTRAN.exe\"", "tail=[]args=0"},
        {"\"C:<T>\\p q\\QUASTRAN.exe\"  ", "tail=[ ]args=1"},
        {"  \"C:<T>\\p q\\QUASTRAN\" 'a' \"b\" | > <", "tail=['a' \"b\" | > <]"},
        // failures
        {"C:<T>\\p q\\missing.exe x", "error=2"},
        {"C:<T>\\nofolder\\a.exe", "error=3"},
        {"C:<T>\\bin\\plain.txt", "error=5"},
        {"C:<T>\\bin", "error=5"},
        {"\"C:<T>\\p q\\QUASTRAN.exe x\"", "error=2"},
        {"", "error=2"},
        {"   ", "error=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string got = run(c.line);
        replaceAll(got, "\r\nshow=hide\r\n", "");
        replaceAll(got, "\r\n", "");
        std::string want = c.expected;
        if (want.rfind("tail=", 0) == 0 && want.find("args=") == std::string::npos) {
            got.erase(got.find("args="));
        }
        EXPECT_EQ(got, want);
    }
}

TEST_F(ProcessTest, ShortestPrefixWinsLikeWindows)
{
    // An executable "C:<T>\p" shadows "C:<T>\p q\QUASTRAN" when unquoted.
    install("p");
    EXPECT_EQ(run("C:<T>\\p q\\QUASTRAN.exe x"), "tail=[q\\QUASTRAN.exe x]\r\nshow=hide\r\nargs=1\r\n");
    EXPECT_EQ(run("\"C:<T>\\p q\\QUASTRAN.exe\" x"), "tail=[x]\r\nshow=hide\r\nargs=1\r\n");
}

TEST_F(ProcessTest, BareNamesNeverComeFromPathOrCurrentFolder)
{
    install("cwd/tailecho");
    install("pathdir/tailecho");
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (env_.path() + "/pathdir:" + oldPath).c_str(), 1);
    ASSERT_TRUE(plat::setCurrentDirectory(env_.winPath() + "\\cwd"));
    EXPECT_EQ(run("tailecho exit=7"), "error=2");
    EXPECT_EQ(run("tailecho.exe"), "error=2");
    ::setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(ProcessTest, ShowStateReachesChildAndParentsValueDoesNotLeak)
{
    ::setenv("KAVORA_SHOW", "hide", 1);
    EXPECT_EQ(run("C:<T>\\bin\\tool", Show::Show), "tail=[]\r\nshow=show\r\nargs=0\r\n");
    ::unsetenv("KAVORA_SHOW");
    EXPECT_EQ(run("C:<T>\\bin\\tool", Show::Hide), "tail=[]\r\nshow=hide\r\nargs=0\r\n");
}

TEST_F(ProcessTest, ExitCodeIsStillActiveThenTheStatus)
{
    auto r = plat::startProcess(cmd("C:<T>\\bin\\tool sleep=300 exit=7"), Show::Hide);
    ASSERT_EQ(r.error, 0u);
    EXPECT_EQ(r.process.exitCode(), plat::kStillActive);
    EXPECT_EQ(r.process.wait(0), plat::kWaitTimeout);
    EXPECT_EQ(r.process.wait(plat::kInfinite), plat::kWaitObject0);
    EXPECT_EQ(r.process.exitCode(), 7u);
    EXPECT_EQ(r.process.wait(0), plat::kWaitObject0);
    EXPECT_FALSE(r.process.terminate(1));  // already ended
    EXPECT_EQ(r.process.exitCode(), 7u);

    std::uint32_t code = 0;
    run("C:<T>\\bin\\tool exit=300", Show::Hide, &code);
    EXPECT_EQ(code, 300u & 0xFF);  // POSIX keeps 8 bits
}

TEST_F(ProcessTest, TerminateAndSignalsGiveTheirCodes)
{
    auto r = plat::startProcess(cmd("C:<T>\\bin\\tool sleep=20000"), Show::Hide);
    ASSERT_EQ(r.error, 0u);
    EXPECT_TRUE(r.process.terminate(5));
    EXPECT_EQ(r.process.wait(5000), plat::kWaitObject0);
    EXPECT_EQ(r.process.exitCode(), 5u);

    auto s = plat::startProcess(cmd("C:<T>\\bin\\tool sleep=20000"), Show::Hide);
    ASSERT_EQ(s.error, 0u);
    ::kill(static_cast<pid_t>(s.process.pid()), SIGTERM);
    EXPECT_EQ(s.process.wait(5000), plat::kWaitObject0);
    EXPECT_EQ(s.process.exitCode(), 128u + SIGTERM);
}

TEST_F(ProcessTest, PollFdTurnsReadableAtTheEnd)
{
    auto r = plat::startProcess(cmd("C:<T>\\bin\\tool sleep=100"), Show::Hide);
    ASSERT_EQ(r.error, 0u);
    ASSERT_GE(r.process.pollFd(), 0);
    pollfd p{r.process.pollFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    EXPECT_EQ(r.process.exitCode(), 0u);
}

TEST_F(ProcessTest, ClosedHandlesLeaveNoZombies)
{
    // ended before close: reaped at once
    auto a = plat::startProcess(cmd("C:<T>\\bin\\tool"), Show::Hide);
    ASSERT_EQ(a.error, 0u);
    std::uint32_t pidA = a.process.pid();
    pollfd p{a.process.pollFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    a.process.close();
    EXPECT_FALSE(procEntryExists(pidA));

    // still running at close: never killed, reaped once it ends
    auto b = plat::startProcess(cmd("C:<T>\\bin\\tool sleep=300"), Show::Hide);
    ASSERT_EQ(b.error, 0u);
    std::uint32_t pidB = b.process.pid();
    b.process.close();
    EXPECT_EQ(b.process.pid(), 0u);
    EXPECT_EQ(b.process.wait(0), plat::kWaitFailed);
    EXPECT_TRUE(procEntryExists(pidB));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (procEntryExists(pidB) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        plat::reapClosedChildren();
    }
    EXPECT_FALSE(procEntryExists(pidB));
}

// The processes whose program is the file at `native` (zombies have none).
std::vector<pid_t> runningCopiesOf(const std::string& native)
{
    std::vector<pid_t> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code ec2;
        if (fs::equivalent(e.path() / "exe", native, ec2))
            out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

// Polls (bounded against a hang) until the copies of `native` number `n`.
bool copiesBecome(const std::string& native, std::size_t n, int seconds = 20)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (runningCopiesOf(native).size() != n) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A program started to be waited for ends with its starter, however the
// starter ends and whatever stands between them (a wrapper script that runs
// it as its own child, or one that execs it); one started on its own keeps
// running.
TEST_F(ProcessTest, TiedChildEndsWithItsStarter)
{
    const std::string platcli = std::string(std::getenv("KV_TOOL_DIR")) + "/platcli";
    ASSERT_TRUE(fs::exists(platcli));
    enum class Through { Direct, ScriptChild, ScriptExec };
    enum class Starter { EndsAtOnce, Killed, GoneBeforeTheChildLooks };
    struct Case {
        const char* name;
        Through through;
        bool tied;
        Starter starter;
    } cases[] = {
        {"direct, starter ends", Through::Direct, true, Starter::EndsAtOnce},
        {"direct, starter killed", Through::Direct, true, Starter::Killed},
        {"script's child, starter ends", Through::ScriptChild, true, Starter::EndsAtOnce},
        {"script's child, starter killed", Through::ScriptChild, true, Starter::Killed},
        {"script execs, starter ends", Through::ScriptExec, true, Starter::EndsAtOnce},
        {"script execs, starter killed", Through::ScriptExec, true, Starter::Killed},
        {"starter gone before the child looks", Through::ScriptChild, true, Starter::GoneBeforeTheChildLooks},
        {"not tied", Through::Direct, false, Starter::EndsAtOnce},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(out_);
        const std::string rel = "kids/child" + std::to_string(++n);
        const std::string child = install(rel);
        const std::string marker = env_.path() + "/kids/ended" + std::to_string(n);
        std::string program = child;
        if (c.through != Through::Direct) {
            // The wrapper says how its child ended (the shell's 128 + signal).
            // The late one runs it only once its starter is gone (reaped: the
            // test says so).
            program = env_.path() + "/kids/wrap" + std::to_string(n) + ".sh";
            std::string script = "#!/bin/sh\n";
            if (c.starter == Starter::GoneBeforeTheChildLooks)
                script +=
                    "n=0; while [ ! -e '" + marker + ".go' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n";
            script += c.through == Through::ScriptExec ? "exec " : "";
            script += "'" + child + "' sleep=60000\necho $? > '" + marker + "'\n";
            env_.write("kids/wrap" + std::to_string(n) + ".sh", script);
            fs::permissions(program, fs::perms::owner_all);
        }
        // platcli takes its words as separate arguments: started directly.
        std::string line = "\"" + plat::toWindows(program) + "\"";
        if (c.through == Through::Direct)
            line += " sleep=60000";
        std::vector<std::string> words = {platcli, "start", "hide", line};
        if (c.starter == Starter::Killed)
            words.push_back("--wait");
        if (c.tied)
            words.push_back("--tied");
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t starter = 0;
        ASSERT_EQ(::posix_spawn(&starter, platcli.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        if (c.starter == Starter::Killed) {
            // The child is past its start (it wrote its record) before its starter goes.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (plat::testing::readAll(out_).find("tail=") == std::string::npos &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_NE(plat::testing::readAll(out_).find("tail=[sleep=60000]"), std::string::npos)
                << "the child did not get past its start";
            ::kill(starter, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(starter, &status, 0), starter);
        if (c.starter != Starter::Killed) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the starter could not start the child";
        }
        if (c.starter == Starter::GoneBeforeTheChildLooks)
            env_.write("kids/ended" + std::to_string(n) + ".go", "");
        if (c.tied) {
            // A child that had not reached its start yet ends there.
            EXPECT_TRUE(copiesBecome(child, 0)) << "the child outlived its starter";
        } else {
            EXPECT_TRUE(copiesBecome(child, 1)) << "the child did not run on";
            for (pid_t pid : runningCopiesOf(child))
                ::kill(pid, SIGKILL);
            EXPECT_TRUE(copiesBecome(child, 0));
        }
        if (c.through == Through::ScriptChild) {
            // The wrapper saw its child end by SIGKILL.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(plat::testing::readAll(marker), "137\n");
        }
        if (c.starter == Starter::GoneBeforeTheChildLooks) {
            EXPECT_FALSE(fs::exists(out_)) << "the child ran although its starter had gone";
        }
    }
}

TEST_F(ProcessTest, OpenProcessSharesOurChildsCode)
{
    auto r = plat::startProcess(cmd("C:<T>\\bin\\tool sleep=200 exit=9"), Show::Hide);
    ASSERT_EQ(r.error, 0u);
    std::uint32_t pid = r.process.pid();
    r.process.close();  // the handle is dropped, as the wait window does
    auto h = plat::openProcess(pid);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->wait(10000), plat::kWaitObject0);
    EXPECT_EQ(h->exitCode(), 9u);

    EXPECT_FALSE(plat::openProcess(0));
    EXPECT_EQ(plat::openProcess(0x7FFFFFF0).error(), 87u);
}

TEST_F(ProcessTest, RequestCloseAsksOnlyARunningChildOfOurs)
{
    auto r = plat::startProcess(cmd("C:<T>\\bin\\tool sleep=5000"), Show::Hide);
    ASSERT_EQ(r.error, 0u);
    EXPECT_TRUE(r.process.requestClose());
    EXPECT_EQ(r.process.wait(2000), plat::kWaitObject0);
    EXPECT_EQ(r.process.exitCode(), 128u + SIGTERM);
    EXPECT_FALSE(r.process.requestClose());  // already ended

    auto h = plat::openProcess(static_cast<std::uint32_t>(::getpid()));
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->requestClose());  // not our child
    EXPECT_FALSE(plat::Process().requestClose());
}

TEST_F(ProcessTest, OpenProcessWaitsForOthersAndLeavesTheirStatusAlone)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        ::usleep(200000);
        ::_exit(4);
    }
    ASSERT_GT(pid, 0);
    auto h = plat::openProcess(static_cast<std::uint32_t>(pid));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->exitCode(), plat::kStillActive);
    EXPECT_FALSE(h->terminate(1));  // not ours to end
    EXPECT_EQ(h->wait(10000), plat::kWaitObject0);
    EXPECT_EQ(h->exitCode(), 0u);  // unknown for a process we did not start
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);  // still there for its real parent
    EXPECT_EQ(WEXITSTATUS(status), 4);
}

TEST_F(ProcessTest, ChildGetsNoDescriptorsDefaultSignalsAndTheAskedFolder)
{
    int leak[2];
    ASSERT_EQ(::pipe(leak), 0);  // deliberately without O_CLOEXEC
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    ::sigprocmask(SIG_BLOCK, &block, &old);
    auto oldPipe = ::signal(SIGPIPE, SIG_IGN);
    env_.write("work/x", "");
    fs::remove(out_);

    auto r = plat::startProcess(cmd("C:<T>\\bin\\tool sleep=20000"), Show::Hide, cmd("C:<T>\\WORK"));
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    ::signal(SIGPIPE, oldPipe);
    ::close(leak[0]);
    ::close(leak[1]);
    ASSERT_EQ(r.error, 0u);
    std::string proc = "/proc/" + std::to_string(r.process.pid());
    // look once the child is settled in its sleep (its record is written)
    for (int i = 0; i < 1000 && plat::testing::readAll(out_).find("args=") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // The record shows once the child's fclose has written it, a moment before
    // that close releases the record's own descriptor: wait for that too. A
    // descriptor leaked at the start never goes, so the bound only ends a hang.
    auto openFds = [&] {
        std::vector<std::string> fds;
        for (auto& e : fs::directory_iterator(proc + "/fd"))
            fds.push_back(e.path().filename());
        std::sort(fds.begin(), fds.end());
        return fds;
    };
    const std::vector<std::string> stdOnly{"0", "1", "2"};
    auto fds = openFds();
    for (int i = 0; i < 1000 && fds != stdOnly; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fds = openFds();
    }
    EXPECT_EQ(fds, stdOnly);
    std::string status = plat::testing::readAll(proc + "/status");
    EXPECT_NE(status.find("SigBlk:\t0000000000000000"), std::string::npos) << status;
    // Only the classic signals: the C library itself leaves its two internal
    // real-time signals ignored in every child it spawns.
    auto ign = status.find("SigIgn:\t");
    ASSERT_NE(ign, std::string::npos);
    EXPECT_EQ(std::stoull(status.substr(ign + 8, 16), nullptr, 16) & 0x7FFFFFFFull, 0u) << status;
    EXPECT_EQ(fs::read_symlink(proc + "/cwd"), fs::path(env_.path()) / "work");
    r.process.terminate(0);

    auto bad = plat::startProcess(cmd("C:<T>\\bin\\tool"), Show::Hide, cmd("C:<T>\\nowhere"));
    EXPECT_EQ(bad.error, 3u);
    EXPECT_EQ(bad.process.pid(), 0u);
}

}  // namespace
