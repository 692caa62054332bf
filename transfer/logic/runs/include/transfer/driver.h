// The transfer driver: one receive, send or clean-up step, chosen by ProcMode
// and the hand-over flags, run from start to end when its (never shown)
// window loads. The dialogs and windows it opens are reached through Ports,
// so the step runs the same under the windows and under test doubles.
#pragma once

#include <string>

#include "kavora/startup.h"
#include "transfer/convert.h"

namespace transfer {

class DriverPorts {
public:
    virtual ~DriverPorts();
    // The selection dialog, shown modal (DlgResult, FilesFromPC, Selected).
    virtual void showSelectionDialog() = 0;
    // The settings dialog loaded and unloaded with CmdAutoOK: writes the
    // command file for ProcMode and sets DlgResult.
    virtual void runSettingsDialog() = 0;
    // The wait window, shown modal (CommOK, CommFailed).
    virtual void showWaitWindow() = 0;
    // The please-wait box and its progress lines.
    virtual void loadWaitBox() = 0;
    virtual void unloadWaitBox() = 0;
    virtual void showProgress(const std::string& line) = 0;
    virtual void setBusyPointer(bool busy) = 0;
    virtual void showOpenForm(bool visible) = 0;
    // [Send Retry Dialog]: true for Yes.
    virtual bool askSendRetry() = 0;
    // One converter run, waited for; false when it could not start.
    virtual bool runConverter(std::string_view commandLine) = 0;
    virtual void decipherMRS() = 0;
    virtual bool decipherCUR() = 0;
};

class TransferDriver {
public:
    // The run state is the caller's: the driver reads and writes it in place.
    TransferDriver(kavora::TransferRun& run, DriverPorts& ports) : f_(run), ports_(ports) {}
    // The load of the driver window: the whole step.
    void load();
    // One exchange with the register plus the table conversions.
    bool RunTransferAndConvert();

private:
    void receive();
    void send();
    void readyForEditor();
    void nothingToEdit();
    void cleanUpTail();
    void failureTail();

    kavora::TransferRun& f_;
    DriverPorts& ports_;
};

// The [Send Retry Dialog] question (Yes/No, question icon).
bool AskSendRetry();

}  // namespace transfer
