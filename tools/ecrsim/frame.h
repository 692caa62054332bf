// Frame and hexadecimal helpers of the register's link protocol.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ecrsim {

constexpr char STX = 0x02, EOT = 0x04, ENQ = 0x05, ACK = 0x06, CR = 0x0D, NAK = 0x15;

// Negated sum of the digit and the payload, two uppercase hex digits.
std::string frameSum(char digit, std::string_view payload);
// STX digit payload sum CR.
std::string buildFrame(int digit, std::string_view payload, bool badSum = false);

std::string toHex(const std::vector<std::uint8_t>& bytes);
std::string toHex(std::string_view bytes);
// Pairs of hex digits; false on an odd length or a non-hex character.
bool fromHex(std::string_view digits, std::vector<std::uint8_t>& out);
// Value of up to n hex digits at pos; -1 when not all are hex.
long hexField(std::string_view s, std::size_t pos, std::size_t n);
std::string hexN(unsigned long value, int width);

// Characters 2-3 of a command payload as hex, stopping at a non-hex
// character (uppercase only, as the writers put them).
int commandCode(std::string_view payload);

// Bit order of a byte reversed.
std::uint8_t mirror(std::uint8_t b);

}  // namespace ecrsim
