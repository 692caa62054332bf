/*
 * Runs one modem call as a small state machine over the profile, the modem link and a clock.
 * load() must come first: it reads the captions and commands and rearms dialling. activate() then
 * dials, and poll() is called until it answers Close. waiting_ holds from a sent dial command
 * until connect or hang-up, and poll(), cancel() and closeBox() act on the line only while it is
 * set.
 */
#include "dial/telephone_model.h"

namespace comm {

namespace {
constexpr const char* kDialing = "Dialing Information";
constexpr const char* kModem = "Modem Information";
constexpr const char* kDialSetting = "Dial Setting Information";
constexpr std::uint32_t kBuf = 128;
}  // namespace

bool TelePhoneModel::load()
{
    waiting_ = false;
    dialTimeOut = 0;
    title.clear();
    status.clear();
    cancelCaption.clear();

    // Each exit from load() passes here, so a failed load also resets the poll counters. 30000 ms
    // gives a limit of 60 polls; -1 ms gives -1, where plain division would give 0.
    auto finish = [this](bool ok) {
        // Floor, also for a negative time-out.
        pollLimit = dialTimeOut >= 0 ? dialTimeOut / 500 : -((-static_cast<std::int64_t>(dialTimeOut) + 499) / 500);
        pollCount = 0;
        dialStarted = false;
        return ok;
    };
    MeltrinRequired text(ini_, msg_, title, kBuf);
    if (!text(kDialing, "Title", "Dialing", title))
        return finish(false);
    if (!text(kDialing, "Msg01", "Dialing...", status))
        return finish(false);
    if (!text(kDialing, "ButtonName01", "Cancel", cancelCaption))
        return finish(false);
    std::string v;
    if (!text(kDialing, "TimeOut", "30000", v))
        return finish(false);
    auto timeOut = vb::clng(v);
    if (!timeOut) {
        msg_.show(0, title, vbErrorText(timeOut.error()));
        return finish(false);
    }
    dialTimeOut = *timeOut;
    modemInitCommand = ini_.read(kModem, "InitCommand", "", kBuf);  // may be empty
    if (!text(kDialSetting, "DialSetting", "0", v))
        return finish(false);
    auto method = vb::clng(v);
    if (!method) {
        msg_.show(0, title, vbErrorText(method.error()));
        return finish(false);
    }
    // Going through the number makes a text such as 00 equal to the "0" tested in dialNumber().
    dialMethod = std::to_string(*method);
    if (!text(kModem, "EndCommand", "ATH0", v))
        return finish(false);
    hangUpCommand = v + "\r";
    return finish(true);
}

TelePhoneModel::Step TelePhoneModel::activate(std::string_view numberBoxText, const std::string& cmdFilePath)
{
    if (dialStarted)
        return Step::Nothing;
    // Set before any step can fail, so a second activation cannot redial until load() clears it.
    dialStarted = true;
    const std::string number = trimBlanks(numberBoxText);
    status = status + " - " + number;
    // A pasted line end would end the dial command and start modem commands
    // of its own: refuse the number before the port is touched.
    if (hasControlChar(number)) {
        msg_.show(0, title, "The telephone number contains a control character.");
        return Step::Close;
    }
    return dialNumber(number, cmdFilePath);
}

TelePhoneModel::Step TelePhoneModel::dialNumber(const std::string& number, const std::string& cmdFilePath)
{
    if (link_.OpenComm(cmdFilePath) != 0) {
        msg_.show(112, title);
        return Step::Close;
    }
    const std::string init = trimBlanks(modemInitCommand);
    if (!init.empty() && link_.SendModem(init + "\r") != 0) {
        link_.CloseComm();
        msg_.show(180, title);
        return Step::Close;
    }
    sleeper_.sleep(5000);
    // ATDT dials by tone and ATDP by pulse; a method other than 0 means pulse.
    const std::string command = (dialMethod == "0" ? "ATDT" : "ATDP") + number + "\r";
    if (link_.SendModem(command) != 0) {
        link_.CloseComm();
        msg_.show(180, title);
        return Step::Close;
    }
    pollCount = 0;
    // The clock starts after the dial command, so the five-second sleep is not charged to the
    // time-out.
    dialStartMs_ = clock_.nowMs();
    waiting_ = true;
    return Step::Wait;
}

void TelePhoneModel::hangUp()
{
    // The send result is ignored so that the port is closed even when the command fails.
    link_.SendModem(hangUpCommand);
    link_.CloseComm();
    waiting_ = false;
}

TelePhoneModel::Step TelePhoneModel::poll()
{
    if (!waiting_)
        return Step::Nothing;
    const std::int32_t r = link_.ChkConnect();
    if (r == -1) {
        ++pollCount;
        const std::int64_t elapsed = clock_.nowMs() - dialStartMs_;
        // Whichever limit passes first ends the call: with 30000 ms, the 61st unanswered poll or
        // the first one later than 30000 ms.
        if (elapsed > dialTimeOut || pollCount > pollLimit) {
            hangUp();
            msg_.show(114, title);
            return Step::Close;
        }
        return Step::Wait;
    }
    if (r == 0) {
        // Cleared before connected() runs, so a cancel or close in the meantime does not hang up
        // the live line.
        waiting_ = false;
        link_.SetHcomShm();
        link_.SetMMPidShm(processId ? processId() : 0);
        if (connected)
            connected();
        return Step::Close;
    }
    hangUp();
    msg_.show(180, title);
    return Step::Close;
}

void TelePhoneModel::cancel()
{
    if (waiting_)
        hangUp();
}

void TelePhoneModel::closeBox()
{
    if (waiting_)
        hangUp();
}

}  // namespace comm
