// An in-memory serial line for the engine's protocol tests: the engine's
// bytes are collected per transmission (everything written before a drain),
// and a script answers each transmission after a delay on a manual clock.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/handoff.h"
#include "plat/winmsg.h"
#include "exchange/line_port.h"
#include "exchange/protocol.h"

namespace pipetest {

struct Reply {
    std::string bytes;
    int delayMs = 5;
};

inline std::string frame(int digit, const std::string& payload, bool goodSum = true)
{
    std::string f;
    f += char(engine::STX);
    f += char('0' + digit);
    f += payload;
    char sum[2];
    engine::AppendFrameSum(static_cast<std::uint8_t>('0' + digit),
                           reinterpret_cast<const std::uint8_t*>(payload.data()), int(payload.size()), sum);
    if (!goodSum)
        sum[1] = sum[1] == '0' ? '1' : '0';
    f.append(sum, 2);
    f += char(engine::CR);
    return f;
}
inline std::string ctl(std::uint8_t b) { return std::string(1, char(b)); }
inline const std::string kAck = ctl(engine::ACK), kNak = ctl(engine::NAK), kEot = ctl(engine::EOT),
                         kEnq = ctl(engine::ENQ);

// Shared between the test and the port the engine owns (and may close).
struct Wire {
    explicit Wire(engine::ManualClock& c) : clock(c) {}
    engine::ManualClock& clock;
    std::vector<std::string> sent;  // the engine's transmissions
    std::vector<std::int64_t> sentAt;
    std::deque<std::pair<std::int64_t, std::uint8_t>> rx;
    // Answers per transmission, in order; an empty list (or none left) is silence.
    std::deque<std::vector<Reply>> script;
    std::function<std::vector<Reply>(const std::string&)> peer;  // used instead of script when set
    std::uint32_t lines = plat::kMsDsrOn | plat::kMsCtsOn | plat::kMsRlsdOn;
    std::function<void()> onStatus;  // a peer that moves its lines as it goes
    bool dtr = false, rts = false;
    int failWritesAfter = -1;  // bytes accepted before writes fail
    int written = 0;
    int opens = 0;
    std::vector<int> adopted;  // descriptors the engine took over
    // Bytes already due are offered as the port's read-ahead, at most
    // aheadMax at a time (the real port reads 256 and hands out the rest).
    bool readAhead = true;
    int aheadMax = 255;
    int aheadTaken = 0;  // bytes taken through the read-ahead
    std::string pending;

    void queue(const std::string& bytes, int delayMs)
    {
        std::int64_t at = clock.nowMs() + delayMs;
        if (!rx.empty() && rx.back().first > at)
            at = rx.back().first;
        for (char c : bytes)
            rx.emplace_back(at, static_cast<std::uint8_t>(c));
    }
    void flush()
    {
        if (pending.empty())
            return;
        sent.push_back(pending);
        sentAt.push_back(clock.nowMs());
        std::vector<Reply> replies;
        if (peer) {
            replies = peer(pending);
        } else if (!script.empty()) {
            replies = script.front();
            script.pop_front();
        }
        pending.clear();
        for (const auto& r : replies)
            queue(r.bytes, r.delayMs);
    }
};

class PipePort : public engine::LinePort {
public:
    explicit PipePort(std::shared_ptr<Wire> w) : w_(std::move(w)) {}
    int readByte() override
    {
        if (!w_->rx.empty() && w_->rx.front().first <= w_->clock.nowMs()) {
            int b = w_->rx.front().second;
            w_->rx.pop_front();
            return b;
        }
        return kNone;
    }
    const std::uint8_t* readAhead(int& count) override
    {
        ahead_.clear();
        if (w_->readAhead)
            for (const auto& [at, b] : w_->rx) {
                if (at > w_->clock.nowMs() || int(ahead_.size()) >= w_->aheadMax)
                    break;
                ahead_.push_back(b);
            }
        count = int(ahead_.size());
        return ahead_.data();
    }
    void consumeReadAhead(int n) override
    {
        for (int i = 0; i < n && !w_->rx.empty(); ++i)
            w_->rx.pop_front();
        w_->aheadTaken += n;
        ahead_.clear();
    }
    bool waitReadable(int ms) override
    {
        std::int64_t now = w_->clock.nowMs();
        if (!w_->rx.empty() && w_->rx.front().first <= now + ms) {
            if (w_->rx.front().first > now)
                w_->clock.advance(w_->rx.front().first - now);
            return true;
        }
        w_->clock.sleepMs(ms > 0 ? ms : 0);
        return false;
    }
    int writeByte(std::uint8_t b) override
    {
        if (w_->failWritesAfter >= 0 && w_->written >= w_->failWritesAfter)
            return -1;
        ++w_->written;
        w_->pending += char(b);
        return 1;
    }
    bool drain(const std::function<bool()>&) override
    {
        w_->flush();
        return true;
    }
    void setDtr(bool on) override { w_->dtr = on; }
    void setRts(bool on) override { w_->rts = on; }
    std::uint32_t modemStatus() override
    {
        if (w_->onStatus)
            w_->onStatus();
        return w_->lines;
    }
    plat::Code lastError() const override { return 5; }
    int handle() const override { return 42; }

private:
    std::shared_ptr<Wire> w_;
    std::vector<std::uint8_t> ahead_;
};

inline engine::PortOpener opener(std::shared_ptr<Wire> w)
{
    return [w](int, std::uint32_t) {
        ++w->opens;
        return engine::OpenedPort{0, std::make_unique<PipePort>(w)};
    };
}

// The pipe over a descriptor handed to the engine: it goes with the port.
class AdoptedPipePort : public PipePort {
public:
    AdoptedPipePort(std::shared_ptr<Wire> w, int fd) : PipePort(std::move(w)), fd_(fd) {}
    ~AdoptedPipePort() override { ::close(fd_); }
    int handle() const override { return fd_; }

private:
    int fd_;
};

inline engine::PortAdopter adopter(std::shared_ptr<Wire> w)
{
    return [w](int fd, int) {
        w->adopted.push_back(fd);
        return std::make_unique<AdoptedPipePort>(w, fd);
    };
}

// This process as the owner of a port: it hands a pipe's write end to its
// own window, as the communicator hands its modem port to the engine.
struct HandOver {
    plat::WindowId self =
        plat::WindowPort::create("MeltrnRs", "MeltrnRs", [](std::uint32_t, std::uint32_t, std::int32_t) {});
    std::vector<int> readEnds;

    ~HandOver()
    {
        plat::closeHandedOver();
        plat::WindowPort::destroy(self);
        for (int f : readEnds)
            ::close(f);
    }
    // The read end of a pipe whose only write end went over labelled `value`.
    int give(std::uint32_t value)
    {
        int p[2];
        if (::pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0)
            return -1;
        bool sent = plat::postHandle(self, p[1], value);
        ::close(p[1]);
        readEnds.push_back(p[0]);
        return sent ? p[0] : -1;
    }
    // No copy of the write end is left anywhere.
    static bool writerGone(int readEnd)
    {
        char c;
        return ::read(readEnd, &c, 1) == 0;
    }
};

}  // namespace pipetest
