// The work files of the logo maker in its program folder.
#pragma once

#include <string>
#include <string_view>

#include "logo/machineinfo.h"

namespace logo {

// VESTRO.$01, $02, ... up to the first missing one, then MELTRIN.$$$ and
// VESTRO.$$$.
void DeleteSendWorkFiles(std::string_view programDir);
// Full path of the newest *.bmp of the folder (ends in "\"): of equal times
// the one listed last; "" when there is none.
std::string FindNewestBmp(std::string_view folder);
// Whether the name ends in bmp/BMP/pcx/PCX (the send job does not act on it).
bool IsPictureFile(std::string_view path);
// Image.wrk in the program folder: the picture bytes of the data file. An
// unusable DataSize or an unreadable data file gives an empty work file.
void MakeImageWork(std::string_view programDir, std::string_view dataFile, const MachineInfo& info);
// The Windows folder's drive becomes current, then the program folder.
void ChangeToDir(std::string_view programDir);
void changeToWindowsDrive();

}  // namespace logo
