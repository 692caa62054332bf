// A scripted modem on a pseudo-terminal, for tests and demos. The program
// under test opens the slave path as its COM port; we read the master, join
// the bytes into commands by the modem's own rules (a command ends at CR;
// "+++" framed by guard silence is the escape, however the bytes were split
// into reads), log every chunk with a monotonic stamp, and answer by rules.
// After a CONNECT answer the line can be relayed byte for byte to another
// terminal (the register simulator's) until the escape; in command mode ATH
// then drops the carrier and ends the relay, ATO goes back on line.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plat/serial.h"

namespace modemsim {

struct Rule {
    std::string pattern;  // the command starts with it ("" or "*" matches any)
    std::string answer;   // "OK", "ERROR", "CONNECT 9600", "NO CARRIER", "BUSY"; "" = silence
    int afterMs = 0;      // delay before the answer
};
// "pattern=answer[@ms]", e.g. "ATD=CONNECT 9600@300", "AT=OK", "ATD=".
bool parseRule(const std::string& text, Rule& out);

struct Chunk {
    std::int64_t ms;    // monotonic milliseconds
    std::string bytes;  // as read from the line
    termios line{};     // the line settings when it arrived
};
struct Command {
    std::int64_t ms;   // when its CR arrived ("+++": when its last "+" arrived)
    std::string text;  // without the CR
};

class ModemSim {
public:
    ModemSim() = default;
    ~ModemSim();
    ModemSim(const ModemSim&) = delete;
    ModemSim& operator=(const ModemSim&) = delete;

    // Opens the pty and starts the line thread. False on failure.
    bool start(std::vector<Rule> rules, int guardMs = 1000);
    void stop();
    // After CONNECT, relay to this terminal (opened when CONNECT is sent).
    void setRelay(std::string devicePath) { relayPath_ = std::move(devicePath); }

    const std::string& slavePath() const { return pty_.slavePath(); }
    int slaveFd() const { return slave_; }
    bool termiosNow(termios& t) const;

    std::vector<Chunk> chunks() const;
    std::vector<Command> commands() const;
    std::string received() const;  // every byte so far, concatenated
    bool connected() const { return connected_; }
    static std::int64_t nowMs();

private:
    void run();
    void answer(const std::string& text, int afterMs);
    void handleCommand(const std::string& cmd, std::int64_t ms);
    void take(const std::string& bytes, std::int64_t now);
    void ordinary(char c, std::int64_t now);
    void escape();
    std::int64_t guardFloor() const;

    plat::Pty pty_;
    int slave_ = -1;
    int relay_ = -1;
    std::string relayPath_;
    std::vector<Rule> rules_;
    int guardMs_ = 1000;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};  // carrier up
    bool online_ = false;                 // data mode: bytes go to the relay
    mutable std::mutex mu_;
    std::vector<Chunk> chunks_;
    std::vector<Command> commands_;
    std::string pending_;
    std::int64_t lastRxMs_ = 0;
    int plus_ = 0;             // "+" signs of an escape so far, the first after guard silence
    std::int64_t plusMs_ = 0;  // when the last of them arrived
};

}  // namespace modemsim
