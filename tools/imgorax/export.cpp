// The one export of libimgorax.so.
#include <cstdint>

#include "convert.h"

extern "C" __attribute__((visibility("default"))) float PictConvert(const char* picture, const char* output,
                                                                    std::int32_t mode, float /*reserved*/,
                                                                    const char* machineInfo, std::int32_t* r1,
                                                                    std::int32_t* r2)
{
    try {
        return imgorax::convert(picture, output, mode, machineInfo, r1, r2);
    } catch (...) {
        // Nothing may escape into the caller (bad_alloc on a huge picture).
        return imgorax::kFailed;
    }
}
