// The dialling window's logic: load its texts, dial once on the first
// activation, poll for the connect answer, hang up on time-out, failure,
// Cancel or the close box.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/dial_env.h"

namespace comm {

class TelePhoneModel {
public:
    TelePhoneModel(Profile& ini, Messages& msg, ModemLink& link, Sleeper& sleeper, Clock& clock)
        : ini_(ini), msg_(msg), link_(link), sleeper_(sleeper), clock_(clock)
    {
    }

    // Called on CONNECT: the program sets its modem mode and shows the status
    // window modally; returns when that window has closed.
    std::function<void()> connected;
    // Our process id for the engine's take-over.
    std::function<std::int32_t()> processId;

    enum class Step { Nothing, Wait, Close };

    // Form Load: captions cleared and read, poll state reset.
    bool load();
    // Form Activate; dials on the first call only.
    Step activate(std::string_view numberBoxText, const std::string& cmdFilePath);
    // One connect poll (the view's 500 ms timer).
    Step poll();
    // Cancel button: hang up, close the port.
    void cancel();
    // The user's close box while waiting: the same, errors ignored.
    void closeBox();

    bool waiting() const { return waiting_; }

    // Captions.
    std::string title, status, cancelCaption;

    // Form-level values (those reset at load are marked in load()).
    std::int32_t dialTimeOut = 0;
    std::string modemInitCommand, dialMethod, hangUpCommand;
    std::int32_t pollCount = 0, pollLimit = 0;
    bool dialStarted = false;

private:
    Step dialNumber(const std::string& number, const std::string& cmdFilePath);
    void hangUp();

    Profile& ini_;
    Messages& msg_;
    ModemLink& link_;
    Sleeper& sleeper_;
    Clock& clock_;
    std::int64_t dialStartMs_ = 0;
    bool waiting_ = false;
};

}  // namespace comm
