// The register stand-in: serves the link protocol on a pty.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "memory.h"
#include "plat/modemlines.h"
#include "plat/serial.h"
#include "script.h"

namespace ecrsim {

struct Options {
    std::string memory, terminal = "000001", model = "RQ-K517", trace, script, lines;
    bool half = false;
    long pace = 0;  // bit/s, 0 = unpaced
    int tickMs = 100;
    int seedPlu = -1;
};

// false with a message on bad arguments
bool parseOptions(int argc, char** argv, Options& o, std::string& error);

extern volatile std::sig_atomic_t g_stop;

struct Unit {
    enum Kind { Timeout, Hup, Stop, Call, Enq, Ack, Nak, Eot, Frame, Byte } kind = Timeout;
    std::string raw, id, payload;
    int digit = -1;
    bool valid = false;
};

class Sim {
public:
    explicit Sim(Options o);
    ~Sim();
    // Sets up memory, lines and pty; prints the first line. False on failure.
    bool start(std::string& error);
    void serve();  // until g_stop

private:
    struct Frame {
        std::string payload;
    };
    enum class Got { Frame, Eot, Abort };

    // wire
    bool openPty();
    Unit next(int ms);
    // `final`: nothing more will come, so a call or frame cut short is
    // taken as it stands.
    bool takeUnit(Unit& u, double now, bool final = false);
    void flushInput(double now);  // takes (and traces) what is left, then drops it
    void readInput(double now);
    void pollLines();
    bool send(const std::string& bytes, const std::string& note);
    bool sendCtl(char c);
    bool sendFrame(int digit, const std::string& payload, bool badSum = false);
    void traceLine(const char* dir, const std::string& bytes, const std::string& note);
    void setLine(std::size_t at, bool on);
    bool waitUntil(double t);
    double now() const;
    int ticks(int n) const { return n * opt_.tickMs; }
    int patience() const;

    // rules
    std::vector<Rule*> rules(const char* point, int k, int cmd) { return script_.match(point, k, cmd); }
    static Rule* find(const std::vector<Rule*>& rs, const char* action);
    static bool countFires(Rule* r, int cmd, int limit);
    bool lineActions(const std::vector<Rule*>& rs);  // true when the exchange must stop
    bool hangup();

    // register behaviour
    void onCall(const Unit& u, bool full);
    void session();
    Got eFrame(int& expected, const char* point, int k, int cmd, Unit& out,
               const std::function<bool(const std::string&)>& check);
    void sendSide(const std::vector<std::string>& frames, int cmd, int expected);
    std::vector<std::string> statusFrames(int cmd);
    // rangeField "<from>-<to>" (decimal) keeps the records whose first field lies in it.
    std::vector<std::string> fileFrames(const std::string& id, int cmd, const std::string& rangeField = {});
    void receiveData(const std::string& command, int cmd, int expected);
    void receiveStore(int code, int cmd, int expected);
    void writeLogo(const std::vector<std::string>& payloads);
    void runJournal();
    bool lineUp();

    Options opt_;
    Memory mem_;
    Script script_;
    plat::Pty pty_;
    plat::LinesFile lines_;
    std::FILE* trace_ = nullptr;
    double t0_ = 0;
    double charMs_ = 0;

    std::string in_;               // bytes from E not yet taken
    std::vector<double> arrival_;  // arrival of each byte in in_
    double lastArrival_ = 0, answerAt_ = 0, nextOut_ = 0, eotSince_ = -1;
    bool hup_ = true;
    // Waiting for a call: an EOT then means only the start of one, so its
    // bytes are joined by what they are, however the sender's writes are spaced.
    bool idle_ = false;
    std::optional<Unit> pending_;

    bool dtr_ = false, rts_ = false;
    bool dsrStart_ = true, ctsStart_ = true, dcdStart_ = true;
    bool fullCallSeen_ = false;
    bool journalPending_ = false;
    bool journal_ = false;
    int cmdNo_ = 0;
};

}  // namespace ecrsim
