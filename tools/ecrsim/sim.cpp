/*
 * Plays the register's end of a serial link on a pseudo-terminal, with the modem lines held in a
 * lines file and faults taken from the script rules. start() has to succeed before serve(), which
 * loops on next(). next() joins the bytes read into units; an accepted call leads to session(),
 * which takes one command frame and then either sends frames or receives and stores them. A unit
 * that one step cannot use, such as a new call, goes into pending_ and is handed out by the
 * following next(). Long waits keep polling DTR and RTS, and g_stop ends them.
 */
#include "sim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "frame.h"

namespace ecrsim {

// The type allows a signal handler to set it. The wait loops test it at each wake-up, so a stop
// takes effect within a few milliseconds.
volatile std::sig_atomic_t g_stop = 0;

namespace {

Unit unitOf(Unit::Kind k)
{
    Unit u;
    u.kind = k;
    return u;
}

bool isCtl(char c) { return static_cast<unsigned char>(c) < 0x20; }

std::string hexBytes(const std::string& bytes)
{
    static const char d[] = "0123456789ABCDEF";
    std::string s;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (!s.empty())
            s += ' ';
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

std::string frameNote(const Unit& u)
{
    // The digit is the byte after STX and the sum is the two characters before CR. Question marks
    // stand in when the raw bytes are too short to hold them.
    std::string note = "F" + std::string(1, u.raw.size() > 1 ? u.raw[1] : '?') + " " + u.payload.substr(0, 60);
    std::string sum = u.raw.size() >= 4 ? u.raw.substr(u.raw.size() - 3, 2) : "??";
    return note + " sum " + sum + (u.valid ? " ok" : " BAD");
}

void sleepMs(double ms)
{
    if (ms <= 0)
        return;
    // 1500 ms becomes 1 s and 500000000 ns; tv_nsec has to stay below one second or nanosleep
    // refuses the value.
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(std::fmod(ms, 1000.0) * 1e6)};
    ::nanosleep(&ts, nullptr);
}

// Sleeps until a point of the monotonic clock (in ms): an absolute wake-up
// does not add the sleep's own lateness to the next one.
void sleepUntilMs(double t)
{
    timespec ts{static_cast<time_t>(t / 1000), static_cast<long>(std::fmod(t, 1000.0) * 1e6)};
    // clock_nanosleep returns the error number itself and does not set errno. The target is
    // absolute, so after a signal the same value can be passed again.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR && !g_stop) {}
}

// Splits a frame out of raw bytes (STX .. CR).
Unit makeFrame(const std::string& raw)
{
    Unit u;
    u.kind = Unit::Frame;
    u.raw = raw;
    // Five bytes is the least that has STX, a digit, two sum characters and CR. The payload is
    // what lies between digit and sum: a raw frame of 13 bytes has 8 of them.
    if (raw.size() >= 5) {
        u.digit = (raw[1] >= '0' && raw[1] <= '9') ? raw[1] - '0' : -1;
        u.payload = raw.substr(2, raw.size() - 5);
        std::string sum = raw.substr(raw.size() - 3, 2);
        u.valid = u.digit >= 0 && u.payload.size() >= 2 && sum == frameSum(raw[1], u.payload);
    }
    return u;
}

std::string padTerminal(std::string id)
{
    // Zeros go on the left, so "42" becomes "000042" and can equal the six characters that a call
    // carries.
    if (id.size() < 6)
        id.insert(0, 6 - id.size(), '0');
    return id;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Each option takes a value, so a last word without one is an error before its name is
        // even looked at. A --duplex value other than full or half ends up as an unknown option.
        if (i + 1 >= argc) {
            error = "missing value for " + a;
            return false;
        }
        std::string v = argv[++i];
        if (a == "--memory")
            o.memory = v;
        else if (a == "--terminal")
            o.terminal = padTerminal(v);
        else if (a == "--model")
            o.model = v;
        else if (a == "--duplex" && (v == "full" || v == "half"))
            o.half = v == "half";
        else if (a == "--pace")
            o.pace = std::atol(v.c_str());
        else if (a == "--tick-ms")
            o.tickMs = std::max(1, std::atoi(v.c_str()));
        else if (a == "--trace")
            o.trace = v;
        else if (a == "--script")
            o.script = v;
        else if (a == "--lines")
            o.lines = v;
        else if (a == "--seed-plu")
            o.seedPlu = std::atoi(v.c_str());
        else {
            error = "unknown option " + a + " " + v;
            return false;
        }
    }
    if (o.memory.empty()) {
        error = "--memory <dir> is required";
        return false;
    }
    // This has to follow the loop, since --memory may come after the other options.
    if (o.lines.empty())
        o.lines = o.memory + "/lines";
    return true;
}

// o has been moved from by the time mem_ is built, so mem_ takes the folder from opt_. This relies
// on opt_ being declared before mem_ in the class.
Sim::Sim(Options o) : opt_(std::move(o)), mem_(opt_.memory)
{
    dcdStart_ = !opt_.half;
    // A character counts as ten bit times: a pace of 9600 gives 10000 / 9600, about 1.04 ms. A
    // pace of 0 turns the pacing off.
    charMs_ = opt_.pace > 0 ? 10000.0 / double(opt_.pace) : 0;
}

Sim::~Sim()
{
    if (trace_)
        std::fclose(trace_);
}

double Sim::now() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The floor of 3000 ms holds however short the tick is set.
int Sim::patience() const { return std::max(3000, ticks(100)); }

bool Sim::start(std::string& error)
{
    t0_ = now();
    // Paced bytes leave every few hundred microseconds: wake up on time.
    if (charMs_ > 0)
        (void)::prctl(PR_SET_TIMERSLACK, 1000UL);
    if (opt_.seedPlu >= 0 && !mem_.seedPlu(opt_.seedPlu)) {
        error = "cannot seed the memory folder " + opt_.memory;
        return false;
    }
    if (!opt_.script.empty()) {
        std::ifstream in(opt_.script, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A failed open shows up here. An empty script file sets the failure on text only, so it
        // is accepted and gives no rules.
        if (!in) {
            error = "cannot read the script " + opt_.script;
            return false;
        }
        if (!script_.parse(text.str(), &error))
            return false;
    }
    if (!opt_.trace.empty()) {
        trace_ = std::fopen(opt_.trace.c_str(), "w");
        if (!trace_) {
            error = "cannot write the trace " + opt_.trace;
            return false;
        }
    }
    // The command number is 0 here, so a start rule with "@n" does not match. The rules run before
    // the lines file is created, because they set the levels it starts with.
    for (Rule* r : rules("start", -1, 0)) {
        if (r->action == "dsr")
            dsrStart_ = r->arg == "1";
        else if (r->action == "cts")
            ctsStart_ = r->arg == "1";
        else if (r->action == "dcd")
            dcdStart_ = r->arg == "1";
        else if (r->action == "journal")
            journalPending_ = true;
    }
    auto lf = plat::LinesFile::create(opt_.lines, dsrStart_, ctsStart_, dcdStart_);
    if (!lf) {
        error = "cannot create the lines file " + opt_.lines;
        return false;
    }
    lines_ = std::move(*lf);
    // This comes last because openPty prints the path that tells the other end it may connect; the
    // lines file named in the same output has to exist by then.
    if (!openPty()) {
        error = "cannot create a pty";
        return false;
    }
    return true;
}

bool Sim::openPty()
{
    auto p = plat::Pty::create();
    if (!p)
        return false;
    pty_ = std::move(*p);
    // No slave is open yet. Starting with hup_ set keeps next() from reporting the first POLLHUP
    // as a hang-up.
    hup_ = true;
    in_.clear();
    arrival_.clear();
    std::printf("ecrsim pty %s lines %s\n", pty_.slavePath().c_str(), opt_.lines.c_str());
    std::fflush(stdout);
    return true;
}

// ---- wire ----

void Sim::traceLine(const char* dir, const std::string& bytes, const std::string& note)
{
    if (!trace_)
        return;
    double t = (now() - t0_) / 1000.0;
    std::string hex = hexBytes(bytes);
    // A received ACK gives a line like "0.412 E>R 06 ; ACK". Line changes have no bytes, and then
    // the extra space is left out.
    std::fprintf(trace_, "%.3f %s %s%s; %s\n", t, dir, hex.c_str(), hex.empty() ? "" : " ", note.c_str());
    std::fflush(trace_);
}

void Sim::setLine(std::size_t at, bool on)
{
    if (lines_.get(at) == on)
        return;
    lines_.set(at, on);
    traceLine("R>E", "",
              std::string("LINES DSR=") + (lines_.get(plat::LinesFile::kDsrAt) ? "1" : "0") +
                  " CTS=" + (lines_.get(plat::LinesFile::kCtsAt) ? "1" : "0") +
                  " DCD=" + (lines_.get(plat::LinesFile::kDcdAt) ? "1" : "0"));
}

void Sim::pollLines()
{
    if (!lines_.valid())
        return;
    bool dtr = lines_.get(plat::LinesFile::kDtrAt), rts = lines_.get(plat::LinesFile::kRtsAt);
    if (dtr == dtr_ && rts == rts_)
        return;
    // A change of DTR starts a new connection, so a bare ENQ is not answered again until a full
    // call has been seen.
    if (dtr != dtr_)
        fullCallSeen_ = false;  // the line went up or down
    dtr_ = dtr;
    rts_ = rts;
    traceLine("E>R", "", std::string("LINES DTR=") + (dtr ? "1" : "0") + " RTS=" + (rts ? "1" : "0"));
}

void Sim::readInput(double t)
{
    char buf[512];
    for (;;) {
        ssize_t r = ::read(pty_.master(), buf, sizeof buf);
        if (r <= 0) {
            // Reading a pty master fails with EIO once no slave is open. hup_ makes sure that one
            // closing is reported once.
            if (r < 0 && errno == EIO && !hup_) {
                hup_ = true;
                pending_ = unitOf(Unit::Hup);
            }
            return;
        }
        for (ssize_t i = 0; i < r; ++i) {
            // One read can return many bytes at once, so with pacing they get arrival times one
            // character apart. At 1 ms a character, three bytes read at 100 after a quiet line
            // count as arriving at 100, 101 and 102.
            double a = charMs_ > 0 ? std::max(t, lastArrival_ + charMs_) : t;
            lastArrival_ = a;
            in_ += buf[i];
            arrival_.push_back(a);
        }
    }
}

// Takes one complete unit from the input, if there is one.
bool Sim::takeUnit(Unit& u, double t, bool final)
{
    if (in_.empty())
        return false;
    std::size_t used = 0;
    char c = in_[0];
    if (c == EOT) {
        // A call is EOT EOT EOT, six characters, ENQ. While a call is awaited
        // its bytes are joined by what they are; within a session an EOT
        // that nothing follows soon is a lone one (a hand-over or the end),
        // as its sender waits for the answer.
        std::size_t n = std::min<std::size_t>(in_.size(), 10);
        // prefix tells whether the bytes so far could still grow into a call: positions 0 to 2 are
        // EOT, 3 to 8 are not control characters, and 9 is ENQ.
        bool prefix = true;
        for (std::size_t i = 0; i < n && prefix; ++i) {
            char b = in_[i];
            prefix = i < 3 ? b == EOT : i < 9 ? !isCtl(b) : b == ENQ;
        }
        if (prefix && n == 10) {
            u.kind = Unit::Call;
            u.id = in_.substr(3, 6);
            used = 10;
        } else if (prefix && n > 1 && n < 10 && !final && (idle_ || eotSince_ < 0 || t - eotSince_ < 30)) {
            // The first look starts the clock. Within a session a partial call gets 30 ms and a
            // single EOT 15 ms; after that the first byte counts as a plain EOT. While idle the
            // wait has no limit, and final ends it at once.
            if (eotSince_ < 0)
                eotSince_ = t;
            return false;
        } else if (prefix && n == 1 && !final && (idle_ || eotSince_ < 0 || t - eotSince_ < 15)) {
            if (eotSince_ < 0)
                eotSince_ = t;
            return false;
        } else {
            u.kind = Unit::Eot;
            // Only one byte is used up, so the bytes behind it are judged afresh in the next round
            // and may start a call or a frame of their own.
            used = 1;
        }
        eotSince_ = -1;
    } else if (c == STX) {
        std::size_t end = 1;
        while (end < in_.size() && in_[end] != CR && in_[end] != STX)
            ++end;
        if (end < in_.size() && in_[end] == CR) {
            u = makeFrame(in_.substr(0, end + 1));
            used = end + 1;
        } else if (end < in_.size() || end > 4096 || final) {
            // The new STX is not part of the cut, so the next round starts a frame with it. valid
            // is cleared afterwards because makeFrame could find a matching sum in the shortened
            // bytes.
            u = makeFrame(in_.substr(0, end));  // broken by a new STX or too long
            u.valid = false;
            used = end;
        } else {
            return false;  // wait for the rest
        }
    } else {
        // A byte that fits nothing else becomes a unit of its own, so noise is used up and cannot
        // block what follows it.
        used = 1;
        u.kind = c == ENQ ? Unit::Enq : c == ACK ? Unit::Ack : c == NAK ? Unit::Nak : Unit::Byte;
    }
    // makeFrame has already filled raw for frames; the other kinds get their bytes here.
    if (u.raw.empty())
        u.raw = in_.substr(0, used);
    // This is when the last byte of the unit arrived, and send() does not start an answer before
    // it. It has to be read before the erase below, which keeps in_ and arrival_ the same length.
    answerAt_ = arrival_[used - 1];
    in_.erase(0, used);
    arrival_.erase(arrival_.begin(), arrival_.begin() + long(used));
    std::string note;
    switch (u.kind) {
    case Unit::Call: note = "CALL " + u.id; break;
    case Unit::Eot: note = "EOT"; break;
    case Unit::Enq: note = "ENQ"; break;
    case Unit::Ack: note = "ACK"; break;
    case Unit::Nak: note = "NAK"; break;
    case Unit::Frame: note = frameNote(u); break;
    default: note = "BYTE"; break;
    }
    traceLine("E>R", u.raw, note);
    return true;
}

void Sim::flushInput(double t)
{
    Unit u;
    // With final set, each unit uses at least one byte even when it is incomplete, so the loop
    // ends, and the remains of a broken exchange still get into the trace.
    while (takeUnit(u, t, true)) {}
    in_.clear();
    arrival_.clear();
}

Unit Sim::next(int ms)
{
    if (pending_) {
        Unit u = *pending_;
        pending_.reset();
        return u;
    }
    double deadline = now() + ms;
    for (;;) {
        if (g_stop) {
            if (idle_)
                flushInput(now());
            return unitOf(Unit::Stop);
        }
        pollLines();
        double t = now();
        Unit u;
        // Input is looked at before the deadline, so a unit that is already complete is returned
        // even when ms is 0.
        if (takeUnit(u, t))
            return u;
        if (pending_) {
            u = *pending_;
            pending_.reset();
            return u;
        }
        if (t >= deadline)
            return unitOf(Unit::Timeout);
        // The wait is 6 ms at most, because the modem lines and the short EOT limits in takeUnit
        // are noticed only by looking again. The added 1 rounds up: with 2.4 ms left it waits 3
        // and does not spin at the end.
        int wait = int(std::min(5.0, deadline - t)) + 1;
        if (pty_.master() < 0) {
            sleepMs(wait);
            continue;
        }
        pollfd p{pty_.master(), POLLIN, 0};
        int r = ::poll(&p, 1, wait);
        // POLLIN is tested before POLLHUP so that bytes sent just before the slave closed are
        // still read.
        if (r > 0 && (p.revents & POLLIN)) {
            readInput(now());
        } else if (r > 0 && (p.revents & POLLHUP)) {
            // No slave open: the engine closed the port (or has not opened it yet).
            if (!hup_) {
                hup_ = true;
                if (idle_)
                    flushInput(now());
                in_.clear();
                arrival_.clear();
                fullCallSeen_ = false;
                return unitOf(Unit::Hup);
            }
            // As long as no slave is open poll returns at once with POLLHUP, so without this sleep
            // the loop would use a full processor.
            sleepMs(wait);
        } else if (r == 0) {
            // A poll that times out without POLLHUP shows that a slave is open, so the next
            // closing is a new hang-up.
            hup_ = false;
        }
    }
}

bool Sim::waitUntil(double t)
{
    while (!g_stop) {
        double n = now();
        if (n >= t)
            return true;
        // Sleeping in steps of 5 ms keeps DTR and RTS watched during a long delay. The result is
        // false only when g_stop ended the wait.
        sleepUntilMs(std::min(t, n + 5.0));
        pollLines();
    }
    return false;
}

bool Sim::send(const std::string& bytes, const std::string& note)
{
    if (pty_.master() < 0)
        return false;
    // With pacing, the request may have been read in one go before its last character was due.
    // Waiting here keeps the answer from overlapping it.
    waitUntil(answerAt_);
    if (opt_.half && lines_.valid() && !journal_) {
        // One side at a time: wait for E to stop sending, then carrier on.
        double until = now() + 2000;
        // If RTS stays on for the whole 2 seconds the bytes are sent all the same. While a journal
        // runs this block is skipped, because runJournal switches the carrier itself.
        while (rts_ && now() < until && !g_stop) {
            sleepMs(1);
            pollLines();
        }
        setLine(plat::LinesFile::kDcdAt, true);
    }
    traceLine("R>E", bytes, note);
    // Byte i leaves at start + i character times: never earlier, and a late
    // wake-up sends every byte that is due at once, so the schedule keeps
    // to the line rate whatever the sleeps cost.
    const std::size_t n = bytes.size();
    std::size_t done = 0;
    // nextOut_ is the end of the previous send, so two sends in a row are spaced as if they were
    // one.
    const double start = std::max(now(), nextOut_);
    while (done < n) {
        std::size_t due = n;
        if (charMs_ > 0) {
            double k = (now() - start) / charMs_;
            // At 1 ms a character and 2.5 ms after the start, k is 2.5 and due is 3: bytes 0, 1
            // and 2 may be out. A start still in the future gives a negative k and nothing due.
            due = k < 0 ? 0 : std::min(n, std::size_t(k) + 1);
            if (due <= done) {
                sleepUntilMs(start + double(done) * charMs_);
                if (g_stop)
                    return false;
                continue;
            }
        }
        ssize_t r = ::write(pty_.master(), bytes.data() + done, due - done);
        if (r > 0) {
            done += std::size_t(r);
            continue;
        }
        // A full pty buffer is no failure: wait up to 10 ms for room and work out again what is
        // due. Other errors give up the send.
        if (r < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{pty_.master(), POLLOUT, 0};
            ::poll(&p, 1, 10);
            if (g_stop)
                return false;
            continue;
        }
        return false;
    }
    nextOut_ = charMs_ > 0 ? start + double(n) * charMs_ : now();
    pollLines();
    if (opt_.half && lines_.valid() && !journal_) {
        // The bytes have been written, but the last character is still on its way by the line
        // rate; the carrier must not drop before it is through.
        waitUntil(nextOut_);
        setLine(plat::LinesFile::kDcdAt, false);
    }
    return true;
}

bool Sim::sendCtl(char c)
{
    const char* note = c == ACK ? "ACK" : c == NAK ? "NAK" : c == EOT ? "EOT" : c == ENQ ? "ENQ" : "BYTE";
    return send(std::string(1, c), note);
}

bool Sim::sendFrame(int digit, const std::string& payload, bool badSum)
{
    std::string f = buildFrame(digit, payload, badSum);
    // The built frame is parsed again for the note, so a frame with a spoiled sum shows as BAD in
    // the trace.
    return send(f, frameNote(makeFrame(f)));
}

// ---- rules ----

Rule* Sim::find(const std::vector<Rule*>& rs, const char* action)
{
    // The first rule in script order wins; a later one with the same action is not seen here.
    for (Rule* r : rs)
        if (r->action == action)
            return r;
    return nullptr;
}

bool Sim::countFires(Rule* r, int cmd, int limit)
{
    if (!r)
        return false;
    // The count belongs to one command number. "nak 2" fires twice during command 5, then returns
    // false, and starts again from zero at command 6.
    if (r->usedAt != cmd) {
        r->usedAt = cmd;
        r->used = 0;
    }
    if (r->used >= limit)
        return false;
    ++r->used;
    return true;
}

bool Sim::lineActions(const std::vector<Rule*>& rs)
{
    // Rules run in script order. True means that the line was hung up: the rules after it are
    // skipped and the caller has to give up its exchange. A journal rule only sets a flag, which
    // serve() acts on once the session is over.
    for (Rule* r : rs) {
        if (r->action == "dsr")
            setLine(plat::LinesFile::kDsrAt, r->arg == "1");
        else if (r->action == "cts")
            setLine(plat::LinesFile::kCtsAt, r->arg == "1");
        else if (r->action == "dcd")
            setLine(plat::LinesFile::kDcdAt, r->arg == "1");
        else if (r->action == "delay")
            waitUntil(now() + std::atoi(r->arg.c_str()));
        else if (r->action == "journal")
            journalPending_ = true;
        else if (r->action == "hangup")
            return hangup();
    }
    return false;
}

bool Sim::hangup()
{
    // DSR goes off first, so the other end can see the hang-up on the line while the pty is still
    // open.
    setLine(plat::LinesFile::kDsrAt, false);
    traceLine("R>E", "", "HANGUP");
    in_.clear();
    arrival_.clear();
    fullCallSeen_ = false;
    if (lines_.valid()) {
        // The register is gone and the line stays dead (DSR off, nothing
        // answered) until the other end has taken its own line down (DTR
        // off): whoever watches DSR sees the hang-up however late it looks.
        const double until = now() + 60000;
        char buf[512];
        while (dtr_ && !g_stop && now() < until) {
            // What the other end still sends is read and thrown away, so that its writes do not
            // get stuck on a full buffer before it lowers DTR.
            while (pty_.master() >= 0 && ::read(pty_.master(), buf, sizeof buf) > 0) {}
            waitUntil(now() + 5);
        }
    }
    pty_.close();
    waitUntil(now() + 500);
    // The new pty has its own slave path, which openPty prints, so the other end has to take up
    // that path to connect again.
    if (!g_stop && openPty())
        setLine(plat::LinesFile::kDsrAt, dsrStart_);
    return true;
}

// ---- register behaviour ----

void Sim::serve()
{
    while (!g_stop) {
        // The journal is sent only between sessions. The 100 ms limit on next() below brings the
        // loop back here to notice that the line has come up.
        if (journalPending_ && lineUp()) {
            runJournal();
            continue;
        }
        // idle_ is true only during this next(): takeUnit then waits without limit for the rest of
        // a call, and leftover input is traced when the line closes.
        idle_ = true;
        Unit u = next(100);
        idle_ = false;
        switch (u.kind) {
        case Unit::Stop: return;
        case Unit::Call: onCall(u, true); break;
        case Unit::Enq: onCall(u, false); break;
        default: break;
        }
    }
}

void Sim::onCall(const Unit& u, bool full)
{
    // This is the number the coming command would get. cmdNo_ itself moves only in session(), so
    // repeated calls before a command share one number and one set of firing counts.
    int cmd = cmdNo_ + 1;
    auto rs = rules("call", -1, cmd);
    // Line actions run before the id is compared, so they also take effect for a call meant for
    // another terminal.
    if (lineActions(rs) || find(rs, "ignore"))
        return;
    std::string terminal = opt_.terminal;
    if (Rule* r = find(rs, "terminal"))
        terminal = padTerminal(r->arg);
    // A full call must carry this terminal's id. A bare ENQ is accepted only after such a call on
    // the same connection; anything else gets no answer. The flag is set even if a rule then
    // refuses the call, so a retry by ENQ alone is heard.
    if (full ? u.id != terminal : !fullCallSeen_)
        return;
    fullCallSeen_ = true;
    if (find(rs, "eot")) {
        sendCtl(EOT);
        return;
    }
    if (countFires(find(rs, "nak"), cmd, find(rs, "nak") ? std::atoi(find(rs, "nak")->arg.c_str()) : 0)) {
        sendCtl(NAK);
        return;
    }
    if (find(rs, "enq")) {
        sendCtl(ENQ);
        return;
    }
    if (sendCtl(ACK))
        session();
}

Sim::Got Sim::eFrame(int& expected, const char* point, int k, int cmd, Unit& out,
                     const std::function<bool(const std::string&)>& check)
{
    for (;;) {
        // Loops until one frame with the expected digit is accepted. Then expected moves on and
        // out is filled; on Eot or Abort both stay as they were.
        Unit u = next(patience());
        switch (u.kind) {
        case Unit::Timeout:
        case Unit::Hup:
        case Unit::Stop: return Got::Abort;
        // The call is handed back through pending_, so serve() gets it from its following next()
        // and starts a new exchange.
        case Unit::Call: pending_ = u; return Got::Abort;
        case Unit::Eot: return Got::Eot;
        case Unit::Frame: break;
        default: continue;
        }
        if (!u.valid) {
            sendCtl(NAK);
            continue;
        }
        // Adding 9 modulo 10 gives the digit before the expected one: 2 when 3 is expected, 9 when
        // 0 is. The repeated frame is acknowledged but not handed out again, so its data is not
        // taken twice.
        if (u.digit == (expected + 9) % 10) {
            sendCtl(ACK);  // a repetition: its ACK was lost
            continue;
        }
        if (u.digit != expected) {
            sendCtl(NAK);
            continue;
        }
        // Rules are looked up only for a valid frame with the right digit, so damaged or repeated
        // frames do not use up a firing count.
        auto rs = rules(point, k, cmd);
        if (lineActions(rs))
            return Got::Abort;
        // Nothing is answered and expected stays, so when the sender repeats the frame its digit
        // still fits.
        if (find(rs, "ignore") || find(rs, "drop"))
            continue;
        if (find(rs, "eot")) {
            sendCtl(EOT);
            return Got::Abort;
        }
        if (Rule* r = find(rs, "nak"); r && countFires(r, cmd, std::atoi(r->arg.c_str()))) {
            sendCtl(NAK);
            continue;
        }
        if (Rule* r = find(rs, "enq"); r && countFires(r, cmd, 1)) {
            sendCtl(ENQ);
            continue;
        }
        // Content that the caller refuses gets the same NAK as a bad sum. It is checked before the
        // ACK, because an accepted frame is not sent again.
        if (check && !check(u.payload)) {
            sendCtl(NAK);
            continue;
        }
        sendCtl(ACK);
        expected = (expected + 1) % 10;
        out = u;
        return Got::Frame;
    }
}

void Sim::session()
{
    int expected = 0;
    int cmd = cmdNo_ + 1;
    Unit f;
    if (eFrame(expected, "cmd", 0, cmd, f, nullptr) != Got::Frame)
        return;
    // The number advances once the command frame is accepted; a call that breaks off earlier
    // leaves it for the next try.
    cmdNo_ = cmd;
    int code = commandCode(f.payload);
    switch (code) {
    case 0x99: sendSide(statusFrames(cmd), cmd, expected); break;
    case 0x20:
    case 0x21: {
        // the file is the field after the code: /21-00/01///B000/; a record
        // range is the third field after it: /21-00/11//0100-0200/
        std::vector<std::string> fields;
        std::size_t pos = 0;
        // Using <= keeps the empty field after a closing slash. "/21-00/11//0100-0200/" splits
        // into "", "21-00", "11", "", "0100-0200" and "", so the file is field 2 and the range
        // field 4.
        while (pos <= f.payload.size()) {
            std::size_t e = f.payload.find('/', pos);
            if (e == std::string::npos)
                e = f.payload.size();
            fields.push_back(f.payload.substr(pos, e - pos));
            pos = e + 1;
        }
        sendSide(fileFrames(fields.size() > 2 ? fields[2] : "", cmd, fields.size() > 4 ? fields[4] : ""), cmd,
                 expected);
        break;
    }
    case 0x50: sendSide(mem_.lines("text50.txt"), cmd, expected); break;
    case 0x90: sendSide(mem_.lines("raw90.txt"), cmd, expected); break;
    case 0x10: receiveData(f.payload, cmd, expected); break;
    case 0x40:
    case 0x92:
    case 0x60: receiveStore(code, cmd, expected); break;
    default: break;  // 30/31/32/91 end with E's EOT, 93 and the rest with nothing
    }
}

std::vector<std::string> Sim::statusFrames(int cmd)
{
    std::string model = opt_.model;
    if (Rule* r = find(rules("status", -1, cmd), "model"))
        model = r->arg;
    // The name is cut or filled with spaces to 12 characters, which makes 24 hex digits.
    model.resize(12, ' ');
    return {"0000"
            "01"
            "01" +
            toHex(model)};
}

namespace {

// "<digits>-<digits>" -> the two numbers; anything else is no range.
bool parseRange(const std::string& text, unsigned long& from, unsigned long& to)
{
    std::size_t dash = text.find('-');
    // Nine digits at most on each side keep stoul below from running out of range. "0100-0200" has
    // its dash at 4 and passes; "-0200" and "0100-" do not.
    if (dash == std::string::npos || dash == 0 || dash + 1 >= text.size() || dash > 9 || text.size() - dash - 1 > 9)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != dash && (text[i] < '0' || text[i] > '9'))
            return false;
    from = std::stoul(text.substr(0, dash));
    to = std::stoul(text.substr(dash + 1));
    return true;
}

// The record's first field read as decimal digits; false when it holds others.
bool recordCode(const std::string& record, std::size_t digits, unsigned long& code)
{
    if (digits == 0 || digits > 18 || record.size() < digits)
        return false;
    code = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (record[i] < '0' || record[i] > '9')
            return false;
        code = code * 10 + static_cast<unsigned long>(record[i] - '0');
    }
    return true;
}

}  // namespace

