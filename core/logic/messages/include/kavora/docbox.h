// Opening a document or folder for the user, and saying so when nothing can.
#pragma once

#include <cstdint>
#include <string_view>

namespace kavora {

// Opens the document or folder with the desktop's program for it. When none
// opens it (no program, no file), a box names it, so the user can open it
// himself: [Warning Message] mes<message> and the path, title
// [Warning Title] mes<message>. OpenHelpDocument is this with 220.
void OpenDocumentOrName(std::string_view windowsPath, std::int32_t message);

}  // namespace kavora
