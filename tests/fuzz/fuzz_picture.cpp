// The picture readers on arbitrary bytes. Oracles: no crash (ASan/UBSan),
// and a picture that is accepted has sides within the limits and one dot
// per pixel.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "picture.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (auto* read : {&imgorax::readPicture, &imgorax::readBmp, &imgorax::readPcx}) {
        auto p = read(bytes, nullptr);
        if (!p)
            continue;
        if (p->width < 1 || p->height < 1 || p->width > imgorax::kMaxSide || p->height > imgorax::kMaxSide ||
            p->dark.size() != static_cast<std::size_t>(p->width) * p->height) {
            std::fprintf(stderr, "oracle failed: picture %d x %d\n", p->width, p->height);
            std::abort();
        }
    }
    return 0;
}
