// A helper process for tests: argv (no shell), stdin/stdout pipes, reading
// lines with a time limit.
#pragma once

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with its stdin and stdout on pipes, so a test can send it lines, wait for
// output and collect its exit status. Output gathers in one buffer that line() cuts at newlines,
// and expect() loops over line(). The process is reaped in alive(), which wait() polls and the
// destructor reaches through wait(). The destructor first kills a child that has not been reaped.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv)
    {
        int in[2], out[2];
        // Close-on-exec keeps the original pipe ends out of the new program; dup2 makes
        // descriptors 0 and 1 without that flag.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            // execv needs a null end mark. It does no PATH search, so argv[0] must be a path.
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~Child()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            // Reaps the killed child, which would otherwise stay a zombie.
            wait();
        }
        if (in_ >= 0)
            ::close(in_);
        if (out_ >= 0)
            ::close(out_);
    }
    pid_t pid() const { return pid_; }

    // The next line, or "" after the limit or at the end.
    std::string line(int ms = 10000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            // The buffer is searched before the time is checked, so a complete line already read
            // is returned even with a limit of 0.
            auto nl = buf_.find('\n');
            if (nl != std::string::npos) {
                std::string l = buf_.substr(0, nl);
                // With "a\nb" buffered, "a" is returned and "b" stays until its newline arrives.
                buf_.erase(0, nl + 1);
                return l;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return {};
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                return {};
            char b[4096];
            ssize_t n = ::read(out_, b, sizeof b);
            if (n <= 0)
                return {};
            buf_.append(b, static_cast<std::size_t>(n));
        }
    }
    // Skips lines until one starts with `prefix`; returns it ("" if none came).
    std::string expect(const std::string& prefix, int ms = 10000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            std::string l = line(static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count()));
            if (l.rfind(prefix, 0) == 0)
                return l;
            if (l.empty() && !alive())
                return {};
        }
        return {};
    }
    void send(const std::string& s)
    {
        std::string t = s + "\n";
        ssize_t n = ::write(in_, t.data(), t.size());
        (void)n;
    }
    bool alive()
    {
        if (pid_ <= 0)
            return false;
        int st;
        pid_t r = ::waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            status_ = st;
            // The negative value marks the child as reaped: later calls skip waitpid, and no
            // signal goes to a process id the system may have reused.
            pid_ = -pid_;
            return false;
        }
        return true;
    }
    // Exit status, or -1 when it did not end in time.
    int wait(int ms = 10000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (alive()) {
            if (std::chrono::steady_clock::now() >= end)
                return -1;
            ::usleep(5000);
        }
        // A child ended by a signal gives 128 plus the signal number, so SIGKILL, 9, gives 137.
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }
    void kill9()
    {
        if (pid_ > 0)
            ::kill(pid_, SIGKILL);
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    int status_ = 0;
    std::string buf_;
};
