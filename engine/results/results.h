// Result codes of a command-file run or a table load, as left in the
// return cell, and the two rules that turn link status words into them.
#pragma once

#include <cstdint>

#include "link/cmdfile.h"

namespace engine {

enum Result : std::int32_t {
    kOk = 0,
    kCommandFileFormat = 1,
    kCommandFileOpen = 2,
    kDescriptorFile = 3,
    kWorkFileCopy = 4,
    kRegisterFormFile = 5,
    kLogFile = 6,
    kLogoFile = 7,
    kConvInputEnds = 12,
    kConvBadCharacter = 13,
    kConvNoRecord = 14,
    kConvParentheses = 15,
    kUnexpectedEot = 21,
    kHeaderLength = 22,
    kHeaderTag = 23,
    kLineStatus2 = 31,
    kLineStatus3 = 32,
    kCarrierDrop = 33,
    kCtsTimeout = 34,
    kNoDsr = 35,
    kBreak = 36,
    kEotWhileWaiting = 37,
    kNoAnswer = 38,
    kReceiveStopped = 39,
    kLineDown = 40,
    kLineBusyOther = 41,
    kLogFull = 49,
    kLinkOther = 50,
    kTableNoMemory = 55,
    kTableOpen = 60,
    kTableShort = 61,
    kTableCount = 62,
    kTableLine = 63,
    kTableStructure = 64,
    kTableFormatQuotes = 65,
    kTableSizes = 66,
    // Opening and taking over the port: the same codes on the modem road.
    kPortSettings = cmdfile::kPortSettings,
    kPortOpen = cmdfile::kPortOpen,
    kPortParameters = cmdfile::kPortParameters,
    kShareOwnProcess = cmdfile::kShareOwnProcess,
    kShareTimerProcess = cmdfile::kShareTimerProcess,
    kShareDuplicate = cmdfile::kShareDuplicate,
    kShareModemOwnProcess = cmdfile::kShareModemOwnProcess,
};

// A 16-bit link status word: low byte the outcome, high byte the line or
// break status.
std::int32_t MapLinkResult(std::uint16_t status);

// The line set-up's own outcome: 0, 1 (other settings), 2 (no DSR),
// 0x1000 (break), or a port number 70..77 passed on.
std::int32_t ConnectResult(std::int32_t outcome);

}  // namespace engine
