#include "plat/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plat/path.h"

extern char** environ;

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

namespace plat {

struct Process::State {
    pid_t pid = 0;
    int pidfd = -1;
    bool child = false;  // started by us: we reap it and know its status
    bool ended = false;
    bool terminated = false;
    std::uint32_t code = kStillActive;
    std::uint32_t termCode = 0;

    ~State()
    {
        if (pidfd >= 0)
            ::close(pidfd);
    }
};

struct ProcessAccess {
    static Process make(std::shared_ptr<Process::State> s)
    {
        Process p;
        p.s_ = std::move(s);
        return p;
    }
};

namespace {

using State = Process::State;

constexpr Code kInvalidParameter = 87;
constexpr Code kBadExeFormat = 193;
constexpr Code kNotAFolder = 267;

// Our children by pid (to hand the same state to openProcess), and children
// whose last handle was closed while they ran: they are reaped later, by pid,
// never with waitpid(-1), so other code's children are left alone.
struct Registry {
    std::mutex m;
    std::map<pid_t, std::weak_ptr<State>> children;
    std::vector<std::shared_ptr<State>> orphans;
};

Registry& registry()
{
    static Registry* r = new Registry;  // outlives static destructors
    return *r;
}

int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Collects the end of the process when it has ended; true when it has.
bool reap(State& s)
{
    if (s.ended)
        return true;
    if (s.child) {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(s.pid, &status, WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == 0)
            return false;
        s.ended = true;
        if (s.terminated)
            s.code = s.termCode;
        else if (r < 0)
            s.code = 0;  // reaped behind our back (SIGCHLD ignored): status unknown
        else if (WIFEXITED(status))
            s.code = static_cast<std::uint32_t>(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            s.code = 128u + static_cast<std::uint32_t>(WTERMSIG(status));
        else
            s.code = 0;
        return true;
    }
    bool gone;
    if (s.pidfd >= 0) {
        pollfd p{s.pidfd, POLLIN, 0};
        gone = ::poll(&p, 1, 0) > 0;
    } else {
        gone = ::kill(s.pid, 0) < 0 && errno == ESRCH;
    }
    if (!gone)
        return false;
    s.ended = true;
    s.code = s.terminated ? s.termCode : 0;
    return true;
}

void sweep()
{
    Registry& r = registry();
    std::lock_guard lock(r.m);
    std::erase_if(r.orphans, [](const std::shared_ptr<State>& s) { return reap(*s); });
    std::erase_if(r.children, [](const auto& kv) { return kv.second.expired(); });
}

// Blocks until the process ends or `ms` pass; true when it ended.
bool waitFor(State& s, std::uint32_t ms)
{
    using Clock = std::chrono::steady_clock;
    const bool forever = ms == kInfinite;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : ms);
    for (;;) {
        if (reap(s))
            return true;
        int left = -1;
        if (!forever) {
            auto d = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (d <= 0)
                return false;
            left = static_cast<int>(std::min<long long>(d, 1 << 30));
        }
        if (s.pidfd >= 0) {
            pollfd p{s.pidfd, POLLIN, 0};
            if (::poll(&p, 1, left) < 0 && errno != EINTR)
                return reap(s);
        } else {
            // no pidfd (old kernel): look again every few milliseconds
            int step = left < 0 ? 5 : std::min(left, 5);
            timespec ts{0, step * 1000000L};
            ::nanosleep(&ts, nullptr);
        }
    }
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool iEndsWith(std::string_view s, std::string_view suffix)
{
    if (s.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char a = s[s.size() - suffix.size() + i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i])
            return false;
    }
    return true;
}

// The native path of the executable a program token names.
Result<std::string> resolveProgram(std::string_view token)
{
    if (token.empty())
        return fail(kFileNotFound);
    std::string path(token);
    // A bare name comes only from our own folder: never PATH, never the
    // current folder, so a planted file elsewhere cannot run instead.
    if (token.find_first_of("\\/:") == std::string_view::npos)
        path = appendSlash(programFolder()) + path;

    std::vector<std::string> names;
    std::string_view last =
        token.substr(token.find_last_of("\\/:") == std::string_view::npos ? 0 : token.find_last_of("\\/:") + 1);
    if (iEndsWith(path, ".exe")) {
        names = {path, path.substr(0, path.size() - 4)};
    } else if (last.find('.') == std::string_view::npos) {
        names = {path, path + ".exe"};
    } else {
        names = {path};
    }

    Code err = kFileNotFound;
    bool first = true;
    for (const std::string& name : names) {
        auto native = toNative(name, PathMode::Existing);
        if (!native) {
            if (first && native.error() != kInvalidName)
                err = native.error();
            first = false;
            continue;
        }
        struct stat st;
        if (::stat(native->c_str(), &st) != 0) {
            if (first)
                err = kFileNotFound;
            first = false;
            continue;
        }
        if (S_ISREG(st.st_mode) && ::access(native->c_str(), X_OK) == 0)
            return *native;
        err = kAccessDenied;  // there, but not something we may run
        first = false;
    }
    return fail(err);
}

struct Parsed {
    std::string program;  // native
    std::string tail;
};

// Windows rules for the program token; the tail starts after exactly one blank.
Result<Parsed> parseCommandLine(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start]))
        ++start;
    line.remove_prefix(start);
    if (line.empty())
        return fail(kFileNotFound);

    auto tailFrom = [&](std::size_t pos) {
        std::string_view rest = pos < line.size() ? line.substr(pos) : std::string_view{};
        if (!rest.empty() && isBlank(rest.front()))
            rest.remove_prefix(1);
        return std::string(rest);
    };

    if (line.front() == '"') {
        std::size_t close = line.find('"', 1);
        std::string_view token = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        auto prog = resolveProgram(token);
        if (!prog)
            return fail(prog.error());
        return Parsed{*prog, close == std::string_view::npos ? std::string() : tailFrom(close + 1)};
    }

    // Unquoted: blank-separated prefixes, shortest first, until one names a
    // program. Failure reports "access denied" when some prefix named a file
    // we may not run, else "not found" when any prefix's folder existed.
    bool denied = false, notFound = false;
    Code other = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        bool end = i == line.size();
        if (!end && !(isBlank(line[i]) && i > 0 && !isBlank(line[i - 1])))
            continue;
        auto prog = resolveProgram(line.substr(0, i));
        if (prog)
            return Parsed{*prog, end ? std::string() : std::string(line.substr(i + 1))};
        if (prog.error() == kAccessDenied)
            denied = true;
        else if (prog.error() == kFileNotFound)
            notFound = true;
        else if (!other)
            other = prog.error();
    }
    return fail(denied ? kAccessDenied : notFound || !other ? kFileNotFound : other);
}

