// Named objects, window messages and handle hand-over of the platform layer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child.h"
#include "plat/handoff.h"
#include "plat/named_mutex.h"
#include "plat/shm.h"
#include "plat/testing.h"
#include "plat/winmsg.h"

namespace {

// Checks how shared memory, mutexes, window messages and passed descriptors behave within one
// process and between two. The second process is the probe program, which runs a script from its
// arguments and prints a line for each step; tests read those lines to know how far it has come
// before they go on. Each test works in a namespace made from its own name, so objects and windows
// do not leak from one to the next. Several tests kill the probe or keep it from reading, to show
// that its peers neither hang nor lose order.
std::string probe() { return std::string(std::getenv("KV_TOOL_DIR")) + "/linkprobe"; }

unsigned modeOf(const std::string& path)
{
    struct stat st {};
    // A link is examined itself and not followed. A missing path gives 0, which matches none of
    // the expected modes.
    if (::lstat(path.c_str(), &st) != 0)
        return 0;
    // The mask keeps the set-id and sticky bits as well, so an unexpected one also fails the
    // comparison.
    return st.st_mode & 07777;
}

class Ipc : public ::testing::Test {
protected:
    plat::testing::ScopedEnv env;
    void SetUp() override
    {
        // ForeignFolderIsRefused spells out the resulting name to come back to its namespace, so
        // the prefix and that string must stay in step.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ::setenv("KAVORA_IPC_NAMESPACE", (std::string("ipc-") + info->name()).c_str(), 1);
    }
};

TEST_F(Ipc, NamespaceNameFallsBackToDefault)
{
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {{"abc-1.x_Y", "abc-1.x_Y"}, {"", "default"},    {"../x", "default"},
                 {"..", "default"},          {"a b", "default"}, {"a/b", "default"}};
    // The variable changes within one process, so ipcNamespace must read it again and not keep its
    // first answer.
    for (const auto& c : cases) {
        ::setenv("KAVORA_IPC_NAMESPACE", c.value, 1);
        EXPECT_EQ(plat::ipcNamespace(), c.expected) << c.value;
    }
    ::setenv("KAVORA_IPC_NAMESPACE", std::string(65, 'a').c_str(), 1);
    // All 65 characters are allowed ones, so the length alone leads to the default.
    EXPECT_EQ(plat::ipcNamespace(), "default");
}

TEST_F(Ipc, ObjectsCreateOpenAndUnlink)
{
    // Opening never creates: a name nobody has made is reported as not found.
    EXPECT_EQ(plat::NamedMutex::open("M1").error(), plat::kFileNotFound);
    EXPECT_EQ(plat::NamedMapping::open("S1").error(), plat::kFileNotFound);
    // A name that would lead out of the object folder is refused.
    EXPECT_FALSE(plat::NamedMapping::createOrOpen("../evil", 4));

    auto m = plat::NamedMapping::createOrOpen("S1", 800);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->size(), 800u);
    EXPECT_GE(m->fd(), 3);
    // A new mapping starts as zeros, up to its last byte.
    for (std::size_t i = 0; i < 800; ++i)
        ASSERT_EQ(m->data()[i], 0) << i;
    m->data()[799] = 0x5A;
    // The name now exists: createOrOpen returns it, with its first size.
    auto again = plat::NamedMapping::createOrOpen("S1", 16);
    ASSERT_TRUE(again);
    // The 16 asked for is ignored because the object exists. The byte written through the first
    // view shows that both look at the same memory.
    EXPECT_EQ(again->size(), 800u);
    EXPECT_EQ(again->data()[799], 0x5A);
    auto opened = plat::NamedMapping::open("S1");
    ASSERT_TRUE(opened);
    EXPECT_NE(opened->fd(), m->fd());

    auto mx = plat::NamedMutex::createOrOpen("M1");
    ASSERT_TRUE(mx);
    auto mx2 = plat::NamedMutex::open("M1");
    ASSERT_TRUE(mx2);
    // Locked through one object, then through the other, with an unlock in between so that this
    // thread does not wait for itself.
    ASSERT_TRUE(mx->lock());
    mx->unlock();
    ASSERT_TRUE(mx2->lock());
    mx2->unlock();

