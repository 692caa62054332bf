// Codes 10, 20 and 21: data files with their descriptor, every generation
// within the one line.
#include "conv/conversion.h"
#include "conv/hexdigits.h"
#include "plat/fs.h"
#include "results/results.h"
#include "exchange/received_file.h"
#include "exchange/commandrun.h"

namespace engine {

namespace {

// Sums the field lengths, which start at byte 9 of the descriptor, into the size of one record in
// bytes; as hex text a record takes twice as many characters.
int recordSize(const std::array<std::uint8_t, 89>& fds, int fdsLength)
{
    int r = 0;
    for (int k = 9; k < fdsLength; ++k)
        r += fds[k];
    return r;
}

}  // namespace

// Builds the header payload from the hex descriptor and leaves the same bytes in FdsRecord, which
// the send methods then read. ConvertForSend must have written the "$" file before.
int Transfer::LoadHeaderFrame(int generation, std::string& payload)
{
    auto text = plat::readFile("$" + names.base + ".FDS");
    int len = fdsLength();
    if (!text || static_cast<int>(text->size()) < 2 * len)
        return kDescriptorFile;
    payload = "/HDR1/" + text->substr(0, 2 * static_cast<std::size_t>(len));
    FdsRecord.fill(0);
    HexToBytes(payload.data() + 6, FdsRecord.data(), len);
    // Byte 7 holds the generation count, and its two digits sit at 6 + 2 x 7 = 20 in the payload.
    // Text and record are changed together; a single-generation descriptor goes out as it is.
    if (generation >= 1 && FdsRecord[7] >= 2) {
        FormatHex(static_cast<std::uint32_t>(generation), payload.data() + 6 + 14, 2);
        FdsRecord[7] = static_cast<std::uint8_t>(generation);
    }
    // A record file must leave room for at least one record in a frame.
    if (FdsRecord[0] != 0) {
        int r = recordSize(FdsRecord, len);
        // 496 bytes are 992 hex digits, the room SendDataRecords has in a frame. A larger record
        // would leave it 0 records per frame and a loop without end.
        if (r == 0 || r > 496)
            return kDescriptorFile;
    }
    return 0;
}

int Transfer::SendDataRecords(std::string_view data)
{
    const std::size_t digits = 2 * static_cast<std::size_t>(recordSize(FdsRecord, fdsLength()));
    if (digits == 0)
        return kDescriptorFile;
    const std::size_t p = 992 / digits;
    // Numbering starts at 1 only when byte 9 is zero; otherwise the four digits stay 0000
    // throughout.
    std::uint32_t counter = FdsRecord[9] == 0 ? 1 : 0;
    std::size_t pos = 0;
    std::string payload;
    for (;;) {
        std::size_t n = std::min(p, (data.size() - pos) / digits);
        payload.assign(8, '0');
        if (counter)
            FormatHex(counter, payload.data(), 4);
        FormatHex(static_cast<std::uint32_t>(n), payload.data() + 4, 2);
        // The last frame is the one that is not full, so data that fills its frames exactly is
        // closed by an empty one. Records of 100 bytes take 200 digits, 4 to a frame: 8 records go
        // as 4, 4 and 0. Leftover digits short of a record are not sent.
        bool last = n < p;
        payload[6] = '0';
        payload[7] = last ? '1' : '0';
        payload.append(data.substr(pos, n * digits));
        pos += n * digits;
        if (counter)
            counter += static_cast<std::uint32_t>(n);
        if (int r = link_.SendFrameResult(payload))
            return r;
        if (last)
            return 0;
    }
}

int Transfer::SendDataBlocks(std::string_view data)
{
    std::uint32_t offset = 0;
    std::size_t pos = 0;
    std::string payload;
    for (;;) {
        // A full block is 990 digits or 495 bytes, and offset and length are given in bytes. 1980
        // digits go as 495, 495 and an empty last block, at offsets 0, 495 and 990.
        std::size_t chars = std::min<std::size_t>(990, data.size() - pos);
        bool last = chars < 990;
        payload.assign(10, '0');
        FormatHex(offset, payload.data(), 4);
        FormatHex(static_cast<std::uint32_t>(chars / 2), payload.data() + 4, 4);
        payload[9] = last ? '1' : '0';
        payload.append(data.substr(pos, chars));
        pos += chars;
        offset += static_cast<std::uint32_t>(chars / 2);
        if (int r = link_.SendFrameResult(payload))
            return r;
        if (last)
            return 0;
    }
}

int Transfer::SendDataFile()
{
    std::string payload;
    if (int r = LoadHeaderFrame(0, payload))
        return r;
    // Taken before the loop because LoadHeaderFrame writes the current generation over byte 7,
    // from which the count comes.
    const int last = lastGeneration();
    for (int g = 1; g <= last; ++g) {
        if (int r = LoadHeaderFrame(last >= 2 ? g : 0, payload))
            return r;
        if (int r = link_.SendFrameResult(payload))
            return r;
        MakeWorkFileNames(names, names.base, last >= 2 ? g : 1);
        auto data = plat::readFile(names.RegisterFormFile);
        if (!data)
            return kRegisterFormFile;
        int r = FdsRecord[0] == 0 ? SendDataBlocks(*data) : SendDataRecords(*data);
        if (r)
            return r;
    }
    return link_.SendEotResult();
}

int Transfer::ReceiveDataFiles()
{
    if (int r = link_.OpenReceiveResult())
        return r;
    const int len = fdsLength();
    std::string payload;
    for (;;) {
        bool end = false;
        if (int r = link_.ReceiveFrameResult(end, payload))
            return r;
        // The end mark is accepted only here, between files; inside a file's data it gives
        // kUnexpectedEot.
        if (end)
            return 0;
        // CheckHeaderFrame
        if (static_cast<int>(payload.size()) != 6 + 2 * len)
            return kHeaderLength;
        if (payload.compare(0, 6, "/HDR1/") != 0)
            return kHeaderTag;
        FdsRecord.fill(0);
        HexToBytes(payload.data() + 6, FdsRecord.data(), len);
        // StoreFdsRecord
        std::string regFds = "$" + names.base + ".FDS";
        if (!plat::writeFileAtomic(regFds, std::string_view(payload).substr(6)))
            return kDescriptorFile;
        // The text form made here is what ConvertReceived later loads the record from.
        conv_.DataId = 256;
        conv_.TextFormFile = names.base + ".FDS";
        conv_.RegisterFormFile = regFds;
        if (int r = conv_.ConvertToTextForm())
            return r;
        // Each generation under its own byte 7.
        MakeWorkFileNames(names, names.base, FdsRecord[7]);
        ReceivedFile file;
        if (!file.create(names.RegisterFormFile))
            return kRegisterFormFile;
        const bool blocks = FdsRecord[0] == 0;
        const std::size_t flagAt = blocks ? 8 : 6;
        for (;;) {
            if (int r = link_.ReceiveFrameResult(end, payload))
                return r;
            if (end)
                return kUnexpectedEot;
            bool last = false;
            // The two-digit last flag follows 8 characters in a block frame or 6 in a record
            // frame, and the data starts after it. A frame too short to hold the flag is passed
            // over.
            if (payload.size() >= flagAt + 2) {
                std::uint32_t flag = 0;
                ParseHex(payload.data() + flagAt, &flag, 2);
                last = flag != 0;
                if (!file.write(std::string_view(payload).substr(flagAt + 2)))
                    return kRegisterFormFile;
            }
            if (last)
                break;
        }
        if (!file.commit())
            return kRegisterFormFile;
    }
}

}  // namespace engine
