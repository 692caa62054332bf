// The file cipher: DES in ECB mode over 8-byte blocks behind a 4-byte
// little-endian plain length. Shared by libscramble.so and the staging tool
// so that both write the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace scramble {

enum class CipherMode : std::int16_t { Decipher = 1, Encipher = 2 };

constexpr std::size_t kKeyLength = 7;
constexpr std::size_t kHeaderSize = 4;

// Key byte transform applied before the schedule (bit 0 = 0x01): result bit 0
// is input bit 7, bit 7 is set when bits 0-6 hold an even number of ones.
std::uint8_t DesKeyParity(std::uint8_t b);

using KeyBlock = std::array<std::uint8_t, 8>;

// The 7 key characters plus a zero byte, each byte through DesKeyParity.
KeyBlock KeyBlockFromText(std::string_view key7);

// Key file contents: exactly 7 printable ASCII characters, optionally
// followed by LF or CR LF. Anything else gives nullopt.
std::optional<std::string> ParseKeyFile(std::string_view bytes);
// Reads and parses a key file given by its native path.
std::optional<std::string> LoadKeyFile(const std::string& nativePath);

// Raw DES over whole 8-byte blocks (n a multiple of 8) with the key block as
// given (no transform); in place.
class DesEcb {
public:
    explicit DesEcb(const KeyBlock& key);
    ~DesEcb();
    DesEcb(const DesEcb&) = delete;
    DesEcb& operator=(const DesEcb&) = delete;
    void encrypt(std::uint8_t* data, std::size_t n) const;
    void decrypt(std::uint8_t* data, std::size_t n) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whole-buffer forms of the file format. DecipherBytes gives nullopt for a
// damaged file (shorter than its header says, or than the header itself).
std::string EncipherBytes(std::string_view key7, std::string_view plain);
std::optional<std::string> DecipherBytes(std::string_view key7, std::string_view enciphered);

// Where a cipher writes its destination. The default goes through a hidden
// temporary beside the target that commit() renames into place.
class CipherOutput {
public:
    virtual ~CipherOutput() = default;
    virtual bool write(std::string_view bytes) = 0;
    virtual bool commit() = 0;  // the destination now holds exactly what was written
    // Destruction without commit() discards everything written.
};
// Windows-form destination path -> output, or nullptr when it cannot be created.
using OutputFactory = std::function<std::unique_ptr<CipherOutput>(const std::string& windowsPath)>;
std::unique_ptr<CipherOutput> OpenAtomicOutput(const std::string& windowsPath);

// One request's cipher state: the key and the direction set by the switch.
class FileCipher {
public:
    explicit FileCipher(std::string key7, OutputFactory output = OpenAtomicOutput);

    // Second character D/R/d/r -> decipher, E/S/e/s -> encipher, ?/H/h -> no
    // change; any other prints "Illegal option : <text>" on stderr.
    void ParseCipherSwitch(std::string_view switchText);

    // Enciphers or deciphers one file (Windows-form paths). True when the
    // destination has been written in full and put in place; on false an
    // existing destination is untouched.
    bool CipherFile(std::string_view switchText, const std::string& source, const std::string& destination);

    // Every regular file that matches folder-relative `pattern` (a Windows
    // path whose last component holds wildcards), in listing order, from
    // sourceFolder & name to destinationFolder & name. True when something matched.
    bool CipherMatchingFiles(const std::string& pattern, std::string_view switchText, const std::string& sourceFolder,
                             const std::string& destinationFolder);

    CipherMode mode() const { return mode_; }

private:
    struct Files;
    bool OpenCipherFiles(const std::string& source, const std::string& destination, Files& f);
    bool Encipher(Files& f);
    bool Decipher(Files& f);

    std::string key_;
    OutputFactory output_;
    CipherMode mode_ = CipherMode::Encipher;
};

}  // namespace scramble
