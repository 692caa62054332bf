// The dial pad's logic: its texts and speed-dial captions, when Dial is
// enabled, what the keypad types and what a speed-dial button does.
#pragma once

#include <array>
#include <string>

#include "base/dial_env.h"

namespace comm {

// Reads slot `slot` (1..10) of the speed-dial list: name and number with
// trailing blanks removed, empty when absent or empty. True unless the read
// fails at run time, which no profile read does; the look-up's cancel branch
// is kept for that case only.
bool ReadShorteningEntry(Profile& ini, int slot, std::string& name, std::string& number);

class DialerModel {
public:
    DialerModel(Profile& ini, Messages& msg) : ini_(ini), msg_(msg) {}

    // Form Load: captions emptied, Dial disabled, texts read.
    bool load();

    // txtDial change. Blanks count as characters.
    void numberChanged(std::string_view numberBox, const std::string& cmdFilePath);
    bool dialEnabled() const { return dialEnabled_; }

    // The character key i (0..11) types, whatever its caption.
    static char keypadChar(int i);

    // Left click on speed-dial button i (0..9): a named slot fills name and
    // number and returns 0; a free slot returns its number (1..10) for the editor.
    int pickSlot(int i, std::string& name, std::string& number);

    std::string title, fileMenu, dialSettingItem, exitItem, editMenu, shortEditItem, telNoMsg, dialButton, frameName;
    std::array<std::string, 12> numButtons;
    std::array<std::string, 10> slotLabels, slotButtons;

private:
    Profile& ini_;
    Messages& msg_;
    bool dialEnabled_ = false;
};

class ShortCutModel {
public:
    ShortCutModel(Profile& ini, Messages& msg) : ini_(ini), msg_(msg) {}

    bool load();

    enum class Focus { None, EditNo, Name, Cancel };
    // Search: fills name and number on success.
    Focus search(std::string_view editNo, std::string& name, std::string& number);
    // Save: `savedSlot` is the slot written (1..10), 0 otherwise.
    Focus save(std::string_view editNo, std::string_view name, std::string_view number, int& savedSlot);

    bool entryEnabled = false;  // name and number boxes
    std::string title, nameMsg, telNoMsg, editNoMsg, searchButton, saveButton, cancelButton;
    int nameMaxLength = 0, telNoMaxLength = 0;

private:
    bool slotOf(std::string_view editNo, int& slot);
    Profile& ini_;
    Messages& msg_;
};

class DialSettingModel {
public:
    DialSettingModel(Profile& ini, Messages& msg) : ini_(ini), msg_(msg) {}

    bool load();
    // The option (0 tone, 1 pulse) to select at the first activation. Every
    // stored value but 0 dials pulse, so it shows as pulse.
    int storedOption() const { return storedDialIndex != 0 ? 1 : 0; }
    // OK with option `selected`: writes only when it differs from the stored one.
    bool ok(int selected);

    std::int16_t storedDialIndex = 0;
    std::string title, msg01, toneCaption, pulseCaption, okButton, cancelButton;

private:
    Profile& ini_;
    Messages& msg_;
};

}  // namespace comm
