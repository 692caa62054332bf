#include "home/homelogic.h"

#include <cmath>

#include "kavora/mssage.h"
#include "kavora/startup.h"

namespace home {

using namespace kavora;

std::int32_t fitComboRows(std::int32_t rows, std::int32_t itemPx, std::int32_t comboWpx, std::int32_t comboHpx,
                          std::int32_t comboTopTwips, std::int32_t screenPx, std::int32_t tppY)
{
    (void)comboWpx;  // the width stays as it is
    const double topPx = tppY > 0 ? double(comboTopTwips) / tppY : 0.0;
    for (; rows > 0; --rows) {
        const std::int64_t wanted = std::int64_t(rows) * itemPx + comboHpx + 2;
        // 130 pixels stand for the card's distance from the screen top to its list area.
        const std::int64_t bottom = std::llround(std::nearbyint(double(wanted) + topPx + 1 + 130));
        if (bottom <= screenPx)
            return rows;
    }
    return 0;
}

std::string waitBoxText(std::int32_t convertingFlag, std::int32_t procMode)
{
    if (convertingFlag == 1)
        return GetMessageText(30, 1);
    if (procMode == kProcPrintOrCleanUp)
        return GetMessageText(50, 2);
    return GetMessageText(30, 2);
}

}  // namespace home
