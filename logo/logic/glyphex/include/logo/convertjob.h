// The conversion step of the conversion window, without its window: the
// library call, the failure rule and the work file.
#pragma once

#include <cstdint>

namespace logo {

struct ConversionResult {
    bool failed = false;
    float duty = 0;
    std::int32_t r1 = 0;
};

// Deletes P\Image.cnv, makes P current, calls the library (mode 1 for
// logo image 1, else 3) and, unless it failed, writes Image.wrk. A missing
// library, a return above 100 or no output file is a failed conversion.
ConversionResult RunConversion();

}  // namespace logo