std::vector<std::string> Sim::fileFrames(const std::string& idField, int cmd, const std::string& rangeField)
{
    std::vector<std::string> frames;
    std::string id;
    for (char c : idField)
        id += char(c >= 'a' && c <= 'z' ? c - 32 : c);
    auto fdsLines = mem_.lines(id + ".fds");
    std::vector<std::uint8_t> fds;
    // Without a usable descriptor the list stays empty. sendSide then still takes the line over
    // and closes with EOT, so the other end gets an empty answer and not silence.
    if (id.empty() || fdsLines.empty() || !fromHex(fdsLines[0], fds) || fds.size() < 10)
        return frames;
    // Descriptor bytes used here: 7 is the number of generations, with 0 and 1 both meaning one; 0
    // is zero for a block file; from 9 on come the field widths, whose sum r is the record length
    // in bytes.
    int gens = fds[7] <= 1 ? 1 : fds[7];
    bool block = fds[0] == 0;
    std::size_t r = 0;
    for (std::size_t i = 9; i < fds.size(); ++i)
        r += fds[i];
    auto hrules = rules("header", -1, cmd);
    for (int g = 1; g <= gens; ++g) {
        auto h = fds;
        // A single generation is announced as 0, several by their own number.
        h[7] = static_cast<std::uint8_t>(gens == 1 ? 0 : g);
        std::string header = "/HDR1/" + toHex(h);
        if (find(hrules, "short"))
            header.resize(56);
        // The replacement is as long as the tag, so only the tag is wrong: the length, the digits
        // and the frame sum still fit.
        if (find(hrules, "nohdr1"))
            header.replace(0, 6, "/HDRX/");
        frames.push_back(header);
        auto data = mem_.lines(Memory::genName(id, g));
        unsigned long from = 0, to = 0;
        // The range is compared with the first field, two digits to a byte, so a width of 3 reads
        // 6 digits. Records whose field is not decimal are dropped. A range that does not parse
        // leaves the whole file.
        if (!block && fds[9] > 0 && parseRange(rangeField, from, to)) {
            std::vector<std::string> kept;
            for (auto& l : data) {
                unsigned long code = 0;
                if (recordCode(l, 2u * fds[9], code) && code >= from && code <= to)
                    kept.push_back(l);
            }
            data.swap(kept);
        }
        if (block) {
            std::string all;
            for (auto& l : data)
                all += l;
            std::size_t off = 0;
            for (;;) {
                std::size_t n = std::min<std::size_t>(990, all.size() - off);
                // The last chunk is the first one shorter than 990 digits, so data of exactly 1980
                // digits gives two full frames and then an empty one with the end mark. Offsets
                // and lengths count bytes: the second frame starts with 01EF, which is 495.
                bool last = n < 990;
                frames.push_back(hexN(off / 2, 4) + hexN(n / 2, 4) + (last ? "01" : "00") + all.substr(off, n));
                off += n;
                if (last)
                    break;
            }
        } else {
            // This is how many whole records fit in 992 digits: 88-byte records take 176 digits,
            // so 5. It is 0 when the widths add up to nothing or one record is too long, and then
            // a single empty last frame is sent.
            std::size_t p = r > 0 ? 992 / (2 * r) : 0;
            bool counter = fds[9] == 0;
            std::size_t i = 0;
            for (;;) {
                std::size_t n = p == 0 ? 0 : std::min(p, data.size() - i);
                // As with blocks, a full frame is never the last: ten records at 5 a frame give 5,
                // 5 and an empty closing frame.
                bool last = n < p || p == 0;
                // Without a key field the head carries the number of its first record, counted
                // from 1: the second frame of 5 starts with 0006. With a key field it is 0000.
                std::string f = (counter ? hexN(i + 1, 4) : "0000") + hexN(n, 2) + (last ? "01" : "00");
                for (std::size_t j = 0; j < n; ++j)
                    f += data[i + j];
                frames.push_back(f);
                i += n;
                if (last)
                    break;
            }
        }
    }
    return frames;
}

