// Work-file housekeeping the transfer and sales windows share: the guard on
// the work folders, emptying them, the ALLRAM work file and the current
// folder, and where Meltsys.ini lies.
#pragma once

#include <string>

namespace kavora {

// Meltsys.ini in IniDir.
std::string meltsysPath();

// The work folders can be emptied: WorkDir and CommWorkDir set, and neither
// the program, definition, converter or communication program folder nor a
// drive root.
bool WorkFoldersSafe();
// Shows [Warning Message] mes204 (the data folder refused).
void ShowWorkFolderRefused();
// CommWorkDir *.dat, *.001 .. *.255, *.fds, *.rec (files only). Nothing when
// the work folders are refused.
void DeleteWorkFiles();
// WorkDir *.* (files only). False, deleting nothing, when the work folders
// are refused.
bool ClearWorkDir();
void KillTempDatFile();
void ChDirProgramDir();

}  // namespace kavora
