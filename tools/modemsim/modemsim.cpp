#include "modemsim.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace modemsim {

bool parseRule(const std::string& text, Rule& out) {
    const auto eq = text.find('=');
    if (eq == std::string::npos) return false;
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

std::int64_t ModemSim::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ModemSim::~ModemSim() { stop(); }

bool ModemSim::start(std::vector<Rule> rules, int guardMs) {
    auto p = plat::Pty::create();
    if (!p) return false;
    pty_ = std::move(*p);
    // Our own slave descriptor: the master never sees EIO between the
    // program's opens, and the line settings can be read back.
    slave_ = ::open(pty_.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return false;
    rules_ = std::move(rules);
    guardMs_ = guardMs;
    lastRxMs_ = nowMs();
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void ModemSim::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
    if (relay_ >= 0) ::close(relay_);
    relay_ = -1;
    pty_.close();
}

bool ModemSim::termiosNow(termios& t) const { return slave_ >= 0 && ::tcgetattr(slave_, &t) == 0; }

std::vector<Chunk> ModemSim::chunks() const {
    std::lock_guard<std::mutex> l(mu_);
    return chunks_;
}

std::vector<Command> ModemSim::commands() const {
    std::lock_guard<std::mutex> l(mu_);
    return commands_;
}

std::string ModemSim::received() const {
    std::lock_guard<std::mutex> l(mu_);
    std::string all;
    for (auto& c : chunks_) all += c.bytes;
    return all;
}

void ModemSim::answer(const std::string& text, int afterMs) {
    if (text.empty()) return;
    if (afterMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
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
        if (!relayPath_.empty()) relay_ = ::open(relayPath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
}

void ModemSim::handleCommand(const std::string& cmd, std::int64_t ms) {
    {
        std::lock_guard<std::mutex> l(mu_);
        commands_.push_back({ms, cmd});
    }
    for (const Rule& r : rules_) {
        if (r.pattern.empty() || r.pattern == "*" || cmd.rfind(r.pattern, 0) == 0) {
            answer(r.answer, r.afterMs);
            return;
        }
    }
}

namespace {
constexpr std::int64_t kStampSlackMs = 25;
}  // namespace

void ModemSim::run() {
    char buf[512];
    while (!stop_) {
        pollfd fds[2] = {{pty_.master(), POLLIN, 0}, {relay_, POLLIN, 0}};
        const int nfds = relay_ >= 0 ? 2 : 1;
        ::poll(fds, nfds, 20);
        const std::int64_t now = nowMs();
        // "+++" followed by guard silence: back to command mode. Bytes are
        // stamped when read, which can be a poll period late, so a silence
        // of exactly the guard time may measure a little short.
        const std::int64_t guard = guardMs_ - kStampSlackMs;
        if (plusStartMs_ >= 0 && now - lastRxMs_ >= guard) {
            plusStartMs_ = -1;
            {
                std::lock_guard<std::mutex> l(mu_);
                commands_.push_back({now, "+++"});
            }
            answer("OK", 0);
        }
        if (fds[0].revents & POLLIN) {
            ssize_t n = ::read(pty_.master(), buf, sizeof buf);
            if (n > 0) {
                std::string bytes(buf, static_cast<std::size_t>(n));
                const std::int64_t silence = now - lastRxMs_;
                lastRxMs_ = now;
                {
                    std::lock_guard<std::mutex> l(mu_);
                    Chunk c{now, bytes, {}};
                    (void)::tcgetattr(slave_, &c.line);
                    chunks_.push_back(c);
                }
                if (plusStartMs_ >= 0) plusStartMs_ = -1;  // more bytes: not an escape
                if (bytes == "+++" && silence >= guard) {
                    plusStartMs_ = now;
                    continue;
                }
                if (connected_ && relay_ >= 0) {
                    (void)::write(relay_, bytes.data(), bytes.size());
                    continue;
                }
                for (char c : bytes) {
                    if (c == '\r') {
                        handleCommand(pending_, now);
                        pending_.clear();
                    } else if (c != '\n') {
                        pending_ += c;
                    }
                }
            }
        }
        if (nfds == 2 && (fds[1].revents & POLLIN)) {
            ssize_t n = ::read(relay_, buf, sizeof buf);
            if (n > 0) (void)::write(pty_.master(), buf, static_cast<std::size_t>(n));
        }
    }
}

}  // namespace modemsim
