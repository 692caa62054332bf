// msgdat: builds the message catalogue message.dat from its readable source.
// Records of 128 bytes: text blank-padded to 120 bytes, the style as a
// 16-bit little-endian number, six zero bytes. Usage: msgdat <src> <out>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/ansi.h"

namespace {

// The count fixes the output at 180 * 128 = 23040 bytes, however many messages the source defines.
constexpr int kRecords = 180;
constexpr std::size_t kRecord = 128, kText = 120;

int fail(const std::string& what)
{
    std::fprintf(stderr, "msgdat: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: msgdat <messages.txt> <message.dat>");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return fail(std::string("cannot read ") + argv[1]);
    // Starting from zeros supplies the six bytes after each style, and a number that no source
    // line defines keeps a record of zeros, not of blanks.
    std::string data(kRecords * kRecord, '\0');
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // The second search starts at npos when the first found nothing, because npos + 1 would
        // wrap to 0 and search from the start. Further bars after the second belong to the text.
        auto a = line.find('|'), b = line.find('|', a == std::string::npos ? a : a + 1);
        if (a == std::string::npos || b == std::string::npos)
            return fail("line " + std::to_string(lineNo) + ": not number|style|text");
        // atoi gives 0 for a field without digits, which the range check then refuses.
        int n = std::atoi(line.substr(0, a).c_str());
        int style = std::atoi(line.substr(a + 1, b - a - 1).c_str());
        if (n < 1 || n > kRecords)
            return fail("line " + std::to_string(lineNo) + ": number outside 1-" + std::to_string(kRecords));
        bool lossy = false;
        std::string text = plat::ansi::fromUtf8(line.substr(b + 1), &lossy);
        if (lossy)
            return fail("line " + std::to_string(lineNo) + ": text outside Windows-1252");
        // The length is measured after the conversion, so an accented letter counts as one byte
        // rather than its two in UTF-8.
        if (text.size() > kText)
            return fail("line " + std::to_string(lineNo) + ": text longer than 120 bytes");
        text.resize(kText, ' ');
        // Number 3 starts at 256: its text fills 256 to 375 and its style 376 and 377. A repeated
        // number overwrites the earlier record.
        std::size_t off = std::size_t(n - 1) * kRecord;
        data.replace(off, kText, text);
        data[off + 120] = static_cast<char>(style & 0xFF);
        data[off + 121] = static_cast<char>((style >> 8) & 0xFF);
    }
    // The inner block closes the stream before the rename, so an existing catalogue stays in place
    // until the new one has been written.
    std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), std::streamsize(data.size()));
        if (!out)
            return fail(std::string("cannot write ") + tmp);
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0)
        return fail(std::string("cannot replace ") + argv[2]);
    return 0;
}
