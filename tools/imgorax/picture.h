// Picture readers of the picture library: BMP (uncompressed, 1/4/8/24/32
// bits, either row order) and PCX (version 5, RLE: 1 plane of 1 bit, 1 plane
// of 8 bits with the 256-colour palette, 3 planes of 8 bits). Every read is
// bounds-checked; anything else is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imgorax {

constexpr std::int32_t kMaxSide = 16384;

struct Picture {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> dark;  // width * height, rows top first; 1 = printed dot
    bool at(std::int32_t x, std::int32_t y) const { return dark[static_cast<std::size_t>(y) * width + x] != 0; }
};

// By content, not by name: "BM" is a BMP, 0x0A a PCX. nullopt = refused;
// `why` gets a short reason.
std::optional<Picture> readPicture(std::string_view bytes, std::string* why = nullptr);
std::optional<Picture> readBmp(std::string_view bytes, std::string* why = nullptr);
std::optional<Picture> readPcx(std::string_view bytes, std::string* why = nullptr);

// A dot is printed where the luminance is below 128.
inline bool isDark(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return 299u * r + 587u * g + 114u * b < 128000u; }

}  // namespace imgorax
