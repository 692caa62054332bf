// The wait window's rules: which communication program to start, with which
// command line, and what its error.txt means.
#pragma once

#include <optional>
#include <string>

#include "plat/sidelock.h"

namespace transfer {

struct CommProgram {
    std::string folder;  // ends in "\"
    std::string name;
};
// Meltsys.ini [MELTRIN] dirname (ProgramDir when missing) and exename. Also
// deletes the folder's error.txt and hands the PLU text size over to its
// Meltrin.ini when that file exists (PrepareCommFolder).
CommProgram LoadCommProgramSettings();
// The folder and name alone.
CommProgram ReadCommProgramSettings();
// The stale error.txt deleted, the PLU text size handed over.
void PrepareCommFolder(const CommProgram& program);
// folder & name & " /p " & CommWorkDir & "COMMAND" & n & ".CMD"
std::string CommCommandLine(const CommProgram& program, int n);

struct CommResult {
    bool ok = false;
    bool failed = true;
    int message = 0;       // [Communication Wait Dialog] mes<n>; 0: no box
    bool withSub = false;  // CR LF and sub_mes<n> follow
    std::string detail;    // cp1252; when set, CR LF and this text follow
};
// The text the communication program in folder gives its message number
// (msgdat\message.dat); empty when it has none.
std::string CommCatalogueText(const std::string& folder, int number);
// error.txt of the folder: 151 success, 113 cancelled (no box), known
// failures with their message, anything else message 2 followed by the
// communication program's text of the number, none message 9 (no result).
// For 71 (the port would not open) the text also says which device COM<port>
// stands for, why it does not open now and where the port is set.
CommResult ReadCommResult(const std::string& folder, int port = 0);
// The COM port a command file's header line names; 0 when it has none.
int CommandFilePort(const std::string& path);
// The failure box of a result (none when message is 0): critical icon, title
// [Window Title] Title as read.
void ShowCommResult(const CommResult& result);
// The box when the program cannot be started: message 1, folder and name.
void ShowCommStartFailure(const CommProgram& program);

}  // namespace transfer

namespace transfer {

// The wait window's timer: one command file after the other while they
// succeed. The process is reached through two calls, so tests run it on
// doubles and the window on a real process.
class CommWaitLogic {
public:
    struct Process {
        virtual ~Process();
        virtual bool start(const std::string& commandLine) = 0;  // false: no process
        virtual bool running() = 0;
    };
    CommWaitLogic(bool& commOK, bool& commFailed, std::int32_t cmdFileCount, Process& process)
        : commOK_(commOK), commFailed_(commFailed), count_(cmdFileCount), process_(process)
    {
    }
    // The load: program settings, stale result gone, PLU text size handed
    // over. error.txt is shared by every starter of the communication
    // program (kavora, the logo sender): its lock, taken here and held until
    // the last result is read, keeps another starter from deleting or
    // reading our result and from starting a second copy, whose refusal
    // (115) would land in the same file. A starter that finds it taken
    // starts nothing and shows what 115 says.
    void load();
    // One timer tick; false when the window is to unload itself.
    bool tick();
    int started() const { return started_; }

private:
    bool& commOK_;
    bool& commFailed_;
    std::int32_t count_;
    Process& process_;
    CommProgram program_;
    plat::SideLock resultLock_;
    int started_ = 0;
};

}  // namespace transfer
