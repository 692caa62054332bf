// From a picture to the logo data file, the preview and the print duty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logo/machineinfo.h"
#include "picture.h"

namespace imgorax {

constexpr float kFailed = 200.0f;

struct LogoBits {
    std::string bytes;      // DataSize bytes: rows top first, MSB = leftmost dot, 1 = printed
    std::int64_t dots = 0;  // printed dots
    bool cropped = false;   // the picture was larger than the logo
};

// Places the picture top-left on a TotalWidth x TotalHeight logo; bits past
// TotalWidth stay 0.
LogoBits placePicture(const Picture& pic, const logo::MachineInfo& info);
// The whole logo data file: blocks of 60 indexed records and a trailer.
std::string buildDataFile(const LogoBits& bits, const logo::MachineInfo& info, std::int32_t mode);
// A 1-bit BMP (index 0 white, 1 black) of width x height, scaled from the logo.
std::string previewBmp(const LogoBits& bits, const logo::MachineInfo& info, std::int32_t width, std::int32_t height);

// The library call. Returns the print duty in percent, 200 on any failure
// (then no output file is left).
float convert(const char* picture, const char* output, std::int32_t mode, const char* machineInfo, std::int32_t* r1,
              std::int32_t* r2);

}  // namespace imgorax
