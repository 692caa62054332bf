/*
 * Holds the state of the serial settings screen: captions, greyed-out options and the chosen index
 * of each group. load reads the texts first, then the four stored indexes, and passes each index
 * through click so that selected and values agree. Later clicks change both together, and save
 * writes values back to the profile. load stops at the first value it cannot use and returns
 * false, leaving the rest unfilled.
 */
#include "settings/initial_model.h"

namespace comm {

namespace {
constexpr const char* kScreen = "Initial Screen Information";
constexpr const char* kSerial = "Serial Port Information";
}  // namespace

bool InitialModel::load()
{
    // Start from a clean state, because the reads below only ever switch options off; without this
    // a second load would keep options greyed from the first.
    for (auto& f : frames)
        f.clear();
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < 5; ++i) {
            captions[g][i].clear();
            enabled[g][i] = true;
        }
    selected = {-1, -1, -1, -1};

    MeltrinRequired required(ini_, msg_, title, 256);
    // "caption[,flags]": a 0 anywhere in the flags greys the option out.
    auto flagged = [&](const std::string& key, const std::string& def, Group g, int i) {
        std::string v;
        if (!required(kScreen, key, def, v))
            return false;
        const auto comma = v.find(',');
        if (comma == std::string::npos) {
            captions[g][i] = v;
        } else {
            captions[g][i] = v.substr(0, comma);
            // Searching only behind the comma matters, since captions such as "9600bps" contain
            // zeros themselves. "4800bps,0" gives the caption "4800bps" and a disabled option.
            if (v.find('0', comma + 1) != std::string::npos)
                enabled[g][i] = false;
        }
        return true;
    };
    static const char* const kRates[5] = {"38400bps", "19200bps", "9600bps", "4800bps", "1200bps"};
    if (!required(kScreen, "Title", "Initial", title))
        return false;
    if (!required(kScreen, "FrameName01", "Duplex type", frames[Duplex]))
        return false;
    if (!required(kScreen, "DuplexName01", "Half-duplex", captions[Duplex][0]))
        return false;
    if (!required(kScreen, "DuplexName02", "Full-duplex", captions[Duplex][1]))
        return false;
    if (!required(kScreen, "FrameName02", "Data rate", frames[DataRate]))
        return false;
    for (int i = 0; i < 5; ++i)
        if (!flagged("DataRateName" + twoDigits(i + 1), kRates[i], DataRate, i))
            return false;
    if (!required(kScreen, "FrameName03", "Com port", frames[ComPort]))
        return false;
    if (!required(kScreen, "ComPortName01", "COM1", captions[ComPort][0]))
        return false;
    if (!required(kScreen, "ComPortName02", "COM2", captions[ComPort][1]))
        return false;
    if (!required(kScreen, "PLUTextFrameName", "PLU Text", frames[PluText]))
        return false;
    if (!flagged("PLUTextName01", "12character", PluText, 0))
        return false;
    if (!flagged("PLUTextName02", "16character", PluText, 1))
        return false;
    if (!required(kScreen, "ButtonName01", "Ok", okButton))
        return false;
    if (!required(kScreen, "ButtonName02", "Cancel", cancelButton))
        return false;

    static const char* const kKeys[4] = {"DuplexTypeIdx", "ComPortIdx", "DataRateIdx", "PLUTextIdx"};
    // Matched with kKeys by position, so change both together. The order differs from that of the
    // frames on the screen.
    static const Group kOrder[4] = {Duplex, ComPort, DataRate, PluText};
    for (int k = 0; k < 4; ++k) {
        std::string v;
        if (!required(kSerial, kKeys[k], "1", v))
            return false;
        // Text that does not convert to an integer ends the load with the error's text as message
        // 0.
        auto n = vb::cint(v);
        if (!n) {
            msg_.show(0, title, vbErrorText(n.error()));
            return false;
        }
        values[kOrder[k]] = *n;
    }
    // Runs only after all four values have been read. A negative index is refused, while one that
    // is too high falls back to option 0; options count from 0, so kCount[g] itself is already too
    // high.
    for (Group g : kOrder) {
        if (values[g] < 0) {
            msg_.show(0, title, "Control array element '" + std::to_string(values[g]) + "' doesn't exist");
            return false;
        }
        // Above the range: the first option, whose click stores 0.
        click(g, values[g] > kCount[g] - 1 ? 0 : values[g]);
    }
    return true;
}

// Keeps selected and values equal for the group. An index outside the group is ignored and leaves
// the earlier choice in place.
void InitialModel::click(Group g, int index)
{
    if (index < 0 || index >= kCount[g])
        return;
    selected[g] = index;
    values[g] = static_cast<std::int16_t>(index);
}

// Writes values only; the captions and flags are never stored. On failure message 106 is shown and
// false returned, with the choices still held here for another try.
bool InitialModel::save()
{
    // One commit: a failure or a kill never leaves the port of one setting
    // with the rate of another.
    const bool ok = ini_.writeAll(kSerial, {{"DuplexTypeIdx", padRight(std::to_string(values[Duplex]), 32)},
                                            {"ComPortIdx", padRight(std::to_string(values[ComPort]), 32)},
                                            {"DataRateIdx", std::to_string(values[DataRate])},
                                            {"PLUTextIdx", std::to_string(values[PluText])}});
    if (!ok)
        msg_.show(106, title);
    return ok;
}

}  // namespace comm
