/*
 * Enciphers and deciphers in-memory byte strings with DES in ECB mode, using nettle, and turns key
 * text into the key block for it. LoadKeyFile hands a file's first bytes to ParseKeyFile, and the
 * accepted text later goes through KeyBlockFromText into a DesEcb. An enciphered string is the
 * plain length, low byte first, followed by zero-padded cipher blocks; the length stays readable
 * so that deciphering can cut the padding.
 */
#include <nettle/des.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "scramble/cipher.h"

namespace scramble {

std::uint8_t DesKeyParity(std::uint8_t b)
{
    int ones = 0;
    for (int bit = 0; bit < 7; ++bit)
        ones += (b >> bit) & 1;
    std::uint8_t r = static_cast<std::uint8_t>((b >> 7) & 1);
    if (ones % 2 == 0)
        r |= 0x80;
    return r;
}

// Text past kKeyLength is ignored; bytes it does not fill stay zero but still go through
// DesKeyParity. Both directions share this, so a change here makes existing files undecipherable.
KeyBlock KeyBlockFromText(std::string_view key7)
{
    KeyBlock k{};
    for (std::size_t i = 0; i < kKeyLength && i < key7.size(); ++i)
        k[i] = static_cast<std::uint8_t>(key7[i]);
    for (auto& b : k)
        b = DesKeyParity(b);
    return k;
}

std::optional<std::string> ParseKeyFile(std::string_view bytes)
{
    // Drops one line ending at most, so a second one fails the length test below.
    if (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n")
        bytes.remove_suffix(2);
    else if (!bytes.empty() && bytes.back() == '\n')
        bytes.remove_suffix(1);
    if (bytes.size() != kKeyLength)
        return std::nullopt;
    // A byte above 0x7F is refused whether char is signed (negative, below 0x20) or unsigned.
    for (char c : bytes)
        if (c < 0x20 || c > 0x7E)
            return std::nullopt;
    return std::string(bytes);
}

std::optional<std::string> LoadKeyFile(const std::string& nativePath)
{
    std::ifstream in(nativePath, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Anything longer than a key line is malformed; no need to read it all.
    char buf[16];
    in.read(buf, sizeof buf);
    std::string text(buf, static_cast<std::size_t>(in.gcount()));
    auto key = ParseKeyFile(text);
    std::memset(buf, 0, sizeof buf);
    return key;
}

struct DesEcb::Impl {
    des_ctx ctx;
};

DesEcb::DesEcb(const KeyBlock& key) : impl_(std::make_unique<Impl>())
{
    // Weak keys only make des_set_key return 0; the schedule is built anyway,
    // and the transformed key bytes are weak by construction.
    (void)des_set_key(&impl_->ctx, key.data());
}

DesEcb::~DesEcb() { std::memset(&impl_->ctx, 0, sizeof impl_->ctx); }

// Works in place; nettle needs n to be a multiple of 8, so callers round up first.
void DesEcb::encrypt(std::uint8_t* data, std::size_t n) const { des_encrypt(&impl_->ctx, n, data, data); }

void DesEcb::decrypt(std::uint8_t* data, std::size_t n) const { des_decrypt(&impl_->ctx, n, data, data); }

namespace {
void putLength(std::string& out, std::uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}
}  // namespace

std::string EncipherBytes(std::string_view key7, std::string_view plain)
{
    DesEcb des(KeyBlockFromText(key7));
    std::string out;
    // 10 plain bytes give a body of 16, six of them zeros; empty input gives the header alone.
    std::size_t body = (plain.size() + 7) / 8 * 8;
    out.reserve(kHeaderSize + body);
    putLength(out, static_cast<std::uint32_t>(plain.size()));
    out.append(plain);
    out.append(body - plain.size(), '\0');
    des.encrypt(reinterpret_cast<std::uint8_t*>(out.data()) + kHeaderSize, body);
    return out;
}

std::optional<std::string> DecipherBytes(std::string_view key7, std::string_view enc)
{
    if (enc.size() < kHeaderSize)
        return std::nullopt;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(enc[i])) << (8 * i);
    // 64-bit arithmetic keeps a length near 0xFFFFFFFF from wrapping to a small body when 7 is
    // added.
    std::uint64_t body = (std::uint64_t{length} + 7) / 8 * 8;
    if (enc.size() - kHeaderSize < body)
        return std::nullopt;
    DesEcb des(KeyBlockFromText(key7));
    std::string out(enc.substr(kHeaderSize, body));
    des.decrypt(reinterpret_cast<std::uint8_t*>(out.data()), out.size());
    out.resize(length);
    return out;
}

}  // namespace scramble
