// libmt_dll.so driven in-process against the real engine and timer program,
// or against the fake engine copied as MeltrnRs beside a copy of the library.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child.h"
#include "link/layout.h"
#include "plat/library.h"
#include "plat/path.h"
#include "plat/shm.h"
#include "plat/testing.h"
#include "plat/winmsg.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace kv::link;

namespace {

// Loads the library at run time, binds its exports by name into one table of function pointers and
// calls them in this process. The checks read the results from outside the calls: bytes of the
// shared mappings, the /proc entries of the started engine and timer, and messages that reach a
// probe window. A test loads the library, calls InitMT, maps the blocks it wants, runs commands,
// then unmaps and calls EndMT. The fixture holds the state they share: the bound exports, the open
// views and the received messages.
struct Api {
    std::int32_t (*InitMT)(std::int32_t);
    std::int32_t (*SetHwndShm)(std::int32_t, std::uint32_t);
    std::int32_t (*CnvDataLoad)();
    std::int32_t (*SetCmdfnmShm)(const char*, std::int32_t);
    std::int32_t (*EndMT)();
    std::int32_t (*GetMapFile)(std::int32_t);
    std::int32_t (*GetMutex)(std::int32_t);
    std::int32_t (*SetCtrlBreak)();
    std::int32_t (*GetReturnCode)();
};

// Two upper-case digits a byte, in memory order, so a 32-bit 1 stored low byte first reads
// "01000000".
std::string hex(const std::uint8_t* p, std::size_t n)
{
    std::string s;
    char b[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}

std::string communicatorDir() { return std::string(std::getenv("KV_INSTALL_DIR")) + "/Communicator"; }

class Link : public ::testing::Test {
protected:
    plat::testing::ScopedEnv env;
    // Working folder of the test, a subfolder of the scoped environment. The command files and
    // tables are copied here, and the started programs must have it as their current directory.
    std::string F;
    std::optional<plat::Library> lib;
    // Value-initialised, so every pointer is null until load() has run. TearDown relies on this to
    // tell whether there is anything to end.
    Api api{};
    // Mappings made by view(), kept so that unmap() can release them together.
    std::vector<std::uint8_t*> views;
    // Message, w and l of everything the probe window got, in order of arrival. Tests clear it
    // before the step they watch.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t>> received;
    plat::WindowId probeWnd = 0;

    void SetUp() override
    {
        // The test's own name goes into the namespace, for example "x-InitRunAndEnd", so the named
        // objects of one test are not found by another.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ::setenv("KAVORA_IPC_NAMESPACE", (std::string("x-") + info->name()).c_str(), 1);
        F = env.path() + "/F";
        fs::create_directories(F);
        // LINK_FIXTURES must be set. These copies come first, because the loop after them
        // overwrites the tables that also exist in the installed folder.
        for (auto& e : fs::directory_iterator(std::getenv("LINK_FIXTURES")))
            fs::copy_file(e.path(), F + "/" + e.path().filename().string());
        // The engine loads the real tables when they are built; use the shipped ones then.
        for (const char* t : {"charcnv1.dat", "charcnv2.dat", "charcnv3.dat", "cnvfiltb.dat", "cnvramtb.dat"})
            if (fs::exists(communicatorDir() + "/" + t))
                fs::copy_file(communicatorDir() + "/" + t, F + "/" + t, fs::copy_options::overwrite_existing);
        // Both the process directory and the platform layer's own notion of it are set to the same
        // folder, the latter in Windows form.
        ASSERT_EQ(::chdir(F.c_str()), 0);
        ASSERT_TRUE(plat::setCurrentDirectory(plat::toWindows(F)));
        probeWnd = plat::WindowPort::create("Probe", "Probe", [this](std::uint32_t m, std::uint32_t w, std::int32_t l) {
            received.emplace_back(m, w, l);
        });
        ASSERT_NE(probeWnd, 0u);
    }

    void TearDown() override
    {
        // Also runs after a failed assertion, so a test that stopped half-way still gives up its
        // views and ends its processes. After a normal test this is a second EndMT, which has to
        // be harmless. The library member is still loaded here, so the pointer is valid.
        unmap();
        if (api.EndMT)
            api.EndMT();
        plat::WindowPort::destroy(probeWnd);
        ::unsetenv("FAKE_ENGINE_MODE");
        ::unsetenv("KAVORA_LINK_WAIT_MS");
        ::unsetenv("KAVORA_LINK_ENDMT_MS");
    }

    void load(const std::string& folder)
    {
        auto l = plat::Library::open(folder + "/libmt_dll.so");
        ASSERT_TRUE(l) << plat::Library::lastError();
        // Kept in the fixture, because the bound pointers are good only while the library stays
        // loaded.
        lib.emplace(std::move(*l));
        // The pointer type for the cast is deduced from the field passed in, so the signature is
        // written once, in the table.
        auto bind = [&](const char* name, auto& f) {
            auto s = lib->symbol(name);
            ASSERT_TRUE(s) << name;
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(*s);
        };
        bind("InitMT", api.InitMT);
        bind("SetHwndShm", api.SetHwndShm);
        bind("CnvDataLoad", api.CnvDataLoad);
        bind("SetCmdfnmShm", api.SetCmdfnmShm);
        bind("EndMT", api.EndMT);
        bind("GetMapFile", api.GetMapFile);
        bind("GetMutex", api.GetMutex);
        bind("SetCtrlBreak", api.SetCtrlBreak);
        bind("GetReturnCode", api.GetReturnCode);
    }

    // A folder with a copy of the library, the fake engine as MeltrnRs and the real timer.
    std::string fakeFolder(const char* mode)
    {
        // Call this before InitMT: the mode is passed through the environment, which a started
        // engine can inherit only if it is set by then. TearDown removes the variable again.
        std::string g = env.path() + "/G";
        fs::create_directories(g);
        fs::copy_file(communicatorDir() + "/libmt_dll.so", g + "/libmt_dll.so");
        fs::copy_file(communicatorDir() + "/MeltrnTm", g + "/MeltrnTm");
        fs::copy_file(std::getenv("FAKE_ENGINE"), g + "/MeltrnRs");
        ::setenv("FAKE_ENGINE_MODE", mode, 1);
        return g;
    }

    std::uint8_t* view(int i)
    {
        // Gives null when the index has no mapping or its size cannot be read. Otherwise the whole
        // object is mapped shared, so writes made by the engine show up here and writes made here
        // reach the library.
        int fd = api.GetMapFile(i);
        struct stat st {};
        if (fd <= 0 || ::fstat(fd, &st) != 0)
            return nullptr;
        void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        views.push_back(static_cast<std::uint8_t*>(p));
        return static_cast<std::uint8_t*>(p);
    }
    void unmap()
    {
        // One 4096-byte page is released for each view, so a view must not be larger than that.
        // Pointers returned by view() are dead afterwards.
        for (auto* v : views)
            ::munmap(v, 4096);
        views.clear();
    }

    // Delivers messages until the time is up, even if one has arrived. Tests need the full span to
    // show that no message, or no second one, follows.
    void pumpFor(std::chrono::milliseconds d)
    {
        auto end = std::chrono::steady_clock::now() + d;
        while (std::chrono::steady_clock::now() < end)
            plat::pump(20);
    }

    bool waitNonZero(const std::uint8_t* block, std::size_t off)
    {
        // 30 s at most: only against a hang, a loaded machine starts programs slowly.
        for (int i = 0; i < 600 && getU32(block + off) == 0; ++i)
            std::this_thread::sleep_for(50ms);
        // Reads the value once more, so the answer tells a published value from a wait that ran
        // out.
        return getU32(block + off) != 0;
    }

    // GetReturnCode every 100 ms until it is not -1.
    std::vector<int> poll(std::chrono::milliseconds limit = 30000ms)
    {
        // Each answer is recorded before the exit test, so the list has at least one entry and
        // back() may be used on it. If the limit passes, the last entry is -1 and the caller's
        // comparison fails.
        std::vector<int> seq;
        auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int rc = api.GetReturnCode();
            seq.push_back(rc);
            if (rc != -1 || std::chrono::steady_clock::now() > end)
                return seq;
            std::this_thread::sleep_for(100ms);
        }
    }

    std::string procLink(std::uint32_t pid, const char* what)
    {
        // With an error code, a process that has gone gives an empty string and not an exception.
        std::error_code ec;
        return fs::read_symlink("/proc/" + std::to_string(pid) + "/" + what, ec).string();
    }
    std::string environ(std::uint32_t pid)
    {
        // Entries in /proc are separated by NUL. Turning those into newlines and adding one in
        // front lets a search for "\nNAME=value\n" match whole entries only: "A=1", "B=2" becomes
        // "\nA=1\nB=2\n", so even the first one is found.
        std::string e = plat::testing::readAll("/proc/" + std::to_string(pid) + "/environ");
        for (char& c : e)
            if (c == '\0')
                c = '\n';
        return "\n" + e;
    }
};

TEST_F(Link, InitRunAndEnd)
{
    load(communicatorDir());
    ASSERT_EQ(api.InitMT(0), 0);
    std::uint8_t* block = view(0);
    ASSERT_NE(block, nullptr);
    // The state InitMT leaves in block 0: two 32-bit values of -1 at 20, an empty 256-byte path at
    // 28, four zero bytes at 284, the value 1 at 288, and a zero flag at 396 for the argument 0.
    EXPECT_EQ(hex(block + 20, 8), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 28), 256), std::string(256, '\0'));
    EXPECT_EQ(hex(block + 284, 4), "00000000");
    EXPECT_EQ(hex(block + 288, 4), "01000000");
    EXPECT_EQ(hex(block + 292, 16), std::string(32, '0'));
    EXPECT_EQ(hex(block + 396, 4), "00000000");
    // Copied out of the block now, because they are still needed after it has been unmapped.
    std::uint32_t enginePid = getU32(block + 308), timerPid = getU32(block + 312);
    for (auto [pid, name] : {std::pair{enginePid, "/MeltrnRs"}, std::pair{timerPid, "/MeltrnTm"}}) {
        // The names compared are 9 characters long with their slash, which rules out a program
        // whose name merely ends the same way.
        std::string exe = procLink(pid, "exe");
        EXPECT_TRUE(exe.size() > 9 && exe.substr(exe.size() - 9) == name) << exe;
        EXPECT_EQ(fs::path(procLink(pid, "cwd")), fs::canonical(F));
        EXPECT_NE(environ(pid).find("\nKAVORA_SHOW=hide\n"), std::string::npos);
    }
    // Low byte first this is 256; the mappings in the next loop start with zero.
    EXPECT_EQ(hex(view(4), 4), "00010000");
    for (int i : {1, 2, 3, 5, 6, 7, 8})
        EXPECT_EQ(hex(view(i), 4), "00000000") << i;
    EXPECT_EQ(api.GetReturnCode(), 0);
    // InitMT may return before the two programs have published their windows, so the test waits
    // for both values.
    ASSERT_TRUE(waitNonZero(block, kEngineWnd));
    ASSERT_TRUE(waitNonZero(block, kTimerWnd));

    // Handles: distinct, non-zero, of the table's sizes; other indexes give 0.
    std::vector<int> handles;
    for (int i = 0; i < 10; ++i) {
        handles.push_back(api.GetMutex(i));
        handles.push_back(api.GetMapFile(i));
        struct stat st {};
        ASSERT_EQ(::fstat(api.GetMapFile(i), &st), 0);
        EXPECT_EQ(static_cast<std::size_t>(st.st_size), kMappingSizes[i]);
    }
    // Ten mutexes and ten mappings give 20 numbers. Once sorted, a duplicate would sit next to its
    // twin, and the smallest stands in front for the check against 0.
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
    EXPECT_GT(handles.front(), 0);
    // The nearest indexes outside the range 0 to 9, one on each side.
    for (int i : {10, -1}) {
        EXPECT_EQ(api.GetMutex(i), 0);
        EXPECT_EQ(api.GetMapFile(i), 0);
    }

    // Block writes.
    std::string before(reinterpret_cast<char*>(block), 800);
    // At 4 bytes an index, 200 would start at byte 800, just past the bytes compared. A refused
    // index must leave them all unchanged.
    EXPECT_EQ(api.SetHwndShm(200, 5), -1);
    EXPECT_EQ(api.SetHwndShm(-1, 5), -1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 800), before);
    EXPECT_EQ(api.SetHwndShm(0, 0x12345678), 0);
    EXPECT_EQ(hex(block, 4), "78563412");
    // Marks the two neighbours, so the dump from 283 to 288 shows that SetCtrlBreak writes only 00
    // 10 at 284 and 285: the path's last byte, AA BB and the 01 at 288 stay.
    block[286] = 0xAA;
    block[287] = 0xBB;
    EXPECT_EQ(api.SetCtrlBreak(), 0);
    EXPECT_EQ(hex(block + 283, 6), "000010AABB01");
    // Back to the state after InitMT, so the break set above does not reach the run below.
    block[284] = block[285] = block[286] = block[287] = 0;

    // A run end to end.
    EXPECT_EQ(api.SetHwndShm(0, probeWnd), 0);
    std::string cmd = F + "/COMMAND1.CMD";
    EXPECT_EQ(api.SetCmdfnmShm(cmd.c_str(), 0), 0);
    auto seq = poll();
    EXPECT_EQ(seq.back(), 0);
    // The number of -1 answers depends on speed and may be none, but no other code may show up on
    // the way to 0.
    for (int rc : seq)
        EXPECT_TRUE(rc == -1 || rc == 0) << rc;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 28)), cmd);
    EXPECT_EQ(hex(block + 292, 4), "00000000");

    // Bad header, cases of the file name.
    std::string hdr4 = F + "/hdr4.cmd";
    EXPECT_EQ(api.SetCmdfnmShm(hdr4.c_str(), 0), 0);
    EXPECT_EQ(poll().back(), 1);

    // Unusable paths: nothing stored, nothing posted, 2 at once.
    std::string stored(reinterpret_cast<char*>(block + 28), 256);
    // The path is 300 characters, too long for the 256-byte field, and the file really exists, so
    // only its length can be the reason for the refusal. The 120-character folder keeps the file
    // name itself short: if F has 30 characters, the folder has 151 and the name 300 - 151 - 1 =
    // 148.
    std::string longDir = F + "/" + std::string(120, 'd');
    fs::create_directories(longDir);
    std::string longPath = longDir + "/" + std::string(300 - longDir.size() - 1, 'x');
    std::ofstream(longPath) << "000001,1,2,0,MELTRIN.LOG\r\n";
    ASSERT_EQ(longPath.size(), 300u);
    ASSERT_TRUE(fs::exists(longPath));
    for (const std::string& p : {longPath, F + "/MISSING.CMD"}) {
        EXPECT_EQ(api.SetCmdfnmShm(p.c_str(), 0), 2) << p;
        EXPECT_EQ(api.GetReturnCode(), 2);
        // A refused path must leave the earlier one in place, all 256 bytes of it.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 28), 256), stored);
    }

    // A table load under DebugFlag 0 posts no report.
    received.clear();
    EXPECT_EQ(api.CnvDataLoad(), 0);
    EXPECT_EQ(poll().back(), 0);
    // A report that was posted by mistake gets time to arrive before the list is checked.
    pumpFor(300ms);
    EXPECT_TRUE(received.empty());

    // EndMT: both processes gone before it returns; the names removed.
    auto t0 = std::chrono::steady_clock::now();
    // The block pointer must not be used from here on; the process ids were saved earlier.
    unmap();
    EXPECT_EQ(api.EndMT(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 400ms);  // WM_DESTROY to the engine, 200 ms, to the timer, 200 ms
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(enginePid)));
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(timerPid)));
    EXPECT_TRUE(fs::is_empty(*plat::ipcFolder() + "/obj"));
    EXPECT_EQ(api.EndMT(), 0);
}

