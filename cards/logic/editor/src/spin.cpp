/*
 * Works out what a code box shows after one step of its spin buttons, without changing the card.
 * When the box holds the card's own key, the step moves from the current record and sets apply.
 * When it holds a reference to a PLU, the step starts from the typed code and looks for its
 * neighbour in the PLU file. A step past either end gives a beep.
 */
#include "cards/spin.h"

#include "cards/values.h"
#include "kavora/carddata.h"
#include "kv/vb.h"

namespace cards {

namespace {

// Drops leading zeros by going through the number: "0005" is shown as "5".
std::string shownCode(std::string_view code) { return plainNumber(vb::val(code)); }

SpinResult beep(std::optional<std::string> text = std::nullopt)
{
    SpinResult r;
    r.beep = true;
    r.text = std::move(text);
    return r;
}

}  // namespace

SpinResult spinStep(const kavora::CardData& card, std::int32_t kind, std::int32_t keyFlag, std::string_view box,
                    std::int32_t d)
{
    auto& c = card;
    const bool pluKey = kind == kavora::kPluFileKind || (kind == kavora::kPluRefFileKind && keyFlag == 1);
    const bool pluRef = kind == kavora::kPluRecordFileKind || (kind == kavora::kPluRefFileKind && keyFlag != 1);
    const auto count = static_cast<std::int32_t>(c.PluRecordCount);
    SpinResult r;
    if (pluKey) {
        const std::int32_t n = c.PluCurrentRecord + d;
        if (n < 1 || n > count)
            return beep();
        r.text = shownCode(kavora::pluCode(card, n));
        r.apply = true;
        return r;
    }
    if (!pluRef) {
        const std::int32_t n = c.RecordPosition + d;
        // The code list is indexed by record number from 1, so n must also be below its size.
        if (n < 1 || n > c.RecordFileCount || n >= static_cast<std::int32_t>(c.RecordCodeList.size()))
            return beep();
        r.text = shownCode(c.RecordCodeList[static_cast<std::size_t>(n)]);
        r.apply = true;
        return r;
    }
    // A PLU code the field refers to: its neighbours in the PLU file.
    const double v = vb::val(box);
    std::int32_t n = 0;
    if (d > 0 && v == 0) {
        n = 1;
    } else {
        // The exact code, else the greatest code below (down) or the smallest above (up).
        std::int32_t below = 0, above = count + 1, at = 0;
        // With codes 1, 5, 9 and 6 in the box, below ends at 2 and above at 3, so down shows 5 and
        // up shows 9. This relies on ascending codes, since below keeps the last smaller code and
        // above the first larger one.
        for (std::int32_t k = 1; k <= count; ++k) {
            const double code = vb::val(kavora::pluCode(card, k));
            if (code == v) {
                at = k;
                break;
            }
            if (code < v)
                below = k;
            else if (above > count)
                above = k;
        }
        if (at != 0)
            n = at + d;
        else
            n = d < 0 ? below : above;
    }
    if (d < 0) {
        // Stepping down past the first code shows 0, from which a step up enters the file again at
        // record 1.
        if (n < 1)
            return beep(std::string("0"));
    } else if (n > count || n < 1) {
        return beep();
    }
    r.text = shownCode(kavora::pluCode(card, n));
    return r;
}

}  // namespace cards
