// ShowMessage: every message of the program by number. Interactive runs
// show the catalogue text (msgdat\message.dat); unattended runs write the
// number to error.txt, which kavora reads. Never throws.
#pragma once

#include <string>
#include <string_view>

#include "base/dial_env.h"
#include "program/comm_state.h"

namespace comm {

constexpr int kRecordSize = 128;
constexpr int kRecordText = 120;
// A "/p" or "/f" run refused because another copy of the program runs.
constexpr int kMsgAlreadyRunning = 115;

class Messenger : public Messages {
public:
    explicit Messenger(CommState& st) : st_(st) {}

    // Box result 1-7; 3 written to error.txt; -1 no catalogue; -2 no text for
    // the number; -3 error.txt could not be written (callers treat it as 3).
    int ShowMessage(int number, int style, int style2, std::string_view title, std::string_view extra = {});
    void show(int number, std::string_view title, std::string_view extra = {}) override
    {
        ShowMessage(number, 0, 0, title, extra);
    }
    // The text of a run-time error as message 0.
    void runtimeError(std::string_view text, std::string_view title) { ShowMessage(0, 0, 0, title, text); }

    std::string errorTxtPath() const { return st_.inFolder("error.txt"); }

private:
    // For message 71: CR, then why the command file's port does not open.
    std::string portTrouble() const;
    CommState& st_;
};

}  // namespace comm