TEST_F(Link, DebugLevelShowStateAndTableReport)
{
    load(communicatorDir());
    // The flags agree with the low 16 bits taken as a signed number: 0x10000 gives 0, 0x1FFFF
    // gives -1 and 2 stays 2. The programs are hidden for flag 0 and shown for the other two.
    const struct {
        std::int32_t arg;
        const char* flag;
        const char* show;
    } cases[] = {{0x10000, "00000000", "hide"}, {0x1FFFF, "FFFFFFFF", "show"}, {2, "02000000", "show"}};
    // Each round is a full cycle from InitMT to EndMT in one loaded library, so EndMT has to leave
    // it ready for another start.
    for (const auto& c : cases) {
        ASSERT_EQ(api.InitMT(c.arg), 0);
        std::uint8_t* block = view(0);
        EXPECT_EQ(hex(block + 396, 4), c.flag);
        for (std::size_t off : {kEnginePid, kTimerPid})
            EXPECT_NE(environ(getU32(block + off)).find(std::string("\nKAVORA_SHOW=") + c.show + "\n"),
                      std::string::npos);
        if (c.arg == 2) {
            ASSERT_EQ(api.SetHwndShm(0, probeWnd), 0);
            // With one table out of the way the load must end in 60, and exactly one report must
            // carry that code in l. Once the table is back, the same engine must load it and
            // report 0.
            fs::rename(F + "/charcnv2.dat", F + "/charcnv2.bak");
            received.clear();
            EXPECT_EQ(api.CnvDataLoad(), 0);
            EXPECT_EQ(poll().back(), 60);
            pumpFor(300ms);
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0], std::make_tuple(UM_CNVLOADRESULT, 11u, 60));
            fs::rename(F + "/charcnv2.bak", F + "/charcnv2.dat");
            received.clear();
            EXPECT_EQ(api.CnvDataLoad(), 0);
            EXPECT_EQ(poll().back(), 0);
            pumpFor(300ms);
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0], std::make_tuple(UM_CNVLOADRESULT, 0u, 0));
        }
        unmap();
        EXPECT_EQ(api.EndMT(), 0);
    }
}