void Sim::sendSide(const std::vector<std::string>& frames, int cmd, int expected)
{
    // E hands the line over with EOT.
    for (;;) {
        Unit u = next(patience());
        if (u.kind == Unit::Eot)
            break;
        // The command frame came again because its ACK was lost; expected already stands one past
        // its digit.
        if (u.kind == Unit::Frame && u.valid && u.digit == (expected + 9) % 10) {
            sendCtl(ACK);
            continue;
        }
        if (u.kind == Unit::Call)
            pending_ = u;
        if (u.kind == Unit::Call || u.kind == Unit::Timeout || u.kind == Unit::Hup || u.kind == Unit::Stop)
            return;
    }
    auto hr = rules("handover", -1, cmd);
    if (lineActions(hr) || find(hr, "ignore"))
        return;
    if (find(hr, "eot")) {
        sendCtl(EOT);
        return;
    }
    // ENQ, then E's first answer byte
    int tries = 0;
    sendCtl(ENQ);
    for (;;) {
        // ENQ goes out three times at most, with 40 ticks for each answer. Either ACK or NAK
        // starts the sending.
        Unit u = next(ticks(40));
        if (u.kind == Unit::Ack || u.kind == Unit::Nak)
            break;
        if (u.kind == Unit::Timeout) {
            if (++tries >= 3)
                return;
            sendCtl(ENQ);
            continue;
        }
        if (u.kind == Unit::Call)
            pending_ = u;
        if (u.kind == Unit::Call || u.kind == Unit::Eot || u.kind == Unit::Hup || u.kind == Unit::Stop)
            return;
    }
    int digit = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        // The index counts from 0, so for a file "send 0" is the first header. Rules for received
        // data frames count from 1.
        auto rs = rules("send", int(k), cmd);
        if (lineActions(rs) || find(rs, "drop"))
            return;
        if (find(rs, "eot")) {
            sendCtl(EOT);
            return;
        }
        // Both faults fire once for each command. The bad sum spoils only the first attempt, as
        // bad is cleared after it; a repeat sends the frame twice with the same digit and waits
        // for an ACK each time.
        bool bad = countFires(find(rs, "badsum"), cmd, 1);
        int sends = countFires(find(rs, "repeat"), cmd, 1) ? 2 : 1;
        for (int s = 0; s < sends; ++s) {
            int attempts = 0;
            bool acked = false;
            while (!acked) {
                if (++attempts > 10) {
                    sendCtl(EOT);
                    return;
                }
                sendFrame(digit, frames[k], bad);
                bad = false;
                // The deadline is set once for each attempt, so stray units do not lengthen the
                // wait for the ACK.
                double deadline = now() + ticks(40);
                for (;;) {
                    Unit u = next(int(std::max(1.0, deadline - now())));
                    if (u.kind == Unit::Ack) {
                        acked = true;
                        break;
                    }
                    if (u.kind == Unit::Nak || u.kind == Unit::Timeout)
                        break;  // the same frame again
                    if (u.kind == Unit::Call)
                        pending_ = u;
                    if (u.kind == Unit::Call || u.kind == Unit::Eot || u.kind == Unit::Hup || u.kind == Unit::Stop)
                        return;
                }
            }
        }
        digit = (digit + 1) % 10;
    }
    sendCtl(EOT);
}

