// The serial settings dialog's logic: four option groups loaded from and
// saved to [Serial Port Information], captions from [Initial Screen Information].
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/dial_env.h"

namespace comm {

class InitialModel {
public:
    enum Group { Duplex = 0, ComPort = 1, DataRate = 2, PluText = 3 };
    static constexpr std::array<int, 4> kCount = {2, 2, 5, 2};

    InitialModel(Profile& ini, Messages& msg) : ini_(ini), msg_(msg) {}

    // ClearInitialCaptions + LoadInitialScreen.
    bool load();
    // An option button clicked (or selected from code).
    void click(Group g, int index);
    // SaveSerialSettings.
    bool save();

    std::string title = "Initial", okButton = "OK", cancelButton = "Cancel";
    std::array<std::string, 4> frames;                   // by Group
    std::array<std::array<std::string, 5>, 4> captions;  // [group][option]
    std::array<std::array<bool, 5>, 4> enabled{};        // [group][option]
    std::array<int, 4> selected{-1, -1, -1, -1};         // the checked option, -1 none
    // The dialog's values; they outlive an opening (the dialog object does).
    std::array<std::int16_t, 4> values{0, 0, 0, 0};

private:
    Profile& ini_;
    Messages& msg_;
};

}  // namespace comm
