/*
 * Extracts the picture from a logo data file by stepping through its records, dropping the heads
 * and block trailers and cutting the result to the wanted size.
 */
#include "logo/datafile.h"

namespace logo {

std::string PictureBytes(std::string_view file, bool infoRecordPresent, std::int64_t dataSize)
{
    std::string out;
    if (dataSize < 1)
        return out;
    std::size_t pos = 0;
    int counter = 0;
    if (infoRecordPresent) {
        // The information record still uses one of the block's 60 places, so the counter starts at
        // 1.
        pos = kRecordSize;
        counter = 1;
    }
    std::int64_t total = 0;
    for (;;) {
        if (counter < static_cast<int>(kRecordsPerBlock)) {
            if (pos + kRecordSize > file.size())
                break;
            // total counts whole records, and the last one is cut: for dataSize 100 the second
            // record brings total to 128 and gives 100 - 64 = 36 bytes.
            total += static_cast<std::int64_t>(kRecordData);
            std::size_t take = kRecordData;
            if (total > dataSize)
                take = static_cast<std::size_t>(dataSize - (total - static_cast<std::int64_t>(kRecordData)));
            out.append(file.substr(pos + kRecordHead, take));
            pos += kRecordSize;
            if (total >= dataSize)
                break;
            ++counter;
        } else {
            if (pos + kBlockTrailer > file.size())
                break;
            pos += kBlockTrailer;
            counter = 0;
        }
    }
    return out;
}

}  // namespace logo
