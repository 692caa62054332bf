/*
 * Makes the decisions behind the dial pad, the speed-dial editor and the dial method window
 * without touching a widget. Each model's load() resets part of its state and reads its texts from
 * the ini one after another, stopping at the first failure with a message. The pad and the editor
 * meet in the ini: ShortCutModel::save writes the slot entries that DialerModel shows and
 * ReadShorteningEntry fetches.
 */
#include "dial/dialer_model.h"
#include "kv/text.h"

namespace comm {

namespace {
constexpr const char* kDial = "Dial Information";
constexpr const char* kShort = "Shortening Dial Information";
constexpr const char* kDialSetting = "Dial Setting Information";
}  // namespace

// Slot 10 is read from "ShorteningName10" and "ShorteningNo10". The two reads stand apart: when
// one gives nothing, its output is emptied and the other is still filled.
bool ReadShorteningEntry(Profile& ini, int slot, std::string& name, std::string& number)
{
    bool got = false;
    const std::string n = ini.read(kShort, "ShorteningName" + twoDigits(slot), " ", 128, &got);
    name = got ? kv::rtrimBlanks(n) : std::string();
    const std::string t = ini.read(kShort, "ShorteningNo" + twoDigits(slot), " ", 128, &got);
    number = got ? kv::rtrimBlanks(t) : std::string();
    return true;
}

bool DialerModel::load()
{
    // `title` and `dialSettingItem` are not cleared, so they keep the previous load's text until
    // their own read succeeds.
    for (auto* s : {&fileMenu, &exitItem, &editMenu, &shortEditItem, &telNoMsg, &dialButton, &frameName})
        s->clear();
    for (auto& s : numButtons)
        s.clear();
    for (auto& s : slotLabels)
        s.clear();
    for (auto& s : slotButtons)
        s.clear();
    dialEnabled_ = false;

    bool got = false;
    // Assigns `into` only after a successful read. `title` is read first, so a message about a
    // later key already carries the new title.
    auto text = [&](const std::string& key, const std::string& def, std::string& into) {
        const std::string v = ini_.read(kDial, key, def, 128, &got);
        if (!got) {
            msg_.show(101, title);
            return false;
        }
        into = v;
        return true;
    };
    if (!text("Title", "Dial", title))
        return false;
    if (!text("Menu01Title", "File(&f)", fileMenu))
        return false;
    if (!text("Menu01Member1", "Dial Setting(&s)", dialSettingItem))
        return false;
    if (!text("Menu01Member2", "Exit(&x)", exitItem))
        return false;
    if (!text("Menu02Title", "Edit(&e)", editMenu))
        return false;
    if (!text("Menu02Member1", "Shortening Edit(&s)", shortEditItem))
        return false;
    if (!text("TelnoMsg", "Telephone No.", telNoMsg))
        return false;
    if (!text("DialButton", "Dialing", dialButton))
        return false;
    static const char* const kKeys[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "#"};
    // Key numbers run one ahead of the index: index 10 reads the caption numbered 11 with "*" as
    // its default, the same order keypadChar uses.
    for (int i = 0; i < 12; ++i)
        if (!text("NumButton" + twoDigits(i + 1), kKeys[i], numButtons[i]))
            return false;
    if (!text("FrameName", "Shortening Dial", frameName))
        return false;
    for (int n = 1; n <= 10; ++n) {
        if (!text("ShorteningMsg" + twoDigits(n), std::to_string(n), slotLabels[n - 1]))
            return false;
        // A missing name does not end the load, unlike a missing text. It leaves an empty caption,
        // which pickSlot takes as a free slot.
        const std::string name = ini_.read(kShort, "ShorteningName" + twoDigits(n), "", 128, &got);
        slotButtons[n - 1] = got ? name : std::string();
    }
    return true;
}

// Dial goes on when there is both a number and a command file. Once on, only an empty number box
// turns it off here; the path is not looked at again, so going from "0" to "01" changes nothing.
void DialerModel::numberChanged(std::string_view numberBox, const std::string& cmdFilePath)
{
    if (!dialEnabled_) {
        if (!cmdFilePath.empty() && !numberBox.empty())
            dialEnabled_ = true;
    } else if (numberBox.empty()) {
        dialEnabled_ = false;
    }
}

char DialerModel::keypadChar(int i)
{
    if (i >= 0 && i <= 9)
        return static_cast<char>('0' + i);
    // The test covers 10 alone; 11 and any index outside 0..10 give '#'.
    return i == 10 ? '*' : '#';
}

// Free or taken is judged by the caption held in `slotButtons`, while the name and number come
// fresh from the ini. With i = 2, a blank caption returns 3 and a filled one reads slot 3 and
// returns 0. The caption must therefore follow each save.
int DialerModel::pickSlot(int i, std::string& name, std::string& number)
{
    // An index out of range also returns 0, but leaves `name` and `number` untouched.
    if (i < 0 || i > 9)
        return 0;
    if (trimBlanks(slotButtons[i]).empty())
        return i + 1;
    ReadShorteningEntry(ini_, i + 1, name, number);
    return 0;
}

bool ShortCutModel::load()
{
    // The three button captions and the two lengths are not reset, so a load that stops early
    // leaves their earlier values.
    for (auto* s : {&title, &nameMsg, &telNoMsg, &editNoMsg})
        s->clear();
    entryEnabled = false;
    bool got = false;
    auto text = [&](const char* key, const char* def, std::string& into) {
        const std::string v = ini_.read(kShort, key, def, 128, &got);
        if (!got) {
            msg_.show(101, title);
            return false;
        }
        into = v;
        return true;
    };
    // Reads a length as text and converts it: the default "512" gives 512. A negative or
    // unconvertible value ends the load, with message 0 carrying the error text, and leaves `into`
    // as it was.
    auto length = [&](const char* key, int& into) {
        std::string v;
        if (!text(key, "512", v))
            return false;
        auto n = vb::cint(v);
        if (!n || *n < 0) {
            msg_.show(0, title, n ? "Invalid property value" : vbErrorText(n.error()));
            return false;
        }
        into = *n;
        return true;
    };
    std::string presence;
    if (!text("Title", "Shortening", title))
        return false;
    if (!text("NameMsg", "Name", nameMsg))
        return false;
    if (!text("TelnoMsg", "Telephone No.", telNoMsg))
        return false;
    if (!length("ItemLen01", nameMaxLength))
        return false;
    if (!text("ItemInpLimit01", "1,0,0", presence))
        return false;
    if (!length("ItemLen02", telNoMaxLength))
        return false;
    if (!text("ItemInpLimit02", "0,0,0", presence))
        return false;
    if (!text("EditNoMsg", "Edit No.", editNoMsg))
        return false;
    if (!text("ButtonName01", "Search", searchButton))
        return false;
    if (!text("ButtonName02", "Save", saveButton))
        return false;
    if (!text("ButtonName03", "Cancel", cancelButton))
        return false;
    return true;
}

// Accepts 1 to 10. For "11" it shows message 107 and leaves `slot` alone, so callers just return
// the focus to the slot box.
bool ShortCutModel::slotOf(std::string_view editNo, int& slot)
{
    std::int64_t v = 0;
    if (!parseInt(editNo, 1, 10, v)) {
        msg_.show(107, title);
        return false;
    }
    slot = static_cast<int>(v);
    return true;
}

ShortCutModel::Focus ShortCutModel::search(std::string_view editNo, std::string& name, std::string& number)
{
    // A blank slot number goes back to its box without a message.
    if (trimBlanks(editNo).empty())
        return Focus::EditNo;
    int slot = 0;
    if (!slotOf(editNo, slot))
        return Focus::EditNo;
    if (!ReadShorteningEntry(ini_, slot, name, number))
        return Focus::Cancel;
    // Marks the entry boxes as open; the view reads this flag afterwards to enable them.
    entryEnabled = true;
    return Focus::Name;
}

ShortCutModel::Focus ShortCutModel::save(std::string_view editNo, std::string_view name, std::string_view number,
                                         int& savedSlot)
{
    // Set first so that every early return reports that nothing was written. Callers need this, as
    // Focus::EditNo is returned both for a refused slot number and for a successful save.
    savedSlot = 0;
    if (trimBlanks(editNo).empty())
        return Focus::None;
    // Only the ten slots the pad has buttons for exist.
    int slot = 0;
    if (!slotOf(editNo, slot))
        return Focus::EditNo;
    // Name and number together: a slot never pairs one entry's name with another's number.
    if (!ini_.writeAll(kShort, {{"ShorteningName" + twoDigits(slot), padRight(name, 32)},
                                {"ShorteningNo" + twoDigits(slot), padRight(number, 32)}})) {
        msg_.show(106, title);
        return Focus::Cancel;
    }
    savedSlot = slot;
    return Focus::EditNo;
}

// Reads the window's texts first and the stored choice last, so a failure at any point leaves
// index 0, which storedOption() gives as tone.
bool DialSettingModel::load()
{
    for (auto* s : {&msg01, &toneCaption, &pulseCaption})
        s->clear();
    storedDialIndex = 0;
    bool got = false;
    auto text = [&](const char* key, const char* def, std::string& into) {
        const std::string v = ini_.read(kDialSetting, key, def, 128, &got);
        if (!got) {
            msg_.show(101, title);
            return false;
        }
        into = v;
        return true;
    };
    if (!text("Title", "Dial Setting", title))
        return false;
    if (!text("Msg01", "How To Dial", msg01))
        return false;
    if (!text("optDialName01", "Tone", toneCaption))
        return false;
    if (!text("optDialName02", "Pulse", pulseCaption))
        return false;
    if (!text("ButtonName01", "Ok", okButton))
        return false;
    if (!text("ButtonName02", "Cancel", cancelButton))
        return false;
    std::string v;
    if (!text("DialSetting", "0", v))
        return false;
    auto n = vb::cint(v);
    if (!n) {
        msg_.show(0, title, vbErrorText(n.error()));
        return false;
    }
    storedDialIndex = *n;
    return true;
}

bool DialSettingModel::ok(int selected)
{
    // Compares with the option shown, not the raw index: a stored 2 shows as pulse, so OK on pulse
    // writes nothing and the 2 stays. A selection other than 0 or 1 is left unwritten too.
    if (selected == storedOption() || (selected != 0 && selected != 1))
        return true;
    if (!ini_.write(kDialSetting, "DialSetting", padRight(selected == 1 ? "1" : "0", 32))) {
        msg_.show(106, title);
        return false;
    }
    // `storedDialIndex` still holds the value read earlier; the next load() picks up the new one.
    return true;
}

}  // namespace comm
