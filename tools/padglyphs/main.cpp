// Writes the character pad's 262 monochrome pictures and the resource list
// that compiles them into kavora: "SP001.BMP" .. "SP253.BMP" (18 x 18) and
// "SP05C.BMP", "SP07E.BMP" .. "SP0FF.BMP" (16 x 16). Pictures drawn by hand
// come from the glyph source; every other one is a frame around its code's
// digits, so that each picture is distinct.
//   padglyphs <glyphs.txt> <output folder>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;  // '#' black, '.' white

// Digits 3 x 5.
const std::map<char, std::array<const char*, 5>> kDigits = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {"###", "#..", "#..", "#..", "###"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
};

Rows framed(int size, const std::string& digits)
{
    Rows r(std::size_t(size), std::string(std::size_t(size), '.'));
    for (int i = 0; i < size; ++i) {
        r[0][std::size_t(i)] = r[std::size_t(size - 1)][std::size_t(i)] = '#';
        r[std::size_t(i)][0] = r[std::size_t(i)][std::size_t(size - 1)] = '#';
    }
    // Each digit takes three columns and a gap, less the gap after the last. Three digits are 11
    // wide and start at column 3, row 6 of an 18-dot square; two are 7 wide and start at column 4,
    // row 5 of a 16-dot one.
    const int width = int(digits.size()) * 4 - 1;
    const int x0 = (size - width) / 2, y0 = (size - 5) / 2;
    for (std::size_t d = 0; d < digits.size(); ++d) {
        const auto& g = kDigits.at(digits[d]);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x)
                if (g[std::size_t(y)][x] == '#')
                    r[std::size_t(y0 + y)][std::size_t(x0 + int(d) * 4 + x)] = '#';
    }
    return r;
}

// Shifting the value out low byte first gives the little-endian order BMP needs, whatever the byte
// order of the host.
void put16(std::string& b, std::uint16_t v)
{
    b += char(v & 0xFF);
    b += char(v >> 8);
}
void put32(std::string& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

// A bottom-up 1-bit BMP with a black/white palette.
std::string bmp(const Rows& rows)
{
    // The width is taken from the first row, so there must be at least one row and all must be
    // equally long. Both sources ensure this: main checks drawn rows and framed builds a square.
    const int h = int(rows.size()), w = int(rows[0].size());
    // BMP rows are padded to a multiple of four bytes. Widths 16 and 18 both come to 4 bytes.
    const int stride = ((w + 31) / 32) * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and two 4-byte palette
    // entries, at offset 62. An 18 x 18 picture has 72 bytes of pixels and is 134 bytes long.
    const std::uint32_t dataSize = std::uint32_t(stride * h), offset = 14 + 40 + 8;
    std::string b = "BM";
    put32(b, offset + dataSize);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, std::uint32_t(w));
    // A positive height declares the rows bottom-up, so it must agree with the descending loop
    // below.
    put32(b, std::uint32_t(h));
    put16(b, 1);
    put16(b, 1);
    put32(b, 0);
    put32(b, dataSize);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 2);
    put32(b, 2);
    put32(b, 0x00000000);  // index 0 black
    put32(b, 0x00FFFFFF);  // index 1 white
    for (int y = h - 1; y >= 0; --y) {
        // Zero bits select black, so only white dots are set, leftmost dot in the highest bit.
        // Column 10, for example, is mask 0x20 of byte 1.
        std::string line(std::size_t(stride), '\0');
        for (int x = 0; x < w; ++x)
            if (rows[std::size_t(y)][std::size_t(x)] != '#')
                line[std::size_t(x / 8)] = char(line[std::size_t(x / 8)] | (0x80 >> (x % 8)));
        b += line;
    }
    return b;
}

}  // namespace

// The whole glyph source is checked and all the pictures are collected before the first file is
// written, so a bad source leaves the output folder untouched. Wrong usage returns 2, other
// reported failures 1.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: padglyphs <glyphs.txt> <output folder>\n";
        return 2;
    }
    std::map<std::string, Rows> drawn;
    {
        std::ifstream in(argv[1]);
        if (!in) {
            std::cerr << "padglyphs: cannot read " << argv[1] << "\n";
            return 1;
        }
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Blank lines and comments are skipped only between pictures. Rows are read by the
            // inner loop, where a leading '#' is a black dot.
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream head(line);
            std::string name, size;
            head >> name >> size;
            int w = 0, h = 0;
            if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
                std::cerr << "padglyphs: bad picture line: " << line << "\n";
                return 1;
            }
            Rows r;
            // The row count is tested before getline, so the line after the last row is left for
            // the outer loop to read as the next heading.
            for (int y = 0; y < h && std::getline(in, line); ++y) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (int(line.size()) != w) {
                    std::cerr << "padglyphs: " << name << " row " << y + 1 << " is not " << w << " wide\n";
                    return 1;
                }
                r.push_back(line);
            }
            // This happens when the source ends in the middle of a picture.
            if (int(r.size()) != h) {
                std::cerr << "padglyphs: " << name << " has too few rows\n";
                return 1;
            }
            // A name that appears twice keeps its last drawing.
            drawn[name] = r;
        }
    }

    std::vector<std::pair<std::string, Rows>> all;
    // Queues one picture, taking the drawn one if the source has it and the framed digits
    // otherwise. Only names passed here are written, so a drawing under any other name has no
    // effect.
    auto add = [&](const std::string& name, int size, const std::string& digits) {
        auto it = drawn.find(name);
        // Reading the first row is valid because a stored picture has at least one, its height
        // having been checked above zero.
        if (it != drawn.end() && (int(it->second.size()) != size || int(it->second[0].size()) != size)) {
            std::cerr << "padglyphs: " << name << " must be " << size << " x " << size << "\n";
            std::exit(1);
        }
        all.emplace_back(name, it != drawn.end() ? it->second : framed(size, digits));
    };
    // Both ends are included: 31 + 40 + 3 + 40 + 16 + 1 = 131 pictures. The hexadecimal set below
    // adds 1 + 130, which makes the 262.
    const int ranges[][2] = {{1, 31}, {126, 165}, {176, 178}, {180, 219}, {224, 239}, {253, 253}};
    for (const auto& r : ranges)
        for (int n = r[0]; n <= r[1]; ++n) {
            // Room for three digits and the terminator; the largest number here is 253.
            char d[4];
            std::snprintf(d, sizeof d, "%03d", n);
            add(std::string("SP") + d + ".BMP", 18, d);
        }
    std::vector<int> hex = {0x5C};
    for (int n = 0x7E; n <= 0xFF; ++n)
        hex.push_back(n);
    for (int n : hex) {
        char d[3];
        // The capital X matters twice: kDigits has only capital letters, and the file names are
        // spelled with them.
        std::snprintf(d, sizeof d, "%02X", n);
        add(std::string("SP0") + d + ".BMP", 16, d);
    }

    const std::string out = argv[2];
    std::string qrc = "<RCC>\n  <qresource prefix=\"/pad\">\n";
    for (const auto& [name, rows] : all) {
        // The stream doesn't create folders, so the output folder must already exist.
        std::ofstream f(out + "/" + name, std::ios::binary);
        f << bmp(rows);
        if (!f) {
            std::cerr << "padglyphs: cannot write " << out << "/" << name << "\n";
            return 1;
        }
        qrc += "    <file>" + name + "</file>\n";
    }
    qrc += "  </qresource>\n</RCC>\n";
    // The list is written last, so a picture that fails to be written ends the run before pad.qrc
    // is touched.
    std::ofstream(out + "/pad.qrc") << qrc;
    return 0;
}
