/*
 * Runs a stop-and-wait exchange of frames over Line, each made of STX, a sequence digit, the
 * payload, two check characters and CR. Reading goes through readOne, which gathers bytes in rx_
 * until a control byte, a break, a timeout or a line state ends the wait; a frame has to be copied
 * out of rx_ before the next read. CallRegister or CallWithEnq starts the sending side at digit 0
 * for SendFrame, and OpenReceive prepares the digits that ReceiveFrame checks. The methods ending
 * in Result turn the raw status into the engine's result codes. Journal frames are read without
 * answers or sequence checks.
 */
#include "exchange/protocol.h"

#include <algorithm>
#include <cstring>

#include "conv/hexdigits.h"
#include "results/results.h"

namespace engine {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

// Values up to kCtlTimeout are outcomes of a read; others are breaks or line states that the
// caller has to pass up.
bool isStatus(int v) { return v > kCtlTimeout || v < 0; }

// The bytes a reading pass acts on; the rest are stored and read on.
constexpr std::array<bool, 256> kControlByte = [] {
    std::array<bool, 256> t{};
    for (std::uint8_t b : {STX, EOT, ENQ, ACK, NAK, CR})
        t[b] = true;
    return t;
}();
}  // namespace

// The check value brings the sum of digit, payload and itself to 0 modulo 256; STX is left out.
// Digit '0' (0x30) with payload "A" (0x41) sums to 0x71 and gives "8F". The outer mask turns 256
// into 0, which would otherwise index past kHex.
void AppendFrameSum(std::uint8_t digit, const std::uint8_t* payload, int n, char out[2])
{
    unsigned sum = digit;
    for (int i = 0; i < n; ++i)
        sum += payload[i];
    unsigned neg = (256 - (sum & 0xFF)) & 0xFF;
    out[0] = kHex[neg >> 4];
    out[1] = kHex[neg & 0xF];
}

bool CheckFrameSum(const std::uint8_t* frame, int length)
{
    // Five bytes are framing, so 7 means at least two payload bytes. In such a frame the payload
    // is at 2 and 3, the check characters at 4 and 5, and CR at 6.
    if (length < 7)
        return false;
    char sum[2];
    AppendFrameSum(frame[1], frame + 2, length - 5, sum);
    return frame[length - 3] == sum[0] && frame[length - 2] == sum[1];
}

// Overflow refuses a frame that lost bytes or met a read error, even if its check characters
// happen to match.
bool Link::frameValid(int length) const
{
    return StxSeen && !Overflow && length >= 7 && CheckFrameSum(rx_.data(), length);
}

// One reading pass shared by ReceiveControl and the journal's raw reads.
int Link::readOne(int& length, bool timed)
{
    LinePort* port = line_.port();
    bool got = false, failed = false;
    int b = 0;
    if (port && line_.IsDsrOn()) {
        b = port->readByte();
        // The error is stored as a zero byte with Overflow set, which spoils the frame under way
        // while the pass still runs its tests below.
        if (b == LinePort::kError) {
            b = 0;
            Overflow = true;
            got = failed = true;
            line_.PauseMilliseconds(1);  // a failing port is not polled flat out
        } else if (b != LinePort::kNone) {
            got = true;
        } else {
            port->waitReadable(1);
        }
    } else {
        line_.PauseMilliseconds(1);
    }
    if (got) {
        // A full buffer only stops the storing; the switch still acts on control bytes, so CR can
        // end an overlong frame.
        if (length < kReceiveBufferSize)
            rx_[length++] = static_cast<std::uint8_t>(b);
        else
            Overflow = true;
        switch (b) {
        // STX starts a frame afresh wherever it turns up, dropping noise or a broken frame before
        // it along with its Overflow.
        case STX:
            rx_[0] = STX;
            length = 1;
            StxSeen = true;
            Overflow = false;
            break;
        // Control bytes return ahead of the break and timer tests, so one that has been read
        // counts even if the time has just run out.
        case EOT: return kCtlEot;
        case ENQ: return kCtlEnq;
        case ACK: return kCtlAck;
        case NAK: return kCtlNak;
        case CR: return kCtlFrame;
        default: break;
        }
        if (!failed) {
            // The rest of a burst that is already here goes straight into the
            // buffer up to its next control byte: the tests below are made
            // once for the burst, not once for every byte of it.
            int n = 0;
            const std::uint8_t* p = port->readAhead(n);
            int i = 0;
            // The control byte itself stays in the port, for the next pass to read and act on.
            while (i < n && !kControlByte[p[i]])
                ++i;
            if (i > 0) {
                // With room for 3 and 10 plain bytes waiting, 3 are copied, all 10 are consumed
                // and Overflow is set.
                int kept = std::min(i, kReceiveBufferSize - length);
                std::memcpy(rx_.data() + length, p, static_cast<std::size_t>(kept));
                length += kept;
                if (kept < i)
                    Overflow = true;
                port->consumeReadAhead(i);
            }
        }
    }
    // Untimed passes skip the break as well as the timer, so they go on until a control byte or a
    // line state.
    if (timed) {
        // The break is tested on every pass, also after a read that brought nothing.
        if (int br = line_.breakValue())
            return br;
        if (!line_.cells().TimerRunning(2))
            return kCtlTimeout;
    }
    if (std::int32_t ls = line_.cells().GetLineState())
        return ls;
    return -1;  // go on
}

