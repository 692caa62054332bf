#include "modemsim.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace modemsim {

bool parseRule(const std::string& text, Rule& out)
{
    const auto eq = text.find('=');
    if (eq == std::string::npos)
        return false;
    out.pattern = text.substr(0, eq);
    std::string rest = text.substr(eq + 1);
    out.afterMs = 0;
    const auto at = rest.rfind('@');
    if (at != std::string::npos) {
        try {
            out.afterMs = std::stoi(rest.substr(at + 1));
        } catch (...) {
            return false;
        }
        rest.resize(at);
    }
    out.answer = rest;
    return true;
}

std::int64_t ModemSim::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ModemSim::~ModemSim() { stop(); }

bool ModemSim::start(std::vector<Rule> rules, int guardMs)
{
    auto p = plat::Pty::create();
    if (!p)
        return false;
    pty_ = std::move(*p);
    // Our own slave descriptor: the master never sees EIO between the
    // program's opens, and the line settings can be read back.
    slave_ = ::open(pty_.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        return false;
    rules_ = std::move(rules);
    guardMs_ = guardMs;
    lastRxMs_ = nowMs();
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void ModemSim::stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (slave_ >= 0)
        ::close(slave_);
    slave_ = -1;
    if (relay_ >= 0)
        ::close(relay_);
    relay_ = -1;
    pty_.close();
}

bool ModemSim::termiosNow(termios& t) const { return slave_ >= 0 && ::tcgetattr(slave_, &t) == 0; }

std::vector<Chunk> ModemSim::chunks() const
{
    std::lock_guard<std::mutex> l(mu_);
    return chunks_;
}

std::vector<Command> ModemSim::commands() const
{
    std::lock_guard<std::mutex> l(mu_);
    return commands_;
}

std::string ModemSim::received() const
{
    std::lock_guard<std::mutex> l(mu_);
    std::string all;
    for (auto& c : chunks_)
        all += c.bytes;
    return all;
}

void ModemSim::answer(const std::string& text, int afterMs)
{
    if (text.empty())
        return;
    if (afterMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    const std::string out = "\r\n" + text + "\r\n";
    std::size_t done = 0;
    while (done < out.size() && !stop_) {
        ssize_t n = ::write(pty_.master(), out.data() + done, out.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else {
            pollfd p{pty_.master(), POLLOUT, 0};
            ::poll(&p, 1, 20);
        }
    }
    if (text.rfind("CONNECT", 0) == 0) {
        connected_ = true;
        online_ = true;
        if (!relayPath_.empty())
            relay_ = ::open(relayPath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
}

void ModemSim::handleCommand(const std::string& cmd, std::int64_t ms)
{
    {
        std::lock_guard<std::mutex> l(mu_);
        commands_.push_back({ms, cmd});
    }
    // In command mode with the carrier up: ATH drops it and ends the relay,
    // ATO goes back to data mode.
    if (connected_ && (cmd == "ATH" || cmd == "ATH0")) {
        connected_ = false;
        online_ = false;
        if (relay_ >= 0)
            ::close(relay_);
        relay_ = -1;
    } else if (connected_ && cmd == "ATO") {
        online_ = true;
    }
    for (const Rule& r : rules_) {
        if (r.pattern.empty() || r.pattern == "*" || cmd.rfind(r.pattern, 0) == 0) {
            answer(r.answer, r.afterMs);
            return;
        }
    }
}

// Bytes are stamped when read, which on a busy machine can be late by a
// scheduling delay; a silence counts as the guard time when it measures at
// least half of it, so a program that keeps the guard is never failed.
std::int64_t ModemSim::guardFloor() const { return guardMs_ / 2; }

void ModemSim::escape()
{
    {
        std::lock_guard<std::mutex> l(mu_);
        commands_.push_back({plusMs_, "+++"});
    }
    plus_ = 0;
    online_ = false;
    answer("OK", 0);
}

void ModemSim::ordinary(char c, std::int64_t now)
{
    if (online_ && relay_ >= 0) {
        (void)::write(relay_, &c, 1);
        return;
    }
    if (c == '\r') {
        handleCommand(pending_, now);
        pending_.clear();
    } else if (c != '\n') {
        pending_ += c;
    }
}

void ModemSim::take(const std::string& bytes, std::int64_t now)
{
    const std::int64_t silence = now - lastRxMs_;
    // The third "+" waited for its guard: the escape holds before this byte.
    if (plus_ == 3 && now - plusMs_ >= guardFloor())
        escape();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '+' && plus_ == 0 && i == 0 && silence >= guardFloor()) {
            plus_ = 1;
            plusMs_ = now;
            continue;
        }
        if (c == '+' && plus_ > 0 && plus_ < 3) {
            ++plus_;
            plusMs_ = now;
            continue;
        }
        // Anything else breaks an escape: the "+" signs were ordinary bytes.
        for (; plus_ > 0; --plus_)
            ordinary('+', now);
        ordinary(c, now);
    }
    lastRxMs_ = now;
}

void ModemSim::run()
{
    char buf[512];
    while (!stop_) {
        pollfd fds[2] = {{pty_.master(), POLLIN, 0}, {relay_, POLLIN, 0}};
        const int nfds = relay_ >= 0 ? 2 : 1;
        ::poll(fds, nfds, 20);
        const std::int64_t now = nowMs();
        if (fds[0].revents & POLLIN) {
            ssize_t n = ::read(pty_.master(), buf, sizeof buf);
            if (n > 0) {
                std::string bytes(buf, static_cast<std::size_t>(n));
                {
                    std::lock_guard<std::mutex> l(mu_);
                    Chunk c{now, bytes, {}};
                    (void)::tcgetattr(slave_, &c.line);
                    chunks_.push_back(c);
                }
                take(bytes, now);
                continue;
            }
        }
        // "+++" followed by the guard silence: command mode.
        if (plus_ == 3 && now - plusMs_ >= guardFloor())
            escape();
        if (nfds == 2 && relay_ >= 0 && (fds[1].revents & POLLIN)) {
            ssize_t n = ::read(relay_, buf, sizeof buf);
            if (n > 0)
                (void)::write(pty_.master(), buf, static_cast<std::size_t>(n));
        }
    }
}

}  // namespace modemsim
