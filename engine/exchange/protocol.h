// The register's link protocol: frames with a sequence digit and a negated
// sum, the call, the hand-over of the line, and the journal frames that the
// register sends without acknowledgement. Every wait runs on timer 3.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/line.h"

namespace engine {

constexpr std::uint8_t STX = 0x02, EOT = 0x04, ENQ = 0x05, ACK = 0x06, CR = 0x0D, NAK = 0x15;

constexpr int kSendBufferSize = 1006;
constexpr int kMaxPayload = 1001;
constexpr int kReceiveBufferSize = 1005;

// ReceiveControl outcomes (break and line-state values pass through).
enum Control { kCtlFrame = 0, kCtlEot = 1, kCtlEnq = 2, kCtlAck = 3, kCtlNak = 4, kCtlTimeout = 5 };

// Two uppercase hex digits of the negated sum of digit and payload.
void AppendFrameSum(std::uint8_t digit, const std::uint8_t* payload, int n, char out[2]);
// A whole frame STX..CR: sum correct?
bool CheckFrameSum(const std::uint8_t* frame, int length);

constexpr std::string_view kPacketErrorText = " 0PACKET ERROR         ";

class Link {
public:
    explicit Link(Line& line) : line_(line) {}

    int ReceiveControl(int& length);
    int CallRegister(std::string_view terminalId);
    int CallWithEnq();
    int CallResult(bool otherCodeSeen, std::string_view terminalId);
    int SendFrame(const std::uint8_t* payload, int n);
    int SendFrameResult(std::string_view payload);
    int OpenReceive();
    int OpenReceiveResult();
    int ReceiveFrame(std::string& destination);
    int ReceiveFrameResult(bool& endFlag, std::string& payload);
    int SendEot();
    int SendEotResult();
    int ReceiveJournalFrame(std::string& destination);
    int ReadRawFrame(int& length);
    int JournalFrameResult(bool& endFlag, std::string& payload);

    bool frameValid(int length) const;

    int SendSequence = 0;
    int ExpectedSequence = 0;
    bool FirstFrameExpected = false;
    bool FrameSeen = false;
    bool DataFrameSeen = false;
    bool StxSeen = false;
    bool Overflow = false;

    const std::uint8_t* receiveBuffer() const { return rx_.data(); }
    Line& line() { return line_; }

private:
    int call(const std::uint8_t* bytes, int n);
    int readOne(int& length, bool timed);
    int sendControl(std::uint8_t b) { return line_.SendBytes(&b, 1); }

    Line& line_;
    std::array<std::uint8_t, kSendBufferSize> tx_{};
    std::array<std::uint8_t, kReceiveBufferSize> rx_{};
};

}  // namespace engine