TEST_F(Link, EngineThatNeverPublishes)
{
    load(fakeFolder("never"));
    ::setenv("KAVORA_LINK_WAIT_MS", "1500", 1);
    ASSERT_EQ(api.InitMT(0), 0);
    std::string cmd = F + "/COMMAND1.CMD";
    auto t0 = std::chrono::steady_clock::now();
    // The engine never publishes its window, so the call waits out the 1500 ms set above and then
    // gives 108. The lower limit of 1400 ms leaves some slack for timing.
    EXPECT_EQ(api.SetCmdfnmShm(cmd.c_str(), 0), 108);
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, 1400ms);
    EXPECT_LT(took, 15000ms);  // bounded (a generous limit: the machine may be busy)
    // The failure is kept: GetReturnCode repeats it and does not answer -1 for a command that was
    // never delivered.
    EXPECT_EQ(api.GetReturnCode(), 108);
    EXPECT_EQ(api.CnvDataLoad(), 108);
    EXPECT_EQ(api.GetReturnCode(), 108);
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(api.EndMT(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 15000ms);
}

TEST_F(Link, EngineDeadWhileBusy)
{
    load(fakeFolder("dies"));
    ASSERT_EQ(api.InitMT(0), 0);
    std::uint8_t* block = view(0);
    // The window must be there first, so that the command is accepted with 0 and the engine dies
    // only afterwards.
    ASSERT_TRUE(waitNonZero(block, kEngineWnd));
    std::uint32_t enginePid = getU32(block + kEnginePid);
    std::string cmd = F + "/COMMAND1.CMD";
    EXPECT_EQ(api.SetCmdfnmShm(cmd.c_str(), 0), 0);
    // An ended process that has not been reaped keeps its /proc folder, but its exe link can no
    // longer be read, so the link is what shows the death.
    for (int i = 0;
         i < 600 && fs::exists("/proc/" + std::to_string(enginePid) + "/exe") && !procLink(enginePid, "exe").empty();
         ++i)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(100ms);
    // A dead engine must be told from a busy one: 108 and not -1, and the same again on the next
    // call.
    EXPECT_EQ(api.GetReturnCode(), 108);
    EXPECT_EQ(api.GetReturnCode(), 108);
    unmap();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(api.EndMT(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 15000ms);
}

TEST_F(Link, EngineIgnoringDestroyIsEndedAfterTheBound)
{
    load(fakeFolder("ignore-destroy"));
    ::setenv("KAVORA_LINK_ENDMT_MS", "2000", 1);
    ASSERT_EQ(api.InitMT(0), 0);
    std::uint8_t* block = view(0);
    ASSERT_TRUE(waitNonZero(block, kEngineWnd));
    std::uint32_t enginePid = getU32(block + kEnginePid);
    unmap();
    auto t0 = std::chrono::steady_clock::now();
    // The engine does not react to the destroy message, so EndMT has to end it by other means once
    // the 2000 ms have passed, and still return 0.
    EXPECT_EQ(api.EndMT(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 15000ms);
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(enginePid)));
}