// The caller must have started timer 2, which this method only tests. The flags and length start
// afresh, so after kCtlFrame they describe the bytes in rx_ from this read alone.
int Link::ReceiveControl(int& length)
{
    StxSeen = false;
    Overflow = false;
    length = 0;
    if (std::int32_t ls = line_.cells().GetLineState())
        return ls;
    for (;;) {
        int r = readOne(length, true);
        if (r != -1)
            return r;
    }
}

// Sends the call up to three times and gives 0 on ACK, 2 if none came, or the status that broke it
// off. Other control bytes are ignored and do not extend the wait.
int Link::call(const std::uint8_t* bytes, int n)
{
    int st = line_.SendBytes(bytes, n);
    if (st)
        return st;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0 && (st = line_.SendBytes(bytes, n)))
            return st;
        // SendBytes uses the same timer, so the wait for the answer can only be started after it.
        line_.cells().StartTimer(2, 10);
        for (;;) {
            int len = 0;
            int r = ReceiveControl(len);
            if (r == kCtlAck) {
                // An answered call starts a new series of frames.
                SendSequence = 0;
                return 0;
            }
            if (r == kCtlTimeout)
                break;
            if (isStatus(r))
                return r;
        }
    }
    if ((st = sendControl(EOT)))
        return st;
    return 2;
}

// Builds three EOT, at most six characters of the id and ENQ, 10 bytes at the longest. A shorter
// id is sent without padding.
int Link::CallRegister(std::string_view terminalId)
{
    std::uint8_t bytes[16];
    int n = 0;
    bytes[n++] = EOT;
    bytes[n++] = EOT;
    bytes[n++] = EOT;
    for (std::size_t i = 0; i < terminalId.size() && i < 6; ++i)
        bytes[n++] = static_cast<std::uint8_t>(terminalId[i]);
    bytes[n++] = ENQ;
    return call(bytes, n);
}

int Link::CallWithEnq()
{
    std::uint8_t enq = ENQ;
    return call(&enq, 1);
}

int Link::CallResult(bool otherCodeSeen, std::string_view terminalId)
{
    int st = otherCodeSeen ? CallWithEnq() : CallRegister(terminalId);
    return MapLinkResult(static_cast<std::uint16_t>(st));
}

