// Posted window messages and handle hand-over over AF_UNIX stream sockets.
//
// Each process with windows listens on wnd/<pid>. A sender keeps one
// non-blocking connection per target process and writes 16-byte records
// (target id, msg, wParam, lParam; little-endian) whole or not at all, so a
// post never blocks. Streams are used because a datagram queue holds only a
// handful of messages while the owner is busy; a stream queues hundreds.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "kv/text.h"
#include "plat/handoff.h"
#include "plat/shm.h"
#include "plat/winmsg.h"

namespace plat {

namespace {

constexpr std::uint32_t kHandleRecord = 0xFFFFFFFFu;  // internal: an fd rides with it, wParam = handle value
constexpr std::size_t kRecordSize = 16;

// The wire form is four 32-bit words in this order; encode and decode must change together.
struct Record {
    std::uint32_t target = 0, msg = 0, w = 0;
    std::int32_t l = 0;
};

// Shifting fixes the byte order whatever the machine: 0x01020304 is stored as 04 03 02 01.
void put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t get32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void encode(const Record& r, unsigned char* out)
{
    put32(out, r.target);
    put32(out + 4, r.msg);
    put32(out + 8, r.w);
    put32(out + 12, static_cast<std::uint32_t>(r.l));
}

Record decode(const unsigned char* p)
{
    return Record{get32(p), get32(p + 4), get32(p + 8), static_cast<std::int32_t>(get32(p + 12))};
}

// Binds or connects `fd` to folder/name; a path too long for sun_path goes
// through /proc/self/fd of the folder.
int withAddress(int fd, const std::string& folder, const std::string& name, bool bindIt)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::string path = folder + "/" + name;
    int dirfd = -1;
    // The comparison is >= because the terminating zero needs a byte of sun_path as well.
    if (path.size() >= sizeof(a.sun_path)) {
        // O_PATH gives a descriptor that merely names the folder, which is enough for the lookup
        // through /proc.
        dirfd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirfd < 0)
            return -1;
        path = "/proc/self/fd/" + std::to_string(dirfd) + "/" + name;
    }
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    int r = bindIt ? ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a)
                   : ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Callers decide by errno, for example on EADDRINUSE, so closing the folder must not disturb
    // it.
    int e = errno;
    if (dirfd >= 0)
        ::close(dirfd);
    errno = e;
    return r;
}

// Start time of a process (clock ticks since boot), to tell a live owner
// from a later process that reused its pid. Empty when it is gone.
std::string startTime(std::uint32_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The second field is the program name in parentheses and may itself contain blanks and
    // parentheses. Only what follows the last ")" splits cleanly.
    auto p = s.rfind(')');
    if (p == std::string::npos)
        return {};
    std::istringstream in(s.substr(p + 1));
    std::string field;
    // The first field after the name is number 3, and the start time is number 22.
    for (int i = 3; i <= 22 && (in >> field); ++i) {
        if (i == 22)
            return field;
    }
    return {};
}

// A window of this process. Its class and caption are also written to the registry file, where
// findWindow of any process reads them.
struct Window {
    std::string cls, caption;
    MessageHandler handler;
};

// An accepted connection. pid comes from the kernel, buf holds the bytes of a record not yet
// complete, and fds holds descriptors received whose records have not been handled yet.
struct Conn {
    std::uint32_t pid = 0;
    std::string buf;
    std::deque<int> fds;
};

// All state of the process, guarded by m. The mutex is recursive because listenHook runs with it
// held and may call back into functions that lock it.
struct State {
    std::recursive_mutex m;
    // receiving side
    pid_t owner = 0;
    // epfd watches the listening socket and every accepted connection, so one descriptor tells
    // that there is something to read.
    int listenFd = -1, epfd = -1;
    std::string folder, sockName;
    std::map<WindowId, Window> windows;
    // Low ten bits of the next window id, running from 1 to 1023 and round again.
    std::uint32_t nextN = 1;
    std::map<int, Conn> conns;
    std::deque<Record> queue;
    // Descriptors waiting for takeHandedOver, by sender pid and handle value. The same pair can
    // arrive more than once, hence a queue. State owns them until they are taken or closed.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::deque<int>> handed;
    // Set while a handler runs, so that a nested dispatchOne does nothing.
    bool dispatching = false;
    std::uint32_t expectedUid = ::getuid();
    std::function<void()> listenHook;
    // sending side: target pid -> connection (plus the folder it lives in)
    std::map<std::pair<std::string, std::uint32_t>, int> out;
};