void Sim::receiveData(const std::string& command, int cmd, int expected)
{
    // The two digits after the dash choose the mode: "/10-02" deletes the records that follow,
    // other values store them.
    bool remove = command.size() >= 6 && command.substr(4, 2) == "02";
    struct Gen {
        int g = 0;
        std::vector<std::pair<long, std::string>> records;  // number, digits
        std::string block;
        bool complete = false;
    };
    std::vector<Gen> gens;
    std::vector<std::uint8_t> fds;
    std::size_t r = 0;
    bool block = false;
    // A header is due at the start and again after a frame with the end mark, so several
    // generations can come in one session.
    auto wantHeader = [&] { return gens.empty() || gens.back().complete; };
    // Runs before the ACK and holds each frame to its exact length, so the code below can cut
    // fields out without testing again. It sees r and block as the latest header set them: five
    // 88-byte records need 8 + 2 * 88 * 5 = 888 characters.
    auto check = [&](const std::string& p) {
        if (wantHeader()) {
            std::vector<std::uint8_t> b;
            return p.rfind("/HDR1/", 0) == 0 && fromHex(p.substr(6), b) && b.size() >= 10;
        }
        if (block) {
            long n = hexField(p, 4, 4);
            return n >= 0 && hexField(p, 8, 2) >= 0 && p.size() == 10 + 2 * std::size_t(n);
        }
        long n = hexField(p, 4, 2);
        return n >= 0 && hexField(p, 0, 4) >= 0 && hexField(p, 6, 2) >= 0 && p.size() == 8 + 2 * r * std::size_t(n);
    };
    for (int k = 1;; ++k) {
        Unit f;
        Got got = eFrame(expected, "frame", k, cmd, f, check);
        if (got == Got::Abort)
            return;
        if (got == Got::Eot) {
            if (gens.empty() || !gens.back().complete)
                return;  // cut short: nothing is kept
            break;
        }
        const std::string& p = f.payload;
        if (wantHeader()) {
            // Each header replaces fds, so the id, the key width and the stored descriptor come
            // from the last one.
            fromHex(p.substr(6), fds);
            r = 0;
            for (std::size_t i = 9; i < fds.size(); ++i)
                r += fds[i];
            block = fds[0] == 0;
            gens.emplace_back();
            gens.back().g = fds[7];
            continue;
        }
        Gen& g = gens.back();
        if (block) {
            // Blocks are joined in the order they arrive; the offset in the frame is not used.
            g.block += p.substr(10);
            g.complete = hexField(p, 8, 2) != 0;
        } else {
            long first = hexField(p, 0, 4), n = hexField(p, 4, 2);
            for (long i = 0; i < n; ++i)
                g.records.emplace_back(first + i, p.substr(8 + std::size_t(i) * 2 * r, 2 * r));
            g.complete = hexField(p, 6, 2) != 0;
        }
    }
    // The file id is byte 1 in a block descriptor and byte 0 in a record descriptor.
    std::string id = Memory::idName(block ? fds[1] : fds[0]);
    std::size_t keyLen = fds.size() > 9 ? 2u * fds[9] : 0;
    // A record is known by its first field or, with no key width, by its number. For stored
    // records that is the line's place counted from 1, hence the i + 1 in the calls.
    auto keyOf = [&](const std::string& rec, long number) {
        return keyLen > 0 ? rec.substr(0, keyLen) : std::to_string(number);
    };
    if (remove) {
        std::vector<std::string> keys;
        for (auto& g : gens)
            for (auto& [n, rec] : g.records)
                keys.push_back(keyOf(rec, n));
        // The keys are removed from each generation found on disk, whichever generation they were
        // sent for. 255 is the highest number that the one-byte field can hold.
        for (int gen = 1; gen <= 255; ++gen) {
            std::string name = Memory::genName(id, gen);
            if (!mem_.read(name))
                continue;
            auto recs = mem_.lines(name);
            std::vector<std::string> kept;
            for (std::size_t i = 0; i < recs.size(); ++i)
                if (std::find(keys.begin(), keys.end(), keyOf(recs[i], long(i) + 1)) == keys.end())
                    kept.push_back(recs[i]);
            if (kept.size() != recs.size())
                mem_.writeLines(name, kept);
        }
        return;
    }
    for (auto& g : gens) {
        std::string name = Memory::genName(id, g.g);
        if (block) {
            // A block file has no records to merge, so the new content replaces the old.
            mem_.write(name, g.block + "\n");
            continue;
        }
        auto recs = mem_.lines(name);
        for (auto& [n, rec] : g.records) {
            bool done = false;
            for (std::size_t i = 0; i < recs.size() && !done; ++i) {
                // A record with a known key replaces the old one in its place, so the order of the
                // file stays; a new key is added at the end.
                if (keyOf(recs[i], long(i) + 1) == keyOf(rec, n)) {
                    recs[i] = rec;
                    done = true;
                }
            }
            if (!done)
                recs.push_back(rec);
        }
        mem_.writeLines(name, recs);
    }
    mem_.write(id + ".fds", toHex(fds) + "\n");
}