// "<pid>:<start time>" of the starter, for a child that is to end with it.
constexpr std::string_view kStarterVar = "KAVORA_STARTER";

struct ProcStat {
    char state = 0;
    unsigned long long start = 0;  // clock ticks after boot
};

// Fields 3 (state) and 22 (start time) of /proc/<pid>/stat. They are counted
// after the last ")": the program's name before it may hold blanks and
// brackets of its own.
std::optional<ProcStat> readProcStat(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buf[1024];
    ssize_t n;
    do {
        n = ::read(fd, buf, sizeof buf - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    const std::string_view line(buf, static_cast<std::size_t>(n));
    const std::size_t close = line.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = line.substr(close + 1);
    ProcStat st;
    for (int field = 3; field <= 22; ++field) {
        const std::size_t from = rest.find_first_not_of(' ');
        if (from == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(from);
        const std::string_view word = rest.substr(0, rest.find(' '));
        rest.remove_prefix(word.size());
        if (field == 3)
            st.state = word.empty() ? 0 : word.front();
        if (field == 22) {
            const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), st.start);
            if (ec != std::errc{} || end != word.data() + word.size())
                return std::nullopt;
        }
    }
    return st;
}

// The process with that id is still the one that started at `start` and has
// not ended (a zombie has ended; it only waits for its parent to see it).
bool stillRuns(pid_t pid, unsigned long long start)
{
    const auto st = readProcStat(pid);
    return st && st->start == start && st->state != 'Z' && st->state != 'X' && st->state != 'x';
}

Code spawnError(int err)
{
    switch (err) {
    case ENOENT: return kFileNotFound;
    case EACCES:
    case EPERM: return kAccessDenied;
    case ENOEXEC: return kBadExeFormat;
    default: return codeFromErrno(err);
    }
}

// Owns the spawn attributes so every exit path frees them.
struct SpawnSetup {
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&fa);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
    }
};

}  // namespace

