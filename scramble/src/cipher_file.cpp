/*
 * Enciphers or deciphers one file into another in chunks, with the length header and zero padding
 * that EncipherBytes uses. CipherFile reads the switch, opens both sides into a Files, runs the
 * chosen direction and commits the output only if that succeeded. The direction stays in the
 * object between calls, so a call without a usable switch repeats the previous one. Failures are
 * reported on stderr and returned as false.
 */
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "plat/atomic.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/wildcard.h"
#include "scramble/cipher.h"

namespace scramble {

namespace {

constexpr std::size_t kChunk = 64 * 1024;  // a multiple of the block size

void report(const char* text) { std::fputs(text, stderr); }

class AtomicOutput : public CipherOutput {
public:
    explicit AtomicOutput(plat::AtomicFileWriter w) : w_(std::move(w)) {}
    bool write(std::string_view bytes) override { return w_.write(bytes).has_value(); }
    bool commit() override { return w_.commit().has_value(); }

private:
    plat::AtomicFileWriter w_;
};

// Reads until n bytes or the end of the file; -1 on a read error.
long readFull(const plat::Fd& fd, std::uint8_t* buf, std::size_t n)
{
    std::size_t got = 0;
    // One read may return fewer bytes than asked. Looping makes a short count mean end of file,
    // which Encipher relies on to pad only the last chunk.
    while (got < n) {
        long r = fd.read(buf + got, n - got);
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<long>(got);
}

}  // namespace

std::unique_ptr<CipherOutput> OpenAtomicOutput(const std::string& windowsPath)
{
    auto w = plat::AtomicFileWriter::create(windowsPath);
    if (!w)
        return nullptr;
    return std::make_unique<AtomicOutput>(std::move(*w));
}

struct FileCipher::Files {
    plat::Fd src;
    std::uint64_t srcSize = 0;
    std::unique_ptr<CipherOutput> dst;
};

FileCipher::FileCipher(std::string key7, OutputFactory output) : key_(std::move(key7)), output_(std::move(output)) {}

void FileCipher::ParseCipherSwitch(std::string_view sw)
{
    // Only the second character counts; the caller has checked the first. A lone "/" yields '\0'
    // and is reported as illegal, and mode_ keeps its value then, as it does for the help letters.
    char c = sw.size() >= 2 ? sw[1] : '\0';
    switch (c) {
    case 'D':
    case 'R':
    case 'd':
    case 'r': mode_ = CipherMode::Decipher; break;
    case 'E':
    case 'S':
    case 'e':
    case 's': mode_ = CipherMode::Encipher; break;
    case '?':
    case 'H':
    case 'h': break;
    default: std::fprintf(stderr, "Illegal option : %.*s\n", static_cast<int>(sw.size()), sw.data()); break;
    }
}

bool FileCipher::OpenCipherFiles(const std::string& source, const std::string& destination, Files& f)
{
    auto fd = plat::openRead(source);
    std::optional<std::uint64_t> size;
    if (fd)
        size = fd->regularFileSize();
    if (!size) {
        report("FILE CAN NOT FIND\n");
        return false;
    }
    f.src = std::move(*fd);
    f.srcSize = *size;
    // Writing a file onto itself would end with the source replaced (and,
    // for "/s", deleted afterwards).
    auto srcNative = plat::toNative(source, plat::PathMode::Existing);
    auto dstNative = plat::toNative(destination, plat::PathMode::Lexical);
    if (srcNative && dstNative && *srcNative == *dstNative) {
        report("FILE CAN NOT CREATE\n");
        return false;
    }
    // The output is created last, so a missing source or equal paths leave the destination
    // untouched.
    f.dst = output_(destination);
    if (!f.dst) {
        report("FILE CAN NOT CREATE\n");
        return false;
    }
    return true;
}

bool FileCipher::Encipher(Files& f)
{
    // The header has four bytes for the length, so 0xFFFFFFFF is the largest size it can hold.
    if (f.srcSize > 0xFFFFFFFFull) {
        report("FILE IS TOO LARGE\n");
        return false;
    }
    std::uint8_t header[4];
    for (int i = 0; i < 4; ++i)
        header[i] = static_cast<std::uint8_t>((f.srcSize >> (8 * i)) & 0xFF);
    if (!f.dst->write(std::string_view(reinterpret_cast<char*>(header), 4))) {
        report("FILE CAN NOT WRITE\n");
        return false;
    }
    DesEcb des(KeyBlockFromText(key_));
    std::vector<std::uint8_t> buf(kChunk);
    std::uint64_t total = 0;
    for (;;) {
        long n = readFull(f.src, buf.data(), kChunk);
        if (n < 0) {
            report("FILE CAN NOT READ\n");
            return false;
        }
        // Reached when the source is empty or ends exactly on a chunk boundary.
        if (n == 0)
            break;
        std::size_t len = static_cast<std::size_t>(n);
        // A source of 65541 bytes gives a full chunk, which needs no padding, then 5 bytes padded
        // to 8. kChunk being a multiple of 8 keeps padded within the buffer.
        std::size_t padded = (len + 7) / 8 * 8;
        std::memset(buf.data() + len, 0, padded - len);
        des.encrypt(buf.data(), padded);
        if (!f.dst->write(std::string_view(reinterpret_cast<char*>(buf.data()), padded))) {
            report("FILE CAN NOT WRITE\n");
            return false;
        }
        total += len;
        if (len < kChunk)
            break;
    }
    // A source that changed while it was read would not match its header.
    if (total != f.srcSize) {
        report("FILE CAN NOT READ\n");
        return false;
    }
    return true;
}

bool FileCipher::Decipher(Files& f)
{
    std::uint8_t header[4];
    std::uint64_t length = 0;
    // The size test comes first so that the subtraction below cannot wrap. A failed header read
    // returns -1 and counts as damage too.
    bool damaged = f.srcSize < kHeaderSize || readFull(f.src, header, 4) != 4;
    if (!damaged) {
        for (int i = 0; i < 4; ++i)
            length |= std::uint64_t{header[i]} << (8 * i);
        // A length of 10 needs 16 bytes after the header; 15 are refused, and extra bytes are
        // ignored.
        damaged = f.srcSize - kHeaderSize < (length + 7) / 8 * 8;
    }
    if (damaged) {
        report("FILE IS DAMAGED\n");
        return false;
    }
    DesEcb des(KeyBlockFromText(key_));
    std::vector<std::uint8_t> buf(kChunk);
    std::uint64_t left = length;  // plain bytes still to write
    while (left > 0) {
        // Blocks can only be deciphered whole: with 10 bytes left, 16 are read and 10 written.
        std::size_t want = left >= kChunk ? kChunk : static_cast<std::size_t>((left + 7) / 8 * 8);
        long n = readFull(f.src, buf.data(), want);
        if (n < 0) {
            report("FILE CAN NOT READ\n");
            return false;
        }
        if (static_cast<std::size_t>(n) != want) {
            report("FILE IS DAMAGED\n");
            return false;
        }
        des.decrypt(buf.data(), want);
        std::size_t out = left < want ? static_cast<std::size_t>(left) : want;
        if (!f.dst->write(std::string_view(reinterpret_cast<char*>(buf.data()), out))) {
            report("FILE CAN NOT WRITE\n");
            return false;
        }
        left -= out;
    }
    return true;
}

bool FileCipher::CipherFile(std::string_view sw, const std::string& source, const std::string& destination)
{
    if (!sw.empty() && (sw[0] == '-' || sw[0] == '/'))
        ParseCipherSwitch(sw);
    Files f;
    if (!OpenCipherFiles(source, destination, f))
        return false;
    bool ok = mode_ == CipherMode::Encipher ? Encipher(f) : Decipher(f);
    // A pass that failed is not committed, so a partly written output is not put in place.
    if (ok && !f.dst->commit()) {
        report("FILE CAN NOT WRITE\n");
        ok = false;
    }
    return ok;
}

// Names are appended directly, so both folders must end in a separator. True means that the
// pattern matched something; the result of each CipherFile call is not passed on.
bool FileCipher::CipherMatchingFiles(const std::string& pattern, std::string_view sw, const std::string& sourceFolder,
                                     const std::string& destinationFolder)
{
    auto names = plat::findFiles(pattern);
    if (!names || names->empty())
        return false;
    for (const auto& name : *names)
        CipherFile(sw, sourceFolder + name, destinationFolder + name);
    return true;
}

}  // namespace scramble
