/*
 * Steers the opening window: its buttons choose an operation, and runSelected loads the driver for
 * it and acts on the flags the driver leaves in f_. DataOrigin_, shared with the caller, tells
 * load whether to make the first receive or to ask about sending and saving the open data. A busy
 * count shuts out further clicks while an operation is under way, except Cancel during a send's
 * line run. created resets the choice and the flags, so it belongs before load.
 */
#include "transfer/openform.h"

#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "plat/fs.h"
#include "plat/wildcard.h"
#include "msgbox/msgbox.h"

namespace transfer {

using namespace kavora;

OpenFormPorts::~OpenFormPorts() = default;

namespace {

// A count, not a flag, because scopes nest: a logo send enters in logoMakeClick and again in
// runSelected, giving 2, and leaving the inner one must not free the buttons.
struct BusyScope {
    explicit BusyScope(int& n) : n_(n) { ++n_; }
    ~BusyScope() { --n_; }
    int& n_;
};

int askYesNo(std::string_view section)
{
    return ui::msgBox(GetMesText(section, "msg"), ui::vbYesNo + ui::vbQuestion, GetMesText(section, "title"));
}

// Drops the leading "_" of each descriptor the MRS data set brings; a stale
// descriptor of the same name gives way.
void renameMrsDescriptors()
{
    const std::string temp = globals().ProgramDir + "temp\\";
    auto found = plat::findFiles(temp + "_*.fds");
    if (!found)
        return;
    for (const std::string& name : *found) {
        const std::string target = temp + name.substr(1);
        if (plat::exists(target))
            (void)plat::deleteFile(target);
        if (!plat::moveFile(temp + name, target))
            logLine("logo send: " + name + " could not be renamed");
    }
}

}  // namespace

OpenFormLogic::OpenFormLogic(TransferRun& run, std::int32_t& DataOrigin, OpenFormPorts& ports)
    : f_(run), DataOrigin_(DataOrigin), ports_(ports)
{
}

void OpenFormLogic::created()
{
    selected_ = Operation::None;
    f_.CmdAutoOK = true;
    f_.LogoTransfer = false;
}

void OpenFormLogic::load()
{
    if (DataOrigin_ == kDataOriginStart && !f_.InitialStatusDone) {
        f_.NewDataMode = false;
        selected_ = Operation::Receive;
        runSelected();
        // Set only after the run: the driver reads InitialStatusDone to take its first-start path,
        // which goes without the selection dialog.
        f_.InitialStatusDone = true;
    }
    if (DataOrigin_ == kDataOriginTransfer)
        askSendAndSave();
    ports_.setBusyPointer(false);
}

void OpenFormLogic::askSendAndSave()
{
    // 6 stands for send and 2 for no send. The value is stored below even when no question was
    // asked, so an old answer cannot linger.
    int answer = 2;
    // Both questions speak of the data open in the cards: with the home
    // card's list disabled (Cancel on this window left it empty) there is
    // none, and a send would only fail.
    const bool cardsOpen = ports_.homeCardListEnabled();
    if (f_.SkipSendQuestion)
        f_.SkipSendQuestion = false;
    else if (cardsOpen)
        answer = askYesNo("Send Choise Dialog") == ui::vbYes ? 6 : 2;
    f_.OpenFormChoice = answer;
    if (answer == 6) {
        selected_ = Operation::Send;
        runSelected();
    }
    if (cardsOpen) {
        // A failed save brings the question back; the loop ends on a good save or on No. It has to
        // come before the temporary files are deleted.
        while (askYesNo("Save tmpfile Dialog") == ui::vbYes)
            if (ports_.scrambleDataFile())
                break;
    }
    ports_.deleteTempFiles();
}

void OpenFormLogic::newEcrDataClick()
{
    if (busy())
        return;
    f_.NewDataMode = true;
    selected_ = Operation::Receive;
    runSelected();
}

void OpenFormLogic::updateEcrDataClick()
{
    if (busy())
        return;
    f_.NewDataMode = false;
    selected_ = Operation::Receive;
    runSelected();
}

void OpenFormLogic::settingComClick()
{
    if (busy())
        return;
    BusyScope scope(busy_);
    // Off only while this dialog is up, and on again for the transfer runs that follow.
    f_.CmdAutoOK = false;
    f_.ProcMode = kProcSettings;
    ports_.showSettingsDialog();
    f_.CmdAutoOK = true;
}

void OpenFormLogic::comOKClick()
{
    if (busy())
        return;
    runSelected();
}

void OpenFormLogic::runSelected()
{
    BusyScope scope(busy_);
    if (selected_ == Operation::Receive) {
        f_.ProcMode = kProcReceive;
        ports_.loadDriver();
        // The home card needs good data as well as CommDone, and it comes up before this window
        // goes. The driver is unloaded in either case.
        if (f_.CommDone) {
            if (f_.TransferOK) {
                DataOrigin_ = kDataOriginTransfer;
                ports_.showHomeCard();
            }
            ports_.unloadDriver();
            if (f_.EditorStarted) {
                ports_.suspendExitOnUnload();
                ports_.unloadSelf();
            }
        } else {
            ports_.unloadDriver();
        }
    } else if (selected_ == Operation::Send) {
        f_.ProcMode = kProcSend;
        ports_.loadDriver();
        ports_.unloadDriver();
        if (f_.EditorStarted)
            ports_.suspendExitOnUnload();
    }
}

void OpenFormLogic::comCancelClick()
{
    // Tested before busy(), since a send holds the busy count for its whole run and Cancel would
    // otherwise be ignored. CommFailed makes the driver count the send as failed, and the user is
    // then asked about a retry.
    if (f_.CommRunning) {
        f_.CommFailed = true;
        return;
    }
    if (busy())
        return;
    ports_.suspendExitOnUnload();
    ports_.unloadSelf();
    if (ports_.homeCardLoaded()) {
        ports_.suspendExitOnUnload();
        ports_.unloadHomeCard();
    }
    ports_.showHomeCard();
}

void OpenFormLogic::logoMakeClick()
{
    if (busy())
        return;
    BusyScope scope(busy_);
    ports_.setVisible(false);
    ports_.setBusyPointer(true);
    if (!ports_.startLogoTool()) {
        ui::msgBox("Shell regist NG!", ui::vbOKCancel + ui::vbCritical, "Can't start Exe");
        ports_.setBusyPointer(false);
    } else {
        ports_.setBusyPointer(false);
        ports_.waitLogoTool();
        FinishLogoTransfer();
        // Needed again here, because FinishLogoTransfer switches the busy pointer on and can
        // return early with it still set.
        ports_.setBusyPointer(false);
    }
    ports_.setVisible(true);
}

void OpenFormLogic::FinishLogoTransfer()
{
    ports_.setBusyPointer(true);
    const std::string result = readIni(globals().ProgramDir + "glyphex.ini", "RESULT", "meltrin", kIniBufLong);
    if (result != "true")
        return;
    const std::string& model = globals().MachineName;
    if (model == "TW-M880V" || model == "TW-M880U")
        f_.LogoIsHeader = askYesNo("Choise Logo1or2") == ui::vbYes ? 6 : 7;
    else
        f_.LogoIsHeader = 6;
    // The decipher run comes before the renaming, which turns a descriptor such as _mlgitbl.fds
    // into mlgitbl.fds, the form of name that MakeLogoImageData looks for.
    ports_.decipherMRS();
    renameMrsDescriptors();

    // From here on the send flags are ours: whatever happens, the next
    // ordinary send must not find them set.
    struct Reset {
        TransferRun& f;
        std::int32_t& DataOrigin;
        ~Reset()
        {
            f.LogoTransfer = false;
            DataOrigin = kDataOriginStart;
        }
    } reset{f_, DataOrigin_};
    if (ports_.makeLogoData(f_.LogoIsHeader)) {
        DataOrigin_ = kDataOriginTransfer;
        selected_ = Operation::Send;
        f_.LogoTransfer = true;
        runSelected();
    } else {
        ui::msgBox(GetMessageText(0, 203), ui::vbExclamation, GetMessageText(1, 203));
    }
    ports_.deleteTempFiles();
}

}  // namespace transfer
