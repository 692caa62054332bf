// The sales upload driver: one upload of report files from the register,
// run from start to end when its (never shown) window loads. The sales
// window's ticked boxes become selected report kinds, the sales settings
// dialog writes the command file, the wait window runs the communication
// program, and the outcome stays in the run state. What it opens and the
// work-file housekeeping go through Ports, so the step runs the same under
// the windows and under test doubles.
#pragma once

#include "kavora/startup.h"
#include "sales/choice.h"

namespace sales {

class UploadPorts {
public:
    virtual ~UploadPorts();
    // The sales window's report choice (a default choice while none is there).
    virtual SalesChoice choice() = 0;
    // The sales settings dialog, run with CmdAutoOK: writes the command
    // file and sets DlgResult.
    virtual void runSettingsDialog() = 0;
    // The wait window, shown modal (CommOK, CommFailed).
    virtual void showWaitWindow() = 0;
    // The screen's pointer back to the arrow, every hourglass taken down.
    virtual void restorePointer() = 0;
    // Work-file housekeeping: the all-RAM work file, the leftovers of an
    // earlier upload, the Windows drive and the program folder made current.
    virtual void killTempDatFile() = 0;
    virtual void deleteWorkFiles() = 0;
    virtual void toWindowsDrive() = 0;
    virtual void chDirProgramDir() = 0;
};

class UploadDriver {
public:
    // The run state is the caller's: the driver reads and writes it in place.
    UploadDriver(kavora::TransferRun& run, UploadPorts& ports) : f_(run), ports_(ports) {}
    // The load of the driver window: the whole upload.
    void load();
    // The exchange with the register; false when the wait window failed.
    bool RunSalesUpload();

private:
    void SetUploadItems();

    kavora::TransferRun& f_;
    UploadPorts& ports_;
};

}  // namespace sales
