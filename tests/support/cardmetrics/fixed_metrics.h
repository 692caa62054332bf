// Card layout metrics that do not depend on the machine's fonts or screen: 15
// twips per pixel, every font 16 px high and 7 px per character, combos 21 px,
// scroll bars 16 px. A list is as wide as its start unless listWidths names
// more characters for it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "cards/layout.h"

namespace kvtest {

struct FixedLayoutMetrics : cards::LayoutMetrics {
    double labelWidth(std::string_view text, double, bool, bool) override { return 7.0 * 15 * text.size(); }
    double labelHeight(double, bool, bool) override { return 16 * 15; }
    double comboHeight(double, bool, bool) override { return 21 * 15; }
    double spinWidth() override { return 255; }
    std::int32_t scrollBarPixels() override { return 16; }
    std::int32_t twipsPerPixel() override { return 15; }
    std::int32_t headerPixels(std::string_view text) override { return 7 * static_cast<std::int32_t>(text.size()); }
    std::int32_t listWidthChars(std::string_view name, std::string_view, std::int32_t start) override
    {
        auto it = listWidths.find(std::string(name));
        return it == listWidths.end() ? start : std::max(start, it->second);
    }
    std::map<std::string, std::int32_t> listWidths;  // list name -> width in characters
};

}  // namespace kvtest