Process::Process() = default;
Process::Process(Process&& o) noexcept : s_(std::move(o.s_)) {}
Process& Process::operator=(Process&& o) noexcept
{
    if (this != &o) {
        close();
        s_ = std::move(o.s_);
    }
    return *this;
}
Process::~Process() { close(); }

std::uint32_t Process::pid() const { return s_ ? static_cast<std::uint32_t>(s_->pid) : 0; }

std::uint32_t Process::exitCode()
{
    if (!s_)
        return 0;
    sweep();
    return reap(*s_) ? s_->code : kStillActive;
}

std::uint32_t Process::wait(std::uint32_t ms)
{
    if (!s_)
        return kWaitFailed;
    sweep();
    return waitFor(*s_, ms) ? kWaitObject0 : kWaitTimeout;
}

bool Process::terminate(std::uint32_t code)
{
    if (!s_ || !s_->child || reap(*s_))
        return false;
    if (::kill(s_->pid, SIGKILL) != 0)
        return false;
    s_->terminated = true;
    s_->termCode = code;
    waitFor(*s_, 2000);  // SIGKILL is quick; collect it so exitCode() answers at once
    return true;
}

bool Process::requestClose()
{
    if (!s_ || !s_->child || reap(*s_))
        return false;
    return ::kill(s_->pid, SIGTERM) == 0;
}

int Process::pollFd() const { return s_ ? s_->pidfd : -1; }

void Process::close()
{
    if (!s_)
        return;
    std::shared_ptr<State> s = std::move(s_);
    s_.reset();
    if (s->child && !reap(*s) && s.use_count() == 1) {
        Registry& r = registry();
        std::lock_guard lock(r.m);
        r.orphans.push_back(std::move(s));
    }
    sweep();
}

void reapClosedChildren() { sweep(); }

StartResult startProcess(std::string_view commandLine, Show show, std::string_view cwd, Lifetime lifetime)
{
    StartResult res;
    sweep();
    auto parsed = parseCommandLine(commandLine);
    if (!parsed) {
        res.error = parsed.error();
        return res;
    }
    std::string nativeCwd;
    if (!cwd.empty()) {
        auto n = toNative(cwd, PathMode::Existing);
        if (!n) {
            res.error = n.error() == kFileNotFound ? kPathNotFound : n.error();
            return res;
        }
        struct stat st;
        if (::stat(n->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            res.error = kNotAFolder;
            return res;
        }
        nativeCwd = *n;
    }

    SpawnSetup sp;
    if (!nativeCwd.empty())
        posix_spawn_file_actions_addchdir_np(&sp.fa, nativeCwd.c_str());
    // Nothing but stdin/stdout/stderr crosses: ports and locks stay ours.
    posix_spawn_file_actions_addclosefrom_np(&sp.fa, 3);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig = 1; sig < 32; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&sp.attr, &none);
    posix_spawnattr_setsigdefault(&sp.attr, &defaults);
    posix_spawnattr_setflags(&sp.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> envStore;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view v(*e);
        if (v.substr(0, 12) != "KAVORA_SHOW=" && v.substr(0, kStarterVar.size() + 1) != std::string(kStarterVar) + "=")
            envStore.emplace_back(*e);
    }
    envStore.push_back(show == Show::Hide ? "KAVORA_SHOW=hide" : "KAVORA_SHOW=show");
    if (lifetime == Lifetime::EndsWithStarter) {
        // Our id and start time: the child follows this process, whoever
        // stands between us (a wrapper script that does not exec), and can
        // tell it from a later process that took the same id.
        const auto self = readProcStat(::getpid());
        if (self)
            envStore.push_back(std::string(kStarterVar) + "=" + std::to_string(::getpid()) + ":" +
                               std::to_string(self->start));
    }
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<char*> argv{parsed->program.data()};
    if (!parsed->tail.empty())
        argv.push_back(parsed->tail.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, parsed->program.c_str(), &sp.fa, &sp.attr, argv.data(), envp.data());
    if (rc != 0) {
        res.error = spawnError(rc);
        return res;
    }
    auto s = std::make_shared<State>();
    s->pid = pid;
    s->child = true;
    s->pidfd = pidfdOpen(pid);  // -1 on old kernels: waits then poll by time
    {
        Registry& r = registry();
        std::lock_guard lock(r.m);
        r.children[pid] = s;
    }
    res.process = ProcessAccess::make(std::move(s));
    return res;
}