void Sim::receiveStore(int code, int cmd, int expected)
{
    std::vector<std::string> payloads;
    for (int k = 1;; ++k) {
        Unit f;
        // Payloads are collected in memory and written only after the closing EOT, so an exchange
        // that breaks off leaves the old file as it was.
        Got got = eFrame(expected, "frame", k, cmd, f, nullptr);
        if (got == Got::Abort)
            return;
        if (got == Got::Eot)
            break;
        payloads.push_back(f.payload);
    }
    if (code == 0x40)
        mem_.writeLines("text40.txt", payloads);
    else if (code == 0x92)
        mem_.writeLines("blocks92.txt", payloads);
    else {
        mem_.writeLines("logo.txt", payloads);
        writeLogo(payloads);
    }
}

// logo.pbm: P1, 576 wide, height from the control block, top row first.
void Sim::writeLogo(const std::vector<std::string>& payloads)
{
    if (payloads.empty())
        return;
    // An unreadable height becomes 0, which gives a picture with a header and no rows.
    long height = hexField(payloads[0], 10, 2);
    if (height < 0)
        height = 0;
    std::string out = "P1\n576 " + std::to_string(height) + "\n";
    for (long row = 0; row < height; ++row) {
        std::vector<std::uint8_t> bytes;
        // Row n comes from payload n + 1, after the control block, without its first four
        // characters. A row that was not sent stays at 72 zero bytes, and 72 * 8 gives the 576
        // white dots of a PBM line.
        if (std::size_t(row) + 1 < payloads.size())
            fromHex(
                payloads[std::size_t(row) + 1].substr(std::min<std::size_t>(4, payloads[std::size_t(row) + 1].size())),
                bytes);
        bytes.resize(72, 0);
        std::string line;
        for (std::uint8_t b : bytes) {
            std::uint8_t m = mirror(b);
            for (int bit = 7; bit >= 0; --bit)
                line += (m >> bit) & 1 ? '1' : '0';
        }
        out += line + "\n";
    }
    mem_.write("logo.pbm", out);
}