// Gives 0 once the frame is acknowledged, 1 if the register answers with EOT, and 2 after three
// failed attempts or for a payload that does not fit, which is never sent.
int Link::SendFrame(const std::uint8_t* payload, int n)
{
    if (n < 0 || n > kMaxPayload)
        return 2;
    tx_[0] = STX;
    tx_[1] = static_cast<std::uint8_t>('0' + SendSequence);
    for (int i = 0; i < n; ++i)
        tx_[2 + i] = payload[i];
    char sum[2];
    AppendFrameSum(tx_[1], payload, n, sum);
    tx_[2 + n] = static_cast<std::uint8_t>(sum[0]);
    tx_[3 + n] = static_cast<std::uint8_t>(sum[1]);
    tx_[4 + n] = CR;
    if (int br = line_.breakValue()) {
        // The result of the EOT is dropped so that the caller sees the break.
        sendControl(EOT);
        return br;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            if (int br = line_.breakValue()) {
                sendControl(EOT);
                return br;
            }
        }
        if (int st = line_.SendBytes(tx_.data(), n + 5))
            return st;
        line_.cells().StartTimer(2, 40);
        for (;;) {
            int len = 0;
            int r = ReceiveControl(len);
            // A stray frame or ENQ is skipped without restarting the timer, so it cannot prolong
            // the wait.
            if (r == kCtlFrame || r == kCtlEnq)
                continue;
            if (r == kCtlAck) {
                // The digit moves on only after an ACK, 9 being followed by 0. A repeated frame
                // thus keeps its digit, by which a receiver can tell it from a new one.
                SendSequence = (SendSequence + 1) % 10;
                return 0;
            }
            if (r == kCtlEot)
                return 1;
            // A refusal and a silence each use up one of the three attempts.
            if (r == kCtlNak || r == kCtlTimeout)
                break;
            return r;
        }
    }
    if (int st = sendControl(EOT))
        return st;
    return 2;
}

int Link::SendFrameResult(std::string_view payload)
{
    int st = SendFrame(reinterpret_cast<const std::uint8_t*>(payload.data()), static_cast<int>(payload.size()));
    return MapLinkResult(static_cast<std::uint16_t>(st));
}

// Sends EOT to hand over the line, then waits for the register's ENQ, repeating the EOT after each
// timeout. The ENQ is not answered here: the first ACK of ReceiveFrame does that.
int Link::OpenReceive()
{
    if (int st = sendControl(EOT))
        return st;
    for (int attempt = 0; attempt < 3; ++attempt) {
        line_.cells().StartTimer(2, 20);
        for (;;) {
            int len = 0;
            int r = ReceiveControl(len);
            if (r == kCtlFrame || r == kCtlAck || r == kCtlNak)
                continue;
            if (r == kCtlEnq) {
                FirstFrameExpected = true;
                ExpectedSequence = 0;
                FrameSeen = false;
                return 0;
            }
            if (r == kCtlEot)
                return 1;
            if (r == kCtlTimeout)
                break;
            return r;
        }
        if (int st = sendControl(EOT))
            return st;
    }
    return 2;
}

int Link::OpenReceiveResult() { return MapLinkResult(static_cast<std::uint16_t>(OpenReceive())); }

// Begins by sending ACK, which answers the ENQ or the frame delivered by the previous call. A
// frame is therefore acknowledged only when the caller comes back for the next one. Gives 0 with
// the payload, 1 on EOT and 2 on a timeout.
int Link::ReceiveFrame(std::string& destination)
{
    std::uint8_t answer = ACK;
    if (int br = line_.breakValue()) {
        sendControl(EOT);
        return br;
    }
    for (;;) {
        if (int st = sendControl(answer))
            return st;
        line_.cells().StartTimer(2, 70);
        int len = 0;
        int r;
        for (;;) {
            r = ReceiveControl(len);
            if (r == kCtlAck || r == kCtlNak)
                continue;
            if (r == kCtlEnq) {
                // An ENQ before the first frame suggests that the answer was lost, so it is sent
                // again; once a frame has been seen, ENQ is ignored.
                if (FrameSeen)
                    continue;
                break;  // the answer byte again
            }
            break;
        }
        if (r == kCtlEnq)
            continue;
        if (r == kCtlEot)
            return 1;
        if (r == kCtlTimeout)
            return 2;
        if (r != kCtlFrame)
            return r;
        FrameSeen = true;
        // NAK stands unless the frame proves to be a repetition, so a bad check value and an
        // unexpected digit are both refused.
        answer = NAK;
        if (frameValid(len)) {
            int digit = rx_[1] - '0';
            // After the first frame ExpectedSequence holds the digit accepted last. If that is 3,
            // another 3 is acknowledged but not delivered, 4 is delivered, and 5 is refused.
            if (!FirstFrameExpected && digit == ExpectedSequence) {
                answer = ACK;  // a repetition of the frame accepted last
            } else {
                // Only an accepted frame moves the expected digit on.
                int next = FirstFrameExpected ? ExpectedSequence : (ExpectedSequence + 1) % 10;
                if (digit == next) {
                    ExpectedSequence = next;
                    FirstFrameExpected = false;
                    destination.assign(reinterpret_cast<const char*>(rx_.data() + 2), len - 5);
                    return 0;
                }
            }
        }
        if (int br = line_.breakValue()) {
            sendControl(EOT);
            return br;
        }
    }
}

