// Build-time tool: enciphers files for the installation with the same cipher
// as libscramble.so and proves each output by deciphering it again.
//   scramble_stage --key-file <file> --out <folder> <file>...
// With --decipher it prints the plain bytes of one enciphered file (what a
// staged INI file holds):
//   scramble_stage --key-file <file> --decipher <file>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/atomic.h"
#include "scramble/cipher.h"

namespace {

// Reads in binary so that no byte is changed on the way. An empty file still counts as read:
// copying nothing sets the fail state of ss, not of in.
bool readAll(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

// "data/LOGO.INI" gives "logo.ini". The cast to unsigned char is needed because tolower is
// undefined for negative values, which bytes above 127 may be as plain char.
std::string lowerBaseName(const std::string& path)
{
    auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (auto& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

int usage()
{
    std::fputs("usage: scramble_stage --key-file <file> --out <folder> <file>...\n"
               "       scramble_stage --key-file <file> --decipher <file>\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string keyFile, outDir, decipher;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but stands last fails the i + 1 test, reaches the "--"
        // branch and gives the usage text, so it is never taken for an input file.
        if (a == "--key-file" && i + 1 < argc)
            keyFile = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else if (a == "--decipher" && i + 1 < argc)
            decipher = argv[++i];
        else if (a.rfind("--", 0) == 0)
            return usage();
        else
            inputs.push_back(a);
    }
    // Equal emptiness means that --out and --decipher were both given or both left out; exactly
    // one must be there. Deciphering takes its single file from the option, so further inputs are
    // refused.
    if (keyFile.empty() || (outDir.empty() == decipher.empty()) || (!decipher.empty() && !inputs.empty()))
        return usage();
    auto key = scramble::LoadKeyFile(keyFile);
    if (!key) {
        std::fprintf(stderr, "scramble_stage: %s: not a valid key file\n", keyFile.c_str());
        return 1;
    }
    if (!decipher.empty()) {
        std::string bytes;
        // An unreadable file and one that does not decipher both end as nullopt and share one
        // message.
        auto plain = readAll(decipher, bytes) ? scramble::DecipherBytes(*key, bytes) : std::nullopt;
        if (!plain) {
            std::fprintf(stderr, "scramble_stage: %s: cannot be read or deciphered\n", decipher.c_str());
            return 1;
        }
        std::fwrite(plain->data(), 1, plain->size(), stdout);
        // The flush decides the exit status, so output still in the buffer that cannot be written,
        // on a full disk for instance, gives 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // The first failure ends the run with 1. Outputs finished before it stay in the folder.
    for (const auto& in : inputs) {
        std::string plain;
        if (!readAll(in, plain)) {
            std::fprintf(stderr, "scramble_stage: %s: cannot read\n", in.c_str());
            return 1;
        }
        const std::string out = outDir + "/" + lowerBaseName(in);
        auto w = plat::AtomicFileWriter::createNative(out);
        // The order counts: the short-circuit commits only after a successful write, so an output
        // that was not fully written is not put in place.
        if (!w || !w->write(scramble::EncipherBytes(*key, plain)) || !w->commit()) {
            std::fprintf(stderr, "scramble_stage: %s: cannot write\n", out.c_str());
            return 1;
        }
        std::string written;
        // The proof reads the file back from disk instead of using the bytes in memory, so it
        // covers the storing as well as the cipher. An output that fails it is removed, so that a
        // later build step cannot pick it up.
        auto back = readAll(out, written) ? scramble::DecipherBytes(*key, written) : std::nullopt;
        if (!back || *back != plain) {
            std::fprintf(stderr, "scramble_stage: %s: does not decipher to its source\n", out.c_str());
            std::remove(out.c_str());
            return 1;
        }
    }
    return 0;
}
