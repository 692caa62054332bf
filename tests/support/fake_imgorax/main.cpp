// fake_imgorax: PictConvert that appends one line per call to
// $FAKE_IMGORAX_LOG ("picture|output|mode|reserved|machineInfo|r1|r2", the
// arguments as received), copies $FAKE_IMGORAX_CNV to the output path,
// writes $FAKE_IMGORAX_R1 into r1 and returns $FAKE_IMGORAX_DUTY (10 unset).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plat/fs.h"
#include "plat/path.h"

// The steps don't depend on each other: each is driven by its own environment variable, read anew
// at every call. The line is logged before r1 is overwritten, so it shows the value the caller
// passed in.
extern "C" __attribute__((visibility("default"))) float PictConvert(const char* picture, const char* output,
                                                                    std::int32_t mode, float reserved,
                                                                    const char* machineInfo, std::int32_t* r1,
                                                                    std::int32_t* r2)
{
    if (const char* log = std::getenv("FAKE_IMGORAX_LOG")) {
        char num[64];
        std::snprintf(num, sizeof num, "%g", static_cast<double>(reserved));
        // A null pointer becomes "(null)", as building a std::string from it or reading through r1
        // or r2 would be undefined.
        std::string line = std::string(picture ? picture : "(null)") + "|" + (output ? output : "(null)") + "|" +
                           std::to_string(mode) + "|" + num + "|" + (machineInfo ? machineInfo : "(null)") + "|" +
                           (r1 ? std::to_string(*r1) : "(null)") + "|" + (r2 ? std::to_string(*r2) : "(null)") + "\n";
        if (FILE* f = std::fopen(log, "ab")) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
    }
    // The result of the copy is dropped, so a failed copy shows only in the output file, not in
    // the returned value.
    if (const char* cnv = std::getenv("FAKE_IMGORAX_CNV"); cnv && output)
        (void)plat::copyFile(plat::toWindows(cnv), output, true);
    if (const char* v = std::getenv("FAKE_IMGORAX_R1"); v && r1)
        *r1 = std::atoi(v);
    const char* duty = std::getenv("FAKE_IMGORAX_DUTY");
    // Only an unset variable gives 10; text that is not a number gives 0 from strtof.
    return duty ? std::strtof(duty, nullptr) : 10.0f;
}