State& st()
{
    static State* s = new State;  // outlives static destruction; exit handlers use it
    return *s;
}

void cleanupAtExit()
{
    State& s = st();
    // A forked child inherits this exit handler together with the state. Without the pid test its
    // exit would remove the parent's socket and window files.
    if (s.owner != ::getpid() || s.folder.empty())
        return;
    ::unlink((s.folder + "/wnd/" + s.sockName).c_str());
    for (auto& [id, w] : s.windows)
        ::unlink((s.folder + "/win/" + std::to_string(id)).c_str());
}

// Written under a temporary name and renamed, so findWindow reads either the old entry or the new
// one whole. The leading dot makes findWindow pass over the temporary file.
bool writeRegistry(State& s, WindowId id, const Window& w)
{
    std::string dir = s.folder + "/win/";
    std::string tmp = dir + "." + std::to_string(id) + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // Three lines: start time, class, caption. findWindow reads them in this order and uses the
    // first to recognise entries of ended processes.
    std::string text = startTime(::getpid()) + "\n" + w.cls + "\n" + w.caption + "\n";
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), (dir + std::to_string(id)).c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// Closes only this process's copies of the descriptors and removes no files, since after a fork
// those belong to the parent. The hook, the expected uid and the folder name stay.
void resetAfterFork(State& s)
{
    // A forked child inherits the parent's sockets but not its windows.
    for (auto& [fd, c] : s.conns) {
        ::close(fd);
        for (int f : c.fds)
            ::close(f);
    }
    s.conns.clear();
    for (auto& [k, fds] : s.handed)
        for (int f : fds)
            ::close(f);
    s.handed.clear();
    if (s.listenFd >= 0)
        ::close(s.listenFd);
    if (s.epfd >= 0)
        ::close(s.epfd);
    for (auto& [k, fd] : s.out)
        ::close(fd);
    s.out.clear();
    s.listenFd = s.epfd = -1;
    s.windows.clear();
    s.queue.clear();
    s.nextN = 1;
    // Zero means no owner; the next ensureListening starts afresh for the current process.
    s.owner = 0;
}

// Brings up the listening socket and the epoll descriptor once per process. The caller holds the
// lock. A process already listening stays so even when the folder cannot be determined now.
bool ensureListening(State& s)
{
    if (s.owner != 0 && s.owner != ::getpid())
        resetAfterFork(s);
    auto folder = ipcFolder();
    if (s.listenFd >= 0) {
        // Only tests switch namespaces within a process; follow them once
        // the windows of the old one are gone.
        if (!folder || *folder == s.folder || !s.windows.empty())
            return true;
        ::unlink((s.folder + "/wnd/" + s.sockName).c_str());
        // Serves here as a plain teardown: it closes the old sockets and connections so that the
        // code below can set up in the new folder.
        resetAfterFork(s);
    }
    if (!folder)
        return false;
    s.folder = *folder;
    s.sockName = std::to_string(::getpid());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    fd = ipc_detail::moveAboveStdio(fd);
    std::string wnd = s.folder + "/wnd";
    // On EADDRINUSE the comma expression in the condition unlinks the stale socket file and yields
    // false, so evaluation goes on to the second bind. Any other error, or a second failure, ends
    // in the message.
    if (withAddress(fd, wnd, s.sockName, true) != 0) {
        // Left behind by an ended process that had our pid.
        if (errno != EADDRINUSE || (::unlink((wnd + "/" + s.sockName).c_str()), false) ||
            withAddress(fd, wnd, s.sockName, true) != 0) {
            std::fprintf(stderr, "winmsg: cannot bind %s/%s: %s\n", wnd.c_str(), s.sockName.c_str(),
                         std::strerror(errno));
            ::close(fd);
            return false;
        }
    }
    ::chmod((wnd + "/" + s.sockName).c_str(), 0600);
    if (::listen(fd, SOMAXCONN) != 0) {
        std::fprintf(stderr, "winmsg: cannot listen on %s/%s: %s\n", wnd.c_str(), s.sockName.c_str(),
                     std::strerror(errno));
        ::close(fd);
        return false;
    }
    int ep = ::epoll_create1(EPOLL_CLOEXEC);
    if (ep < 0) {
        ::close(fd);
        return false;
    }
    ep = ipc_detail::moveAboveStdio(ep);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
    s.listenFd = fd;
    s.epfd = ep;
    if (s.owner == 0) {
        // Once is enough even across a fork, because a child inherits both the registered handler
        // and this flag.
        static bool registered = false;
        if (!registered) {
            std::atexit(cleanupAtExit);
            registered = true;
        }
    }
    s.owner = ::getpid();
    // Runs with the lock held, each time a new listening socket is up. eventFd already returns the
    // new descriptor at this point.
    if (s.listenHook)
        s.listenHook();
    return true;
}

