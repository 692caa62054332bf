// Program-wide state of the communication program: one object, owned by the
// program, handed to every window's logic.
#pragma once

#include <cstdint>
#include <string>

namespace comm {

struct CommState {
    std::string programFolder;         // P, Windows form, no trailing "\"
    std::string g_IniPath;             // P & "\MELTRIN.INI"
    std::string g_CommandLine;         // the tail, then the file to run / the editor's file name
    std::int16_t g_ErrorFileMode = 0;  // -1 boxes; otherwise numbers go to error.txt
    std::string g_CmdFilePath;         // what the status window runs
    std::int16_t g_ModemMode = 0;      // 1: the dialler's modem connection carries the run
    std::string g_ExeTitle;
    std::string g_LoadedText;        // editor <-> wizard hand-over (code page 1252 bytes)
    bool g_LoadedTextSaved = false;  // the wizard saved g_LoadedText to the editor's file
    // The wizard, or the question that opens it, is up: g_LoadedText is the
    // wizard's until it ends, whatever window gets activated meanwhile.
    bool g_WizardUp = false;
    std::string g_AllFilter = "All|*.*";
    std::string g_CommandFilter = "cmd|*.cmd";

    void setProgramFolder(std::string p)
    {
        while (p.size() > 3 && (p.back() == '\\' || p.back() == '/'))
            p.pop_back();
        programFolder = p;
        g_IniPath = inFolder("MELTRIN.INI");
    }
    std::string inFolder(const std::string& name) const
    {
        if (!programFolder.empty() && programFolder.back() == '\\')
            return programFolder + name;
        return programFolder + "\\" + name;
    }
};

}  // namespace comm
