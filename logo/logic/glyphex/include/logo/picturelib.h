// The picture library libimgorax.so, bound at the first conversion and kept
// for the process. Only the program folder's copy is ever loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace logo {

struct ConvertOutcome {
    float duty = 0;
    std::int32_t r1 = 0;
};

// PictConvert(picture, output, mode, -1.0, machineInfo, &r1, &r2) with r1 =
// r2 = 0 before the call; nullopt when the library or its export is missing.
std::optional<ConvertOutcome> PictConvert(std::string_view programDir, std::string_view picture,
                                          std::string_view output, std::int32_t mode, std::string_view machineInfo);
// Forgets the bound library (tests that swap the file).
void unloadPictureLibrary();

}  // namespace logo