void closeConn(State& s, int fd)
{
    auto it = s.conns.find(fd);
    if (it == s.conns.end())
        return;
    // Descriptors whose records never arrived would leak here. Those already moved to handed are
    // unaffected by the end of the connection.
    for (int f : it->second.fds)
        ::close(f);
    ::epoll_ctl(s.epfd, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    s.conns.erase(it);
}

// Takes every waiting connection; accept4 does not block and ends the loop with an error once none
// is left.
void acceptAll(State& s)
{
    for (;;) {
        int fd = ::accept4(s.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        fd = ipc_detail::moveAboveStdio(fd);
        ucred cred{};
        socklen_t len = sizeof cred;
        // The kernel fills in the credentials, so the sender cannot choose its uid, nor the pid
        // stored below.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != s.expectedUid) {
            std::fprintf(stderr, "winmsg: refused a connection from uid %u\n", unsigned(cred.uid));
            ::close(fd);
            continue;
        }
        s.conns[fd].pid = static_cast<std::uint32_t>(cred.pid);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ::epoll_ctl(s.epfd, EPOLL_CTL_ADD, fd, &ev);
    }
}

// Reads until the socket is empty or closed and turns the bytes into records. Stream reads keep no
// message borders: one read may bring many records and end inside another.
void readConn(State& s, int fd)
{
    Conn& c = s.conns[fd];
    for (;;) {
        unsigned char data[4096];
        // Room for 16 descriptors in one read. sendRecord attaches at most one to each record.
        alignas(cmsghdr) char ctl[CMSG_SPACE(sizeof(int) * 16)];
        iovec iov{data, sizeof data};
        msghdr mh{};
        mh.msg_iov = &iov;
        mh.msg_iovlen = 1;
        mh.msg_control = ctl;
        mh.msg_controllen = sizeof ctl;
        ssize_t n = ::recvmsg(fd, &mh, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        for (cmsghdr* cm = CMSG_FIRSTHDR(&mh); n >= 0 && cm; cm = CMSG_NXTHDR(&mh, cm)) {
            if (cm->cmsg_level == SOL_SOCKET && cm->cmsg_type == SCM_RIGHTS) {
                // CMSG_LEN(0) is the header alone; what remains is an array of ints. With a
                // 16-byte header, a length of 20 means one descriptor.
                std::size_t count = (cm->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (std::size_t i = 0; i < count; ++i) {
                    int f;
                    // Copied bytewise because the control data need not be aligned for an int.
                    std::memcpy(&f, CMSG_DATA(cm) + i * sizeof(int), sizeof f);
                    c.fds.push_back(f);
                }
            }
        }
        if (n <= 0) {
            // Records complete so far were queued already; the rest is lost with the peer.
            closeConn(s, fd);
            // closeConn has erased the entry c refers to, so nothing may touch c from here on.
            return;
        }
        c.buf.append(reinterpret_cast<char*>(data), static_cast<std::size_t>(n));
        std::size_t off = 0;
        // With 40 bytes in buf two records are handled, off ends at 32 and the last 8 bytes wait
        // for the next read.
        for (; c.buf.size() - off >= kRecordSize; off += kRecordSize) {
            Record r = decode(reinterpret_cast<const unsigned char*>(c.buf.data() + off));
            if (r.msg == kHandleRecord) {
                // A descriptor travels with the first byte of its record, so it is here by the
                // time the record is complete. Both arrive in sending order, so the front one
                // belongs to this record.
                if (!c.fds.empty()) {
                    s.handed[{c.pid, r.w}].push_back(c.fds.front());
                    c.fds.pop_front();
                }
            } else if (s.windows.count(r.target)) {
                // Records for windows this process does not have are dropped here, so they never
                // take up room in the queue.
                s.queue.push_back(r);
            }
        }
        c.buf.erase(0, off);
    }
}

// Moves everything that has arrived into queue and handed without blocking and without calling
// handlers. The caller holds the lock. A forked child is turned away, as the inherited sockets are
// still the parent's.
void drainLocked(State& s)
{
    if (s.listenFd < 0 || s.owner != ::getpid())
        return;
    acceptAll(s);
    // The descriptors are copied first because readConn may erase its connection from conns, which
    // would invalidate a running iterator.
    std::vector<int> fds;
    for (auto& [fd, c] : s.conns)
        fds.push_back(fd);
    for (int fd : fds)
        readConn(s, fd);
}

// The sender's connection to a process; -1 when it cannot be reached now.
int connectionTo(State& s, const std::string& folder, std::uint32_t pid, bool fresh)
{
    auto key = std::make_pair(folder, pid);
    auto it = s.out.find(key);
    if (it != s.out.end()) {
        // A kept connection is returned untested; whether it still works shows only on sending.
        // fresh makes the caller's second attempt replace it.
        if (!fresh)
            return it->second;
        ::close(it->second);
        s.out.erase(it);
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    fd = ipc_detail::moveAboveStdio(fd);
    if (withAddress(fd, folder + "/wnd", std::to_string(pid), false) != 0) {
        ::close(fd);
        return -1;
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    // Checks the listening side in turn, so nothing is sent to a process of another user.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    s.out[key] = fd;
    return fd;
}

// Sends one record to the process encoded in the id, with a descriptor attached when passFd is not
// negative. True means the record reached the socket, not that the window exists or has handled
// it.
bool sendRecord(WindowId id, const Record& r, int passFd)
{
    // create never gives out an id whose low ten bits are zero, so such an id cannot name a
    // window.
    if (id == 0 || (id & 1023u) == 0)
        return false;
    auto folder = ipcFolder();
    if (!folder)
        return false;
    State& s = st();
    std::lock_guard<std::recursive_mutex> g(s.m);
    // A forked child must not write on the parent's connections: the receiver would take its
    // records for the parent's.
    if (s.owner != 0 && s.owner != ::getpid())
        resetAfterFork(s);
    unsigned char buf[kRecordSize];
    encode(r, buf);
    // The first round may use a kept connection, the second always makes a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = connectionTo(s, *folder, windowPid(id), attempt > 0);
        if (fd < 0)
            return false;
        iovec iov{buf, sizeof buf};
        msghdr mh{};
        mh.msg_iov = &iov;
        mh.msg_iovlen = 1;
        alignas(cmsghdr) char ctl[CMSG_SPACE(sizeof(int))];
        if (passFd >= 0) {
            std::memset(ctl, 0, sizeof ctl);
            mh.msg_control = ctl;
            mh.msg_controllen = sizeof ctl;
            cmsghdr* cm = CMSG_FIRSTHDR(&mh);
            cm->cmsg_level = SOL_SOCKET;
            cm->cmsg_type = SCM_RIGHTS;
            cm->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(cm), &passFd, sizeof passFd);
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the process.
        ssize_t n = ::sendmsg(fd, &mh, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(kRecordSize))
            return true;
        // Not retried: a new connection could overtake records still waiting in the old one.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;  // the owner does not keep up: a full queue
        // A broken connection (the owner ended, or its pid is now another
        // process): one fresh attempt.
    }
    return false;
}

}  // namespace

// The id is the pid shifted left by ten bits plus a number from 1 to 1023. Pid 5000 and number 3
// give 5120003, and shifting right gives 5000 again.
std::uint32_t windowPid(WindowId id) { return id >> 10; }

// Returns 0 when the process cannot listen, the registry file cannot be written or all numbers are
// in use. Listening comes first, so a window found by another process can already be posted to.
WindowId WindowPort::create(std::string_view className, std::string_view caption, MessageHandler handler)
{
    State& s = st();
    std::lock_guard<std::recursive_mutex> g(s.m);
    if (!ensureListening(s))
        return 0;
    auto pid = static_cast<std::uint32_t>(::getpid());
    // Ten bits of the 32 go to the window number, which leaves 22 for the pid.
    if (pid >= (1u << 22))
        return 0;
    for (std::uint32_t tries = 0; tries < 1023; ++tries) {
        std::uint32_t n = s.nextN;
        // 1022 is followed by 1023 and 1023 by 1. Going round puts off the reuse of a destroyed
        // window's id, so late messages are less likely to reach a new window.
        s.nextN = s.nextN % 1023 + 1;
        WindowId id = (pid << 10) | n;
        if (s.windows.count(id))
            continue;
        Window w{std::string(className), std::string(caption), std::move(handler)};
        if (!writeRegistry(s, id, w)) {
            std::fprintf(stderr, "winmsg: cannot register window %u\n", id);
            return 0;
        }
        s.windows.emplace(id, std::move(w));
        return id;
    }
    return 0;
}

// Works only for windows of this process. The whole registry entry is written again, so other
// processes find the window by its new caption.
bool WindowPort::setCaption(WindowId id, std::string_view caption)
{
    State& s = st();
    std::lock_guard<std::recursive_mutex> g(s.m);
    auto it = s.windows.find(id);
    if (it == s.windows.end())
        return false;
    it->second.caption = std::string(caption);
    return writeRegistry(s, id, it->second);
}

// The file is removed only when the id was one of our windows, so a foreign or repeated id does
// nothing. Messages still queued for it are dropped in dispatchOne.
void WindowPort::destroy(WindowId id)
{
    State& s = st();
    std::lock_guard<std::recursive_mutex> g(s.m);
    if (s.windows.erase(id))
        ::unlink((s.folder + "/win/" + std::to_string(id)).c_str());
}

bool postMessage(WindowId id, std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam)
{
    // This value marks descriptor records; as a plain message it would be taken for a hand-over at
    // the other end.
    if (msg == kHandleRecord)
        return false;
    return sendRecord(id, Record{id, msg, wParam, lParam}, -1);
}

// The receiver gets its own duplicate, so the caller still owns fd and may close it after the
// call. The receiver's takeHandedOver asks for it by this process's pid and handleValue.
bool postHandle(WindowId id, int fd, std::uint32_t handleValue)
{
    if (fd < 0)
        return false;
    return sendRecord(id, Record{id, kHandleRecord, handleValue, 0}, fd);
}

// Returns the oldest descriptor sent by that process under that value, and the caller must close
// it. -1 means that none has arrived yet; the call does not wait.
int takeHandedOver(std::uint32_t ownerPid, std::uint32_t handleValue)
{
    State& s = st();
    std::lock_guard<std::recursive_mutex> g(s.m);
    drainLocked(s);
    auto it = s.handed.find({ownerPid, handleValue});
    if (it == s.handed.end() || it->second.empty())
        return -1;
    int fd = it->second.front();
    it->second.pop_front();
    if (it->second.empty())
        s.handed.erase(it);
    return fd;
}

int closeHandedOver()
{
    State& s = st();
    std::lock_guard<std::recursive_mutex> g(s.m);
    // Read first, so that descriptors still in the sockets are closed and counted too.
    drainLocked(s);
    int closed = 0;
    for (auto& [k, fds] : s.handed)
        for (int f : fds) {
            ::close(f);
            ++closed;
        }
    s.handed.clear();
    return closed;
}

// A null class or caption matches any window; otherwise the whole text must match, without regard
// to ASCII case. Returns 0 when nothing fits.
WindowId findWindow(const char* className, const char* caption)
{
    auto folder = ipcFolder();
    if (!folder)
        return 0;
    std::string dir = *folder + "/win";
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return 0;
    std::string wantCls = className ? kv::lowerAscii(className) : std::string();
    std::string wantCap = caption ? kv::lowerAscii(caption) : std::string();
    WindowId best = 0;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        // Leaves out ".", ".." and temporary files. Ten digits are enough for the largest 32-bit
        // id, 4294967295.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 10)
            continue;
        auto id = static_cast<WindowId>(std::strtoul(name.c_str(), nullptr, 10));
        std::ifstream f(dir + "/" + name);
        std::string started, cls, cap;
        std::getline(f, started);
        std::getline(f, cls);
        std::getline(f, cap);
        // A process that later got the same pid has another start time, so its predecessor's
        // windows are not taken for its own.
        if (started.empty() || startTime(windowPid(id)) != started) {
            ::unlink((dir + "/" + name).c_str());  // its process has ended
            continue;
        }
        if (className && kv::lowerAscii(cls) != wantCls)
            continue;
        if (caption && kv::lowerAscii(cap) != wantCap)
            continue;
        // Directory order is arbitrary; taking the lowest id gives the same answer for the same
        // set of windows.
        if (best == 0 || id < best)
            best = id;
    }
    ::closedir(d);
    return best;
}

// Waits up to timeoutMs for input, then runs handlers until the queue is empty. Returns the number
// of messages taken, including those dropped because their window had gone.
int pump(int timeoutMs)
{
    State& s = st();
    {
        std::lock_guard<std::recursive_mutex> g(s.m);
        if (!ensureListening(s))
            return 0;
        // With messages already queued there is no wait, since they may have been read earlier and
        // would not make epfd readable again.
        if (s.queue.empty()) {
            pollfd p{s.epfd, POLLIN, 0};
            ::poll(&p, 1, timeoutMs);
        }
        drainLocked(s);
    }
    int n = 0;
    // Runs outside the block above, so the lock is free again when handlers are called.
    while (winmsg::dispatchOne())
        ++n;
    return n;
}

namespace winmsg {

// For callers with their own event loop: readable when connections or records wait. It is -1 until
// the first window or pump, and its number can change, which setListenHook reports.
int eventFd()
{
    State& s = st();
    std::lock_guard<std::recursive_mutex> g(s.m);
    return s.epfd;
}

void drain()
{
    State& s = st();
    std::lock_guard<std::recursive_mutex> g(s.m);
    drainLocked(s);
}

// Sees only what drain or pump has already read, not what still waits in the sockets.
bool pending()
{
    State& s = st();
    std::lock_guard<std::recursive_mutex> g(s.m);
    return !s.queue.empty();
}

// Runs at most one message. False means an empty queue or a handler already running, so a handler
// that calls pump gets no nested messages; they stay queued.
bool dispatchOne()
{
    State& s = st();
    MessageHandler h;
    Record r;
    {
        std::lock_guard<std::recursive_mutex> g(s.m);
        if (s.dispatching || s.queue.empty())
            return false;
        // Taken off before the handler runs, so a message is never delivered twice.
        r = s.queue.front();
        s.queue.pop_front();
        auto it = s.windows.find(r.target);
        if (it == s.windows.end())
            return true;  // the window went away meanwhile: dropped
        // A copy, because the handler may destroy its own window and with it the stored one.
        h = it->second.handler;
        s.dispatching = true;
    }
    // Called without the lock, so other threads can post and drain while the handler works.
    if (h)
        h(r.msg, r.w, r.l);
    std::lock_guard<std::recursive_mutex> g(s.m);
    s.dispatching = false;
    return true;
}

void setListenHook(std::function<void()> hook)
{
    State& s = st();
    std::lock_guard<std::recursive_mutex> g(s.m);
    s.listenHook = std::move(hook);
    // Called at once when listening has already begun, so a hook set late does not miss the
    // descriptor.
    if (s.listenFd >= 0 && s.listenHook)
        s.listenHook();
}

void setExpectedPeerUidForTest(std::uint32_t uid)
{
    State& s = st();
    std::lock_guard<std::recursive_mutex> g(s.m);
    // Affects connections accepted from now on; those already accepted are not checked again.
    s.expectedUid = uid;
}

}  // namespace winmsg

}  // namespace plat
