// The PLU text size layouts of KAVORA.INI [FILE3 INFO]: which layouts the
// dialog offers and where its controls go, and the copy of the chosen
// layout into the file description that OK makes. No window here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace home {

struct PluSizeLayout {
    // SIZE split at commas outside quotes (quotes kept); empty without SIZE.
    std::vector<std::string> SizeEntries;
    std::int32_t Selected = 0;  // the button selected at load
    // Twips, as the dialog places them: the frame and, inside it, the option
    // buttons; OK and Cancel share one Top; OuterHeight includes the window's
    // caption and border (405 twips as designed).
    std::int32_t FrameTop = 40;
    std::int32_t FrameHeight = 240 + 295;  // one designed button
    std::vector<std::int32_t> ButtonTops;  // one per entry, at least one
    std::int32_t ButtonsTop = 0;
    std::int32_t OuterHeight = 0;
};

constexpr std::int32_t kPluSizeButtonHeight = 255;
constexpr std::int32_t kPluSizeCommandHeight = 375;
constexpr std::int32_t kPluSizeCaptionAndBorder = 405;

// Reads SIZE and SELECT of [FILE3 INFO] in `kavoraIni` (Windows path).
PluSizeLayout BuildSizeButtons(const std::string& kavoraIni);

// OK of the dialog: copies layout `name` (nullopt when the file offers no
// layout) into [FILE2 INFO]/[FILE INFO] and stores `index` as SELECT, all in
// one commit of the file. False when the file could not be written.
bool StorePluTextSize(const std::string& kavoraIni, std::int32_t index, const std::optional<std::string>& name);

}  // namespace home
