// Rules of the home card and the please-wait box that need no screen.
#pragma once

#include <cstdint>
#include <string>

namespace home {

// How many rows the home card's drop-down list shows: `rows` wanted, items of
// `itemPx`, a combo box of comboWpx x comboHpx pixels whose top lies at
// `comboTopTwips` in the card, on a screen `screenPx` high with `tppY` twips
// a pixel. The largest count whose estimated bottom fits the screen; 0 when
// `rows` is 0 or none fits (the combo box stays as it is).
std::int32_t fitComboRows(std::int32_t rows, std::int32_t itemPx, std::int32_t comboWpx, std::int32_t comboHpx,
                          std::int32_t comboTopTwips, std::int32_t screenPx, std::int32_t tppY);

// The please-wait box's text for the run state: converting, printing or working.
std::string waitBoxText(std::int32_t convertingFlag, std::int32_t procMode);

}  // namespace home
