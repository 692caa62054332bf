// The text form of logo data: 64 bytes a line as uppercase hex, CR LF, the
// last line padded with zero bytes.
#include <gtest/gtest.h>

#include <string>

#include "logo/logodata.h"

namespace {

std::string bytesUpTo(int last)
{
    std::string s;
    for (int i = 0; i <= last; ++i)
        s += static_cast<char>(i);
    return s;
}

}  // namespace

TEST(LogoData, LinesOf64BytesPaddedWithZeros)
{
    std::string first;
    for (int i = 0; i < 64; ++i) {
        static const char d[] = "0123456789ABCDEF";
        first += d[i >> 4];
        first += d[i & 15];
    }
    EXPECT_EQ(first.substr(0, 8), "00010203");
    EXPECT_EQ(first.substr(120), "3C3D3E3F");
    EXPECT_EQ(logo::ToHexLines(bytesUpTo(0x40)), first + "\r\n" + "40" + std::string(126, '0') + "\r\n");
}

TEST(LogoData, FullLinesAndEdges)
{
    const std::string out = logo::ToHexLines(std::string(5760, '\xAB'));
    std::size_t lines = 0;
    for (std::size_t p = 0; (p = out.find("\r\n", p)) != std::string::npos; p += 2)
        ++lines;
    EXPECT_EQ(lines, 90u);
    EXPECT_EQ(out.size(), 90u * 130u);
    EXPECT_EQ(out.substr(0, 4), "ABAB");  // uppercase digits
    EXPECT_EQ(logo::ToHexLines(""), "");
    EXPECT_EQ(logo::ToHexLines(std::string(64, '\xFF')), std::string(128, 'F') + "\r\n");  // no padding line
    EXPECT_EQ(logo::ToHexLines(std::string(1, '\x0A')), "0A" + std::string(126, '0') + "\r\n");
}
