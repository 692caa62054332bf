// Start-up and exit state of kavora that needs no window: the run flags, the
// environment check, and the requests to the file cipher library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavora {

// ProcMode, the step a transfer driver or wait box is loaded for.
constexpr std::int32_t kProcSettings = 0;        // settings only: no transfer step
constexpr std::int32_t kProcPrintOrCleanUp = 2;  // a printout runs, or an editor left: the clean-up after a transfer
constexpr std::int32_t kProcDeleteTempDat = 30;  // RunDeleteTempDat: only the temporary data file is deleted
constexpr std::int32_t kProcReceive = 50;        // the receive family: first status, new and update ECR data
constexpr std::int32_t kProcSend = 51;           // the send of the edited data or of a logo

// CardOpenState, how the last opening of a card ended.
constexpr std::int32_t kCardOpenNormal = 0;   // no failed or skipped opening to act on
constexpr std::int32_t kCardOpenFailed = -1;  // a definition or data load failed
constexpr std::int32_t kCardOpenSkipped = 3;  // skipped in a print run: its data file is missing

// The run state of the transfer steps, shared by the card, transfer and sales
// windows: the transfer logic takes it by reference, tests build a value.
struct TransferRun {
    bool NewDataMode = false;
    bool CommRunning = false, CommOK = false, CommFailed = false, EditorStarted = false, CommDone = false;
    std::int32_t ProcMode = kProcSettings;  // step of the transfer drivers
    bool TransferOK = false;
    bool InitialStatusDone = false;  // reset by Main
    bool DlgResult = false;
    bool FilesFromPC = false;
    bool LogoTransfer = false;
    bool CmdAutoOK = true;
    std::int32_t OpenFormChoice = 0;
    bool SkipSendQuestion = false;  // the opening window's next load asks nothing about sending
    std::string TransferKind;
    std::int32_t ConvertingFlag = 0;
    std::int32_t CmdFileCount = 0;
    std::int32_t LogoIsHeader = 0;  // 6 or 7 once a logo kind is chosen
};

// Window bookkeeping and run flags of the main module.
struct AppState {
    // True: the next unload of a main window ends the program; false: a
    // window swap is in progress and the next unload only re-arms it.
    bool ExitOnUnload = true;
    std::int32_t TemplateToggle = 0;  // 0: the next card goes to Template1
    std::int32_t Template1Loaded = 0;
    std::int32_t Template2Loaded = 0;
    std::int32_t TaxFormLoaded = 0;
    std::int32_t StartFormLoaded = 0;
    // Run state reset by Main before the first window.
    bool CodeEntryActive = false;
    bool StackAddPending = false;
    bool StackEditFlag2 = false;
    bool StackEditFlag3 = false;
    std::int32_t CardOpenState = kCardOpenNormal;
    std::int32_t FirstActivation = 1;
    std::int32_t CardReady = 0;
    // The record positions live in the open card, which every record operation is given.

    // Run state shared by the card, transfer and sales windows.
    TransferRun transfer;
    bool SalesViewAbort = false;
    // Divisors of the sales grids; 1 until the sales window reads its
    // settings, so a grid shown before that never divides by zero.
    std::int32_t AmountDivisor = 1;
    std::int32_t QtyDivisor = 1;
    std::int32_t GridTopRow = 1;
    std::int32_t PrintRunActive = 0;      // 1 while a print run goes through the cards
    std::int32_t PrintRunCardActive = 0;  // 1 while the run's current card prints
    std::int32_t FirstListComboIndex = -1;
    std::string PadText;   // what the character pad opens with
    std::string HelpFile;  // ProgramDir & "kavora.hlp"
    bool Ended = false;    // the exit steps have run
};

AppState& appState();

// Clears the exit flag for one window swap (the next unload only re-arms it).
void SuspendExitOnUnload();

// --- start-up steps (no window) ---
// Fixes the folders, asks the library to decipher the definition files, reads
// the model, rewrites and reads back the folder keys, the currency digits,
// and deletes the work files. `programFolder` is the Windows form of the
// folder the program runs from.
void EnvironCheck(std::string_view programFolder);
// Makes the program folder current: its drive, then the folder.
void ChangeToProgramFolder();

// --- the file cipher library ---
// Calls file2enc_dec of ProgramDir & "libscramble.so", bound on the first
// call. A missing library or export gives 0 (logged once).
std::int32_t CallFile2EncDec();
// Forgets the bound library (tests load a fresh one per installation).
void ResetCipherLibrary();
// Writes [option] switch of scramble.ini in the program folder, then calls
// the library; the result is returned to callers that want it.
std::int32_t RequestCipher(std::string_view switchValue);
// Enciphers the work data (switch "/e", data_id "CUR"): true only when the
// library answered -1 and [result] file2enc_dec is present.
bool ScrambleDataFile();

// The exit question: mes7 / mes3 without a command line, mes107 / mes103
// with one; Yes/No, no icon. True for Yes.
bool ConfirmExit();

}  // namespace kavora
