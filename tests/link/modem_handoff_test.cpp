// The modem flag of a run: the link library hands its open modem port to the
// engine with the run message, labelled with the port's number, and only
// then. A stand-in engine logs what arrived.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "plat/library.h"
#include "plat/path.h"
#include "plat/serial.h"
#include "plat/testing.h"

namespace fs = std::filesystem;

namespace {

using Fn0 = std::int32_t (*)();
using FnI = std::int32_t (*)(std::int32_t);
using FnS = std::int32_t (*)(const char*);
using FnSI = std::int32_t (*)(const char*, std::int32_t);

struct World {
    std::unique_ptr<plat::testing::ScopedEnv> env;
    plat::Pty pty;
    int slave = -1;  // our own slave copy: the pty never hangs up between opens
    std::optional<plat::Library> lib;
    FnI InitMT = nullptr, SetMMPidShm = nullptr;
    Fn0 EndMT = nullptr, GetReturnCode = nullptr, SetHcomShm = nullptr, CloseComm = nullptr;
    FnS OpenComm = nullptr;
    FnSI SetCmdfnmShm = nullptr;
    std::string log, cmd;
};
World* w = nullptr;

std::vector<std::string> logLines()
{
    std::ifstream f(w->log);
    std::vector<std::string> out;
    for (std::string l; std::getline(f, l);)
        out.push_back(l);
    return out;
}

std::string devIno(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "?";
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

class ModemHandoff : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        w = new World;
        w->env = std::make_unique<plat::testing::ScopedEnv>();
        auto pty = plat::Pty::create();
        ASSERT_TRUE(pty);
        w->pty = std::move(*pty);
        w->slave = ::open(w->pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        w->env->setSetting("Serial", "COM1", w->pty.slavePath());
        const std::string inst = std::string(std::getenv("KV_INSTALL_DIR")) + "/Communicator";
        const std::string g = w->env->path() + "/G";
        fs::create_directories(g);
        fs::copy_file(inst + "/libmt_dll.so", g + "/libmt_dll.so");
        fs::copy_file(inst + "/MeltrnTm", g + "/MeltrnTm");
        fs::copy_file(std::getenv("FAKE_ENGINE_MODEM"), g + "/MeltrnRs");
        w->log = w->env->path() + "/engine.log";
        ::setenv("FAKE_ENGINE_LOG", w->log.c_str(), 1);
        w->cmd = plat::toWindows(w->env->write("M.CMD", "000001,1,2,1,M.LOG\r\n/99-00/;ST\r\n"));
        auto lib = plat::Library::open(g + "/libmt_dll.so");
        ASSERT_TRUE(lib) << plat::Library::lastError();
        w->lib.emplace(std::move(*lib));
        auto bind = [&](const char* name, auto& f) {
            auto s = w->lib->symbol(name);
            ASSERT_TRUE(s) << name;
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(*s);
        };
        bind("InitMT", w->InitMT);
        bind("EndMT", w->EndMT);
        bind("GetReturnCode", w->GetReturnCode);
        bind("SetHcomShm", w->SetHcomShm);
        bind("SetMMPidShm", w->SetMMPidShm);
        bind("SetCmdfnmShm", w->SetCmdfnmShm);
        bind("OpenComm", w->OpenComm);
        bind("CloseComm", w->CloseComm);
        ASSERT_EQ(w->InitMT(0), 0);
    }
    static void TearDownTestSuite()
    {
        if (w && w->CloseComm)
            w->CloseComm();
        if (w && w->EndMT)
            w->EndMT();
        ::unsetenv("FAKE_ENGINE_LOG");
        if (w && w->slave >= 0)
            ::close(w->slave);
        delete w;
        w = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(w->InitMT, nullptr);
        std::ofstream(w->log, std::ios::trunc);
    }
    // One run; the engine's log line for it.
    std::string run(std::int32_t useModem)
    {
        EXPECT_EQ(w->SetCmdfnmShm(w->cmd.c_str(), useModem), 0);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::int32_t rc = -1;
        while ((rc = w->GetReturnCode()) == -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(rc, 0);
        auto lines = logLines();
        return lines.size() == 1 ? lines[0] : "lines: " + std::to_string(lines.size());
    }
    static std::string pid() { return std::to_string(::getpid()); }
};

// One opening of the port for the whole walk (a pty keeps the line settings
// of the last opening, which a fresh configuration then cannot verify).
TEST_F(ModemHandoff, PortTravelsOnlyWithTheModemFlag)
{
    ASSERT_EQ(w->OpenComm(w->cmd.c_str()), 0);
    ASSERT_EQ(w->SetHcomShm(), 0);
    ASSERT_EQ(w->SetMMPidShm(::getpid()), 0);

    // Flag 0 with the port open: publishing the cells hands nothing over.
    std::string line = run(0);
    EXPECT_NE(line.find("use=0 owner=" + pid()), std::string::npos) << line;
    EXPECT_NE(line.find("fd=none extra=0"), std::string::npos) << line;

    // Flag 1: the label is the library's descriptor number, the fd names the port.
    std::ofstream(w->log, std::ios::trunc);
    line = run(1);
    std::istringstream in(line.substr(line.find("handle=") + 7));
    int handle = -1;
    in >> handle;
    ASSERT_GE(handle, 0) << line;
    EXPECT_EQ(line, "run use=1 owner=" + pid() + " handle=" + std::to_string(handle) +
                        " fd=" + devIno(w->pty.slavePath()) + " extra=0");
    EXPECT_EQ(devIno("/proc/self/fd/" + std::to_string(handle)), devIno(w->pty.slavePath()));

    // Flag 1 after the port closed: nothing to hand over.
    EXPECT_EQ(w->CloseComm(), 0);
    ASSERT_EQ(w->SetHcomShm(), 0);
    std::ofstream(w->log, std::ios::trunc);
    line = run(1);
    EXPECT_EQ(line, "run use=1 owner=" + pid() + " handle=-1 fd=none extra=0");
}

}  // namespace