// With a lines file DTR has to be on as well; without one an open slave is enough.
bool Sim::lineUp() { return lines_.valid() ? dtr_ && !hup_ : !hup_; }

void Sim::runJournal()
{
    // Cleared before the sending starts, so a journal that breaks off is not begun again by
    // serve().
    journalPending_ = false;
    journal_ = true;  // the carrier is driven per frame below
    auto records = mem_.lines("journal.txt");
    setLine(plat::LinesFile::kDcdAt, false);
    auto waitFor = [&](const std::function<bool()>& cond, int ms) {
        double until = now() + ms;
        while (!cond()) {
            // Waiting through next() keeps the lines polled and the input drained. Units that
            // arrive here are dropped, except that a stop or hang-up ends the wait with false.
            Unit u = next(5);
            if (u.kind == Unit::Stop || u.kind == Unit::Hup || now() > until)
                return false;
        }
        return true;
    };
    int digit = 0;
    for (const auto& rec : records) {
        if (!waitFor([&] { return dtr_; }, 60000))
            break;
        setLine(plat::LinesFile::kDcdAt, true);
        // The result is not used: if RTS does not come within 10 seconds the record is sent all
        // the same.
        waitFor([&] { return rts_; }, 10000);
        sendFrame(digit, rec);
        digit = (digit + 1) % 10;
        // send() returns when the bytes are written, which can be before the last character is
        // due, so the carrier stays on until nextOut_.
        waitUntil(nextOut_);
        setLine(plat::LinesFile::kDcdAt, false);
        if (!waitFor([&] { return !rts_; }, 10000))
            break;
        // After a record with "E" as its second character, the next one waits until the other end
        // has dropped DTR.
        if (rec.size() > 1 && rec[1] == 'E' && !waitFor([&] { return !dtr_; }, 60000))
            break;
    }
    // Each break above leads here, so the carrier goes back to its starting level and send() takes
    // over the half-duplex switching again.
    setLine(plat::LinesFile::kDcdAt, dcdStart_);
    journal_ = false;
}

}  // namespace ecrsim
