// The opening window's logic: its load (the first status exchange, the send
// and save questions after the editor), its four choices, OK and Cancel, and
// the logo send after the logo maker. The window itself is a thin view that
// forwards its events here; what the logic opens goes through Ports.
#pragma once

#include <cstdint>
#include <string>

#include "kavora/startup.h"

namespace transfer {

class OpenFormPorts {
public:
    virtual ~OpenFormPorts();
    // The transfer driver's window: its load runs the step for ProcMode.
    virtual void loadDriver() = 0;
    virtual void unloadDriver() = 0;
    virtual void showHomeCard() = 0;
    virtual bool homeCardLoaded() = 0;
    virtual void unloadHomeCard() = 0;
    virtual bool homeCardListEnabled() = 0;
    virtual void unloadSelf() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setBusyPointer(bool busy) = 0;
    virtual void suspendExitOnUnload() = 0;
    virtual void showSettingsDialog() = 0;
    virtual bool scrambleDataFile() = 0;
    virtual void deleteTempFiles() = 0;
    // Starts ProgramDir & "glyphex.exe ChildSendUncndMT" in a normal window;
    // false when no process came up. waitLogoTool returns once it ended.
    virtual bool startLogoTool() = 0;
    virtual void waitLogoTool() = 0;
    virtual void decipherMRS() = 0;
    // ProgramDir & "Image.dat" from the logo maker's work file.
    virtual bool makeLogoData(std::int32_t logoIsHeader) = 0;
};

class OpenFormLogic {
public:
    enum class Operation { None, Receive, Send };

    // The run state and the design's DataOrigin, both the caller's.
    OpenFormLogic(kavora::TransferRun& run, std::int32_t& DataOrigin, OpenFormPorts& ports);

    // Window creation (once per run of the program).
    void created();
    // The load steps after the captions (first exchange; send and save
    // questions after the editor).
    void load();

    void newEcrDataClick();
    void updateEcrDataClick();
    void settingComClick();
    void logoMakeClick();  // RunLogoTool
    void comOKClick();
    void comCancelClick();

    Operation selectedOperation() const { return selected_; }
    // True while a driver run or the logo maker is going on: the choices and
    // buttons ignore clicks meanwhile (events are processed while waiting).
    bool busy() const { return busy_ > 0; }

    void FinishLogoTransfer();

private:
    void runSelected();
    void askSendAndSave();

    kavora::TransferRun& f_;
    std::int32_t& DataOrigin_;
    OpenFormPorts& ports_;
    Operation selected_ = Operation::None;
    int busy_ = 0;
};

}  // namespace transfer