    auto folder = plat::ipcFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(modeOf(*folder), 0700u);
    for (const char* sub : {"/obj", "/wnd", "/win"})
        EXPECT_EQ(modeOf(*folder + sub), 0700u) << sub;
    EXPECT_EQ(modeOf(*folder + "/obj/S1"), 0600u);
    EXPECT_EQ(modeOf(*folder + "/obj/M1"), 0600u);

    ASSERT_TRUE(plat::NamedMapping::unlink("S1"));
    ASSERT_TRUE(plat::NamedMutex::unlink("M1"));
    EXPECT_FALSE(plat::NamedMapping::open("S1"));
    EXPECT_EQ(m->data()[799], 0x5A);  // open views outlive the name
    // Unlinking frees the name at once, so this is a new object with its own size of 8, though the
    // old view still lives.
    auto fresh = plat::NamedMapping::createOrOpen("S1", 8);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->size(), 8u);
}

TEST_F(Ipc, ForeignFolderIsRefused)
{
    auto folder = plat::ipcFolder();
    ASSERT_TRUE(folder);
    ::chmod(folder->c_str(), 0755);
    ::setenv("KAVORA_IPC_NAMESPACE", "ipc-other", 1);  // forget the remembered folder
    // Using another namespace in between makes the next call examine the first folder afresh, now
    // that its mode is 0755.
    ASSERT_TRUE(plat::ipcFolder());
    ::setenv("KAVORA_IPC_NAMESPACE", "ipc-ForeignFolderIsRefused", 1);
    // A folder open to others is refused and not repaired, and objects cannot be made in it
    // either.
    EXPECT_FALSE(plat::ipcFolder());
    EXPECT_FALSE(plat::NamedMutex::createOrOpen("M"));
    ::chmod(folder->c_str(), 0700);
}

TEST_F(Ipc, DeadHolderDoesNotBlock)
{
    // Created before the probe starts, because "hold" only opens an existing mutex.
    auto mx = plat::NamedMutex::createOrOpen("Held");
    ASSERT_TRUE(mx);
    Child holder({probe(), "hold", "Held"});
    ASSERT_EQ(holder.line(), "pid " + std::to_string(holder.pid()));
    ASSERT_EQ(holder.line(), "locked");
    holder.kill9();
    holder.wait();
    // The first lock takes over from the dead holder. The second shows that the mutex is in
    // working order afterwards and was not usable just once.
    ASSERT_TRUE(mx->lock());
    mx->unlock();
    ASSERT_TRUE(mx->lock());
    mx->unlock();
}

TEST_F(Ipc, PostsThatCannotArriveFailFast)
{
    Child gone({probe(), "window", "A", "B", "pump", "20000"});
    gone.expect("window ");
    auto goneId = plat::findWindow("a", "b");
    // Registered as "A" and "B" but found in lower case. The id is taken while the owner lives, to
    // have a stale one later.
    ASSERT_NE(goneId, 0u);
    gone.kill9();
    gone.wait();
    const plat::WindowId targets[] = {0, goneId, (999999u << 10) | 1, 5};
    for (auto id : targets) {
        // All five posts must fail, but only the quickest is timed, so one delay on a busy machine
        // does not break the test.
        auto best = std::chrono::nanoseconds::max();
        for (int i = 0; i < 5; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            EXPECT_FALSE(plat::postMessage(id, 1234)) << id;
            best = std::min(best, std::chrono::steady_clock::now() - t0);
        }
        EXPECT_LT(best, std::chrono::milliseconds(10)) << id;
    }
    // The dead owner's registry entry is dropped.
    EXPECT_EQ(plat::findWindow("a", "b"), 0u);
}

TEST_F(Ipc, MessagesWaitForABusyReceiverInOrder)
{
    Child rx({probe(), "window", "Busy", "Rx", "sleep", "5000", "pump", "3000"});
    auto w = rx.expect("window ");
    ASSERT_FALSE(w.empty());
    // Skips the 7 characters of "window " to reach the number.
    auto id = static_cast<plat::WindowId>(std::stoul(w.substr(7)));
    // Posted while the receiver sleeps. Each message has its own three values, for example "msg
    // 3007 7 -7", so a loss, a swap or a lost sign would show.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(plat::postMessage(id, 3000 + i, i, -i));
    ASSERT_EQ(rx.line(8000), "slept");
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(rx.line(), "msg " + std::to_string(3000 + i) + " " + std::to_string(i) + " " + std::to_string(-i));
}