TEST_F(Link, EngineThatPublishesLate)
{
    load(fakeFolder("late=2000"));
    ASSERT_EQ(api.InitMT(0), 0);
    std::string cmd = F + "/COMMAND1.CMD";
    // Called straight after InitMT, before the window is published. The call has to wait for it
    // and succeed, where an engine that never publishes gives 108.
    EXPECT_EQ(api.SetCmdfnmShm(cmd.c_str(), 0), 0);
    auto seq = poll();
    EXPECT_EQ(seq.back(), 0);
    EXPECT_EQ(api.EndMT(), 0);
}

TEST_F(Link, DeadHolderOfTheReturnMutex)
{
    load(communicatorDir());
    ASSERT_EQ(api.InitMT(0), 0);
    ASSERT_GT(api.GetMutex(9), 0);
    // The probe only opens the mutex, so InitMT must have created it. It is killed while holding
    // the lock, and GetReturnCode must still answer and not hang.
    Child holder({std::getenv("LINKPROBE"), "hold", std::string(kMutexNames[9])});
    ASSERT_EQ(holder.expect("locked"), "locked");
    holder.kill9();
    holder.wait();
    EXPECT_EQ(api.GetReturnCode(), 0);
}

TEST_F(Link, NamespacesAreSeparate)
{
    std::string libPath = communicatorDir() + "/libmt_dll.so";
    // The variable is set before the child is built, so each child starts in its own namespace.
    // Both then stop at "wait" with slot 0 written.
    auto start = [&](const char* ns, const char* value) {
        ::setenv("KAVORA_IPC_NAMESPACE", ns, 1);
        return std::make_unique<Child>(std::vector<std::string>{std::getenv("LINKPROBE"), "lib", libPath, "initmt", "0",
                                                                "hwnd", "0", value, "wait", "dump", "0", "0", "4",
                                                                "endmt"});
    };
    auto a = start("x-ns-a", "0x0A");
    auto b = start("x-ns-b", "0x0B");
    EXPECT_EQ(a->expect("SetHwndShm"), "SetHwndShm 0");
    EXPECT_EQ(b->expect("SetHwndShm"), "SetHwndShm 0");
    // Released only after both have written, so the two sets of objects exist side by side. If
    // they were shared, both dumps would show the same value.
    a->send("go");
    b->send("go");
    EXPECT_EQ(a->expect("dump"), "dump 0A000000");
    EXPECT_EQ(b->expect("dump"), "dump 0B000000");
    EXPECT_EQ(a->expect("EndMT", 40000), "EndMT 0");
    EXPECT_EQ(b->expect("EndMT", 40000), "EndMT 0");
}

}  // namespace