int Link::ReceiveFrameResult(bool& endFlag, std::string& payload)
{
    endFlag = false;
    int st = ReceiveFrame(payload);
    if (st & 0xFF00 || st < 0)
        return MapLinkResult(static_cast<std::uint16_t>(st));
    if (st == 0) {
        DataFrameSeen = true;
        return 0;
    }
    if (st == 1) {
        // EOT is a normal end only after at least one data frame has been accepted.
        if (!DataFrameSeen)
            return kUnexpectedEot;
        endFlag = true;
        return 0;
    }
    return kReceiveStopped;
}

int Link::SendEot()
{
    line_.PauseMilliseconds(500);
    int st = sendControl(EOT);
    line_.PauseMilliseconds(500);
    return st;
}

int Link::SendEotResult() { return MapLinkResult(static_cast<std::uint16_t>(SendEot())); }

// Keeps RTS up while it reads to a CR, passing over the other control bytes. It has no time limit
// of its own; a line state ends it early. After the CR the carrier must drop within 10 ticks, or
// the frame is given up.
int Link::ReadRawFrame(int& length)
{
    LinkCells& cells = line_.cells();
    cells.RaiseRts();
    StxSeen = false;
    Overflow = false;
    length = 0;
    for (;;) {
        int r = readOne(length, false);
        if (r == -1 || (r >= kCtlEot && r <= kCtlNak))
            continue;
        if (r != kCtlFrame) {
            cells.LowerRts();
            return r;
        }
        break;
    }
    cells.LowerRts();
    cells.StartTimer(2, 10);
    while (line_.IsRlsdOn()) {
        if (!cells.TimerRunning(2))
            return kStatusCarrier;
        line_.PauseMilliseconds(1);
    }
    return 0;
}

int Link::ReceiveJournalFrame(std::string& destination)
{
    LinkCells& cells = line_.cells();
    // The register raises carrier for each frame it sends.
    while (!line_.IsRlsdOn()) {
        // This wait has no timer: without carrier, a break is the only way out, reported as 6.
        if (line_.breakValue())
            return 6;
        line_.PauseMilliseconds(1);
    }
    // A state left from before would end the first reading pass, so it is cleared once carrier
    // shows that the register is there.
    cells.SetLineState(0);
    int len = 0;
    int r = ReadRawFrame(len);
    if (r)
        return r;
    // The frame is not refused to the register and so not repeated; 4 lets JournalFrameResult put
    // a substitute in its place.
    if (!frameValid(len))
        return 4;
    destination.assign(reinterpret_cast<const char*>(rx_.data() + 2), len - 5);
    return 0;
}

int Link::JournalFrameResult(bool& endFlag, std::string& payload)
{
    endFlag = false;
    int st = ReceiveJournalFrame(payload);
    if (st & 0xFF00 || st < 0)
        return MapLinkResult(static_cast<std::uint16_t>(st));
    if (st == 0)
        return 0;
    if (st == 4) {
        char digits[64];
        // A damaged frame is delivered as a normal one whose payload is the error text, 22 bytes
        // as 44 digits. That matches the two leading characters and 42 of record that
        // ReceiveJournal takes, so the journal goes on with a full record.
        BytesToDigits(reinterpret_cast<const std::uint8_t*>(kPacketErrorText.data()), digits, 22);
        payload.assign(digits, 44);
        return 0;
    }
    // A break while waiting for carrier ends the journal normally, with endFlag set and no error.
    if (st == 6) {
        endFlag = true;
        return 0;
    }
    return MapLinkResult(static_cast<std::uint16_t>(st));
}

}  // namespace engine