TEST_F(Ipc, FullQueueFailsWithoutBlocking)
{
    Child rx({probe(), "window", "Deaf", "Rx", "sleep", "20000"});
    auto w = rx.expect("window ");
    auto id = static_cast<plat::WindowId>(std::stoul(w.substr(7)));
    // Accepted posts are counted only up to the first refusal. A total of 300 therefore also
    // proves that no post got through after the queue was full.
    int accepted = 0, refusedAfter = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 300; ++i) {
        bool ok = plat::postMessage(id, 1);
        if (ok && refusedAfter == 0)
            ++accepted;
        if (!ok)
            ++refusedAfter;
    }
    // The receiver sleeps for 20 s, so a post that waited for room would go far over this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refusedAfter, 0);
    EXPECT_EQ(accepted + refusedAfter, 300);
}

TEST_F(Ipc, HandlersNeverNestAndHandleArrivesFirst)
{
    std::vector<std::string> log;
    plat::WindowId self = 0;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // Captures self by reference, because the id is known only after create() has returned and the
    // handler needs it to post to itself.
    self = plat::WindowPort::create("Self", "Self", [&](std::uint32_t m, std::uint32_t, std::int32_t) {
        if (m == 1) {
            log.push_back("1 begin");
            plat::postMessage(self, 2);
            plat::pump(0);  // a nested pump must not run the next handler
            log.push_back("1 end");
        } else if (m == 2) {
            log.push_back("2");
        } else if (m == 3) {
            // A descriptor is looked up by the sender's process id and the agreed value, here our
            // own id and 41.
            int fd = plat::takeHandedOver(static_cast<std::uint32_t>(::getpid()), 41);
            log.push_back(fd >= 0 ? "fd" : "no fd");
            if (fd >= 0)
                ::close(fd);
        }
    });
    ASSERT_NE(self, 0u);
    ASSERT_TRUE(plat::postMessage(self, 1));
    ASSERT_TRUE(plat::postHandle(self, pipeFds[1], 41));
    ASSERT_TRUE(plat::postMessage(self, 3));
    for (int i = 0; i < 100 && log.size() < 4; ++i)
        plat::pump(20);
    // Message 2 is posted from inside the first handler, behind the descriptor and message 3,
    // which were already queued. So it comes last, and not between "1 begin" and "1 end".
    EXPECT_EQ(log, (std::vector<std::string>{"1 begin", "1 end", "fd", "2"}));
    plat::WindowPort::destroy(self);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST_F(Ipc, UntakenHandlesAreClosedOnRequest)
{
    plat::WindowId self = plat::WindowPort::create("Self", "Self", [](std::uint32_t, std::uint32_t, std::int32_t) {});
    ASSERT_NE(self, 0u);
    int a[2], b[2];
    // The non-blocking read end serves as the detector: read gives 0 once no write end is open,
    // and -1 while one still is but nothing has been written.
    ASSERT_EQ(::pipe2(a, O_NONBLOCK | O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(b, O_NONBLOCK | O_CLOEXEC), 0);
    // One descriptor under the value 1 and two under 2. The test closes its own write ends next,
    // so only the passed copies keep the pipes open.
    ASSERT_TRUE(plat::postHandle(self, a[1], 1));
    ASSERT_TRUE(plat::postHandle(self, b[1], 2));
    ASSERT_TRUE(plat::postHandle(self, b[1], 2));
    ::close(a[1]);
    ::close(b[1]);
    const auto me = static_cast<std::uint32_t>(::getpid());
    int taken = plat::takeHandedOver(me, 1);
    ASSERT_GE(taken, 0);
    // Both copies of b's write end go; the one taken stays with its taker.
    EXPECT_EQ(plat::closeHandedOver(), 2);
    char c;
    EXPECT_EQ(::read(b[0], &c, 1), 0);
    // Still open, because the copy taken above belongs to the test and closeHandedOver must not
    // touch it.
    EXPECT_EQ(::read(a[0], &c, 1), -1);
    // What has been closed can no longer be taken, and a second clean-up finds nothing.
    EXPECT_EQ(plat::takeHandedOver(me, 2), -1);
    EXPECT_EQ(plat::closeHandedOver(), 0);
    ::close(taken);
    EXPECT_EQ(::read(a[0], &c, 1), 0);
    ::close(a[0]);
    ::close(b[0]);
    plat::WindowPort::destroy(self);
}

TEST_F(Ipc, HandOverBetweenProcesses)
{
    auto me = std::to_string(::getpid());
    Child b({probe(), "window", "B", "B", "wait", "take", me, "77", "take", me, "78"});
    auto w = b.expect("window ");
    auto id = static_cast<plat::WindowId>(std::stoul(w.substr(7)));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Posted before the probe is released, so it is waiting when the probe asks for it. Our own
    // write end is closed right after, so the read below ends even if the probe writes nothing.
    ASSERT_TRUE(plat::postHandle(id, fds[1], 77));
    ::close(fds[1]);
    b.send("go");
    char buf[8] = {};
    ASSERT_EQ(::read(fds[0], buf, 2), 2);
    EXPECT_STREQ(buf, "ok");
    EXPECT_EQ(b.expect("take"), "take 1");
    // Nothing was posted under 78, so this take must come back empty and not wait.
    EXPECT_EQ(b.expect("take"), "take 0");
    ::close(fds[0]);
}

TEST_F(Ipc, FindWindowAndClose)
{
    Child b({probe(), "window", "TopLevelForm", "Communication Status", "pump", "20000"});
    auto w = b.expect("window ");
    auto id = static_cast<plat::WindowId>(std::stoul(w.substr(7)));
    // Class and caption are compared without regard to case, and a null pointer leaves that part
    // open. If both are given, both must match.
    EXPECT_EQ(plat::findWindow("toplevelform", "communication status"), id);
    EXPECT_EQ(plat::findWindow(nullptr, "COMMUNICATION STATUS"), id);
    EXPECT_EQ(plat::findWindow("TopLevelForm", nullptr), id);
    EXPECT_EQ(plat::findWindow("TopLevelForm", "Other"), 0u);
    EXPECT_EQ(plat::windowPid(id), static_cast<std::uint32_t>(b.pid()));
    ASSERT_TRUE(plat::postMessage(id, plat::kWmClose));
    EXPECT_EQ(b.expect("closed"), "closed");
    EXPECT_EQ(b.wait(), 0);
    // A normal exit must remove the registration too, not only the clean-up after a killed owner.
    EXPECT_EQ(plat::findWindow("toplevelform", "communication status"), 0u);
}

TEST_F(Ipc, SocketIsPrivateAndForeignUidsAreRefused)
{
    std::vector<std::uint32_t> got;
    auto self =
        plat::WindowPort::create("U", "U", [&](std::uint32_t m, std::uint32_t, std::int32_t) { got.push_back(m); });
    ASSERT_NE(self, 0u);
    auto folder = plat::ipcFolder();
    // The socket is named after the process and the registry entry after the window id; both must
    // be readable by their owner only.
    EXPECT_EQ(modeOf(*folder + "/wnd/" + std::to_string(::getpid())), 0600u);
    EXPECT_EQ(modeOf(*folder + "/win/" + std::to_string(self)), 0600u);

    // Pretend every peer has another uid: nothing gets through.
    plat::winmsg::setExpectedPeerUidForTest(::getuid() + 1);
    Child other({probe(), "post", std::to_string(self), "7", "0", "0"});
    // Waits until the attempt has been made. Its result is not looked at; what counts is that
    // nothing arrives here.
    other.expect("post");
    other.wait();
    for (int i = 0; i < 5; ++i)
        plat::pump(20);
    EXPECT_TRUE(got.empty());
    // With the real uid back, an equal post must arrive, which shows that the uid was the reason
    // for the refusal. The numbers 7 and 8 differ so that a late first message would be noticed.
    plat::winmsg::setExpectedPeerUidForTest(::getuid());
    Child same({probe(), "post", std::to_string(self), "8", "0", "0"});
    same.expect("post");
    for (int i = 0; i < 100 && got.empty(); ++i)
        plat::pump(20);
    EXPECT_EQ(got, std::vector<std::uint32_t>{8});
    plat::WindowPort::destroy(self);
}

}  // namespace