Result<Process> openProcess(std::uint32_t pid)
{
    sweep();
    if (pid == 0 || pid > 0x7FFFFFFF)
        return fail(kInvalidParameter);
    {
        Registry& r = registry();
        std::lock_guard lock(r.m);
        auto it = r.children.find(static_cast<pid_t>(pid));
        if (it != r.children.end())
            if (auto s = it->second.lock())
                return ProcessAccess::make(std::move(s));
    }
    int fd = pidfdOpen(static_cast<pid_t>(pid));
    if (fd < 0) {
        if (errno == ESRCH)
            return fail(kInvalidParameter);
        if (errno == EPERM || errno == EACCES)
            return fail(kAccessDenied);
        if (errno != ENOSYS)
            return fail(codeFromErrno(errno));
        if (::kill(static_cast<pid_t>(pid), 0) < 0 && errno == ESRCH)
            return fail(kInvalidParameter);
    }
    auto s = std::make_shared<State>();
    s->pid = static_cast<pid_t>(pid);
    s->pidfd = fd;
    return ProcessAccess::make(std::move(s));
}

void endWithStarter()
{
    const char* v = std::getenv(kStarterVar.data());
    if (!v)
        return;
    const std::string_view text(v);
    const std::size_t colon = text.find(':');
    long long starter = 0;
    unsigned long long start = 0;
    bool valid = colon != std::string_view::npos;
    if (valid) {
        const auto a = std::from_chars(text.data(), text.data() + colon, starter);
        const auto b = std::from_chars(text.data() + colon + 1, text.data() + text.size(), start);
        valid = a.ec == std::errc{} && a.ptr == text.data() + colon && b.ec == std::errc{} &&
                b.ptr == text.data() + text.size() && starter > 1 && starter <= 0x7FFFFFFF;
    }
    ::unsetenv(kStarterVar.data());
    if (!valid)
        return;
    const pid_t pid = static_cast<pid_t>(starter);
    // The handle first, then the check: once the id still shows the
    // starter's start time, alive, the handle is on the starter itself and
    // not on a later process that took its id. A starter gone before we
    // looked ends us here, before we do anything.
    const int fd = pidfdOpen(pid);
    if (!stillRuns(pid, start))
        ::kill(::getpid(), SIGKILL);
    std::thread([fd, pid, start] {
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            while (::poll(&p, 1, -1) < 0 && errno == EINTR) {}
        }
        // Without a pidfd (a kernel before 5.3, or refused in a sandbox) we
        // look every 100 ms. The same look after the pidfd woke us keeps a
        // wake-up for another reason (the descriptor closed by mistake) from
        // ending us.
        while (stillRuns(pid, start)) {
            timespec ts{0, 100 * 1000000L};
            ::nanosleep(&ts, nullptr);
        }
        ::kill(::getpid(), SIGKILL);
    }).detach();
}

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

bool consoleKeyPressed(int consoleFd, char key)
{
    if (consoleFd < 0 || !::isatty(consoleFd))
        return false;
    for (;;) {
        pollfd p{consoleFd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            return false;
        char c;
        if (::read(consoleFd, &c, 1) != 1)
            return false;
        if (c == key)
            return true;
    }
}

}  // namespace plat
