#include "request.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "plat/folderset.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "scramble/cipher.h"

namespace scramble {

namespace {

constexpr std::uint32_t kValueBuffer = 256;
constexpr std::size_t kSwitchMax = 11;
constexpr std::size_t kDataIdMax = 15;

// Processed in this order; kavora.ini (the user's settings) is one of them.
constexpr std::array<const char*, 9> kIniSet = {"bittbl.ini",   "code.ini",      "ctrldata1.ini",
                                                "disppgm1.ini", "machine.ini",   "mes_text.ini",
                                                "kavora.ini",   "pgm_text1.ini", "k517v.ini"};

class Request {
public:
    explicit Request(std::string iniPath) : ini_(std::move(iniPath)) {}

    // A value, or nullopt when it is missing, empty, "NULL", or so long that
    // it fills the buffer (a cut path would send files elsewhere).
    std::optional<std::string> value(const char* section, const char* key) const
    {
        std::array<char, kValueBuffer> buf{};
        std::uint32_t n = plat::GetPrivateProfileString(section, key, "NULL", buf.data(), kValueBuffer, ini_.c_str());
        if (n >= kValueBuffer - 1)
            return std::nullopt;
        std::string v(buf.data(), n);
        if (v.empty() || v == "NULL")
            return std::nullopt;
        return v;
    }

    // The current directory followed directly by the [path] value.
    std::optional<std::string> folder(const char* key) const
    {
        auto v = value("path", key);
        if (!v)
            return std::nullopt;
        return plat::currentDirectory() + *v;
    }

    void writeResult() const { plat::WritePrivateProfileString("result", "file2enc_dec", "true", ini_.c_str()); }

private:
    std::string ini_;
};

bool sameFolder(const std::string& a, const std::string& b)
{
    auto na = plat::toNative(a, plat::PathMode::Lexical), nb = plat::toNative(b, plat::PathMode::Lexical);
    auto strip = [](std::string s) {
        while (s.size() > 1 && s.back() == '/')
            s.pop_back();
        return s;
    };
    return na && nb && strip(*na) == strip(*nb);
}

bool isStoreMrs(const std::string& dataId) { return dataId == "MRS"; }

// [file_ext] num, ext1..extn; false at the first absent key.
bool extensionLoop(const Request& req, FileCipher& cipher, std::string_view sw, const std::string& src,
                   const std::string& dst)
{
    auto num = req.value("file_ext", "num");
    if (!num)
        return false;
    long n = std::strtol(num->c_str(), nullptr, 10);
    for (long i = 1; i <= n; ++i) {
        std::string key = "ext" + std::to_string(i);
        auto ext = req.value("file_ext", key.c_str());
        if (!ext)
            return false;
        cipher.CipherMatchingFiles(src + "*." + *ext, sw, src, dst);
    }
    return true;
}

}  // namespace

std::int32_t RunCipherRequest(const std::string& keyFileNative)
{
    const std::string iniPath = plat::appendSlash(plat::currentDirectory()) + "scramble.ini";
    Request req(iniPath);

    auto sw = req.value("option", "switch");
    if (!sw)
        return 0;
    auto dataId = req.value("option", "data_id");
    if (!dataId)
        return 0;
    if (sw->size() > kSwitchMax || dataId->size() > kDataIdMax)
        return 0;
    const std::string& s = *sw;
    const bool iniEncipher = s == "/s" || s == "/S";
    const bool iniDecipher = s == "/r" || s == "/R";
    const bool dataEncipher = s == "/e" || s == "/E";
    const bool dataDecipher = s == "/d" || s == "/D";
    if (!iniEncipher && !iniDecipher && !dataEncipher && !dataDecipher)
        return 0;

    auto key = LoadKeyFile(keyFileNative);
    if (!key) {
        std::fputs("CIPHER KEY NOT SET\n", stderr);
        return 0;
    }
    FileCipher cipher(*key);

    if (iniEncipher || iniDecipher) {
        auto plain = req.folder("INI_enc_path");
        auto enc = req.folder("INI_dec_path");
        if (!plain || !enc)
            return 0;
        for (const char* name : kIniSet) {
            if (iniEncipher) {
                // The plain file goes only once its enciphered copy is in place.
                if (cipher.CipherFile("/e", *plain + name, *enc + name))
                    (void)plat::deleteFile(*plain + name);
            } else {
                cipher.CipherFile("/d", *enc + name, *plain + name);
            }
        }
        auto meltrin = req.folder("meltrin_path");
        if (!meltrin)
            return 0;
        for (const char* fileKey : {"file1", "file2"}) {
            auto name = req.value("meltrin", fileKey);
            if (!name)
                return 0;
            const std::string plainFile = *meltrin + *name;
            const std::string encFile = *meltrin + "_" + *name;
            if (iniEncipher) {
                if (cipher.CipherFile("/e", plainFile, encFile))
                    (void)plat::deleteFile(plainFile);
            } else {
                cipher.CipherFile("/d", encFile, plainFile);
            }
        }
        req.writeResult();
        return -1;
    }

    auto plain = req.folder("enc_path");
    if (!plain)
        return 0;
    auto store = req.folder(isStoreMrs(*dataId) ? "MRS_dec_path" : "CUR_dec_path");
    if (!store)
        return 0;
    // A store that is the program folder (or the plain folder) itself is
    // written file by file, not as a set.
    const bool loose = sameFolder(*store, plat::currentDirectory()) || sameFolder(*store, *plain);
    if (dataEncipher) {
        // The store changes as one set: the new files are written beside
        // the old set (starting from a copy of it, so that files this save
        // does not write stay) and swapped in at the end. Beginning takes
        // the set's lock and clears what an interrupted save left.
        if (loose) {
            if (!extensionLoop(req, cipher, s, *plain, *store))
                return 0;
            req.writeResult();
            return -1;
        }
        auto set = plat::FolderSetWriter::begin(*store, true);
        if (!set) {
            std::fputs("FILE CAN NOT CREATE\n", stderr);
            return 0;
        }
        if (!extensionLoop(req, cipher, s, *plain, set->staged()))
            return 0;
        if (!set->commit()) {
            std::fputs("FILE CAN NOT WRITE\n", stderr);
            return 0;
        }
    } else {
        // A store is read whole: a save under way ends first, and what an
        // interrupted one left is cleared; no save swaps it while it is read.
        auto holdWhole = [](const std::string& folder, std::optional<plat::FolderSetReader>& held) {
            auto h = plat::FolderSetReader::open(folder);
            if (!h) {
                std::fputs("FILE CAN NOT READ\n", stderr);
                return false;
            }
            held.emplace(std::move(*h));
            return true;
        };
        std::optional<plat::FolderSetReader> storeHeld, mrsHeld;
        if (!loose && !holdWhole(*store, storeHeld))
            return 0;
        if (!extensionLoop(req, cipher, s, *store, *plain))
            return 0;
        if (s == "/d") {
            // The FDS files always come from the MRS store.
            auto mrs = req.folder("MRS_dec_path");
            auto fdsDst = req.folder("FDS_enc_path");
            auto fdsExt = req.value("file_ext", "fds");
            if (!mrs || !fdsDst || !fdsExt)
                return 0;
            if (!sameFolder(*mrs, *store) && !sameFolder(*mrs, plat::currentDirectory()) && !holdWhole(*mrs, mrsHeld))
                return 0;
            cipher.CipherMatchingFiles(*mrs + "*." + *fdsExt, s, *mrs, *fdsDst);
        }
    }
    req.writeResult();
    return -1;
}

}  // namespace scramble
