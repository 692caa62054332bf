// Codes 40, 50, 90, 92, 99 and F0.

#include "plat/fs.h"
#include "plat/process.h"
#include "results/results.h"
#include "exchange/received_file.h"
#include "exchange/commandrun.h"

namespace engine {

namespace {

// Frames up to the register's EOT into `path`; `store` writes one payload and
// gives 0, or the result to stop with (what came so far stays written).
template <class Store> int receiveIntoFile(Link& link, const std::string& path, Store store)
{
    if (int r = link.OpenReceiveResult())
        return r;
    ReceivedFile out;
    if (!out.create(path))
        return kRegisterFormFile;
    std::string payload;
    for (;;) {
        bool end = false;
        if (int r = link.ReceiveFrameResult(end, payload))
            return r;
        if (end)
            break;
        if (int r = store(out, payload))
            return r;
    }
    return out.commit() ? 0 : kRegisterFormFile;
}

}  // namespace

int Transfer::SendTextLines()
{
    auto text = plat::readFile(names.TextFormFile);
    if (!text)
        return kWorkFileCopy;
    std::vector<std::string> payloads;
    std::size_t pos = 0;
    for (;;) {
        auto lf = text->find('\n', pos);
        if (lf == std::string::npos)
            break;  // a last line without LF is not sent
        std::string line = text->substr(pos, lf - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        payloads.push_back(std::move(line));
        pos = lf + 1;
    }
    // A line that cannot fit into a frame stops the command before anything goes out.
    for (const auto& p : payloads) {
        if (p.size() > kMaxPayload) {
            link_.SendEot();
            return kWorkFileCopy;
        }
    }
    for (const auto& p : payloads)
        if (int r = link_.SendFrameResult(p))
            return r;
    return link_.SendEotResult();
}

int Transfer::ReceiveTextLines()
{
    auto store = [](ReceivedFile& out, const std::string& payload) -> int {
        return out.write(payload) && out.write("\r\n") ? 0 : kRegisterFormFile;
    };
    return receiveIntoFile(link_, names.TextFormFile, store);
}

int Transfer::ReceiveBinaryFile()
{
    auto store = [](ReceivedFile& out, const std::string& payload) -> int {
        if (payload.size() > 6 && !out.write(std::string_view(payload).substr(6)))
            return kRegisterFormFile;
        return 0;
    };
    return receiveIntoFile(link_, names.RegisterFormFile, store);
}

int Transfer::SendFixedBlocks()
{
    auto data = plat::readFile(names.RegisterFormFile);
    if (!data)
        return kRegisterFormFile;
    for (std::size_t pos = 0; pos + 60 <= data->size(); pos += 60)
        if (int r = link_.SendFrameResult(std::string_view(*data).substr(pos, 60)))
            return r;
    return link_.SendEotResult();
}

int Transfer::ReceiveStatus()
{
    auto store = [](ReceivedFile& out, const std::string& payload) -> int {
        if (!out.write(payload))
            return kRegisterFormFile;
        if (payload.size() < 8 + kModelText.size() || payload.compare(8, kModelText.size(), kModelText) != 0) {
            out.commit();
            return kHeaderTag;
        }
        return 0;
    };
    return receiveIntoFile(link_, names.RegisterFormFile, store);
}

bool Transfer::consoleEscape() { return plat::consoleKeyPressed(consoleFd, 0x1B); }

bool Transfer::escapeWhileWaiting()
{
    // One tick of timer 3 between two set-ups, so that a register that is
    // not there costs nothing; ESC or a cancel ends the wait at once (the
    // cancel is seen at the top of the loop). The bound keeps the wait short
    // should the timer not be counted.
    line_.cells().StartTimer(2, 1);
    for (int ms = 0; ms < 1000 && line_.cells().TimerRunning(2); ms += 10) {
        if (consoleEscape())
            return true;
        if (line_.breakValue())
            return false;
        line_.PauseMilliseconds(10);
    }
    return false;
}

int Transfer::ReceiveJournal()
{
    ReceivedFile out;
    if (!out.create(names.RegisterFormFile))
        return kRegisterFormFile;
    bool blockOpen = false;
    std::string payload;
    for (;;) {
        if (consoleEscape())
            return out.commit() ? 0 : kRegisterFormFile;
        // A cancel ends the journal with what was received so far, also one
        // that made the last set-up fail.
        if (line_.breakValue())
            return out.commit() ? 0 : kRegisterFormFile;
        int r = ConnectResult(line_.ConnectLine(header.mode, header.speedIndex, header.port, 0));
        if (r >= kPortSettings && r <= kShareModemOwnProcess) {
            // A port that is not there, not ours or cannot take the settings
            // stays so: the journal ends with it as every other command does.
            out.commit();
            return r;
        }
        if (r) {
            if (escapeWhileWaiting())
                return out.commit() ? 0 : kRegisterFormFile;
            continue;
        }
        for (;;) {
            bool end = false;
            if ((r = link_.JournalFrameResult(end, payload))) {
                out.commit();
                return r;
            }
            if (end)
                return out.commit() ? 0 : kRegisterFormFile;
            char kind = payload.size() >= 2 ? payload[1] : '\0';
            bool allowed = true;
            if (kind == '0')
                allowed = blockOpen;
            else if (kind == 'E')
                allowed = blockOpen;
            else if (kind == 'S')
                allowed = !blockOpen;
            if (!allowed) {
                out.commit();
                return kUnexpectedEot;
            }
            if (kind == 'E')
                blockOpen = false;
            else if (kind == 'S')
                blockOpen = true;
            std::string record = payload.size() > 2 ? payload.substr(2, 42) : std::string();
            record.resize(42, '0');  // a short record keeps the ones after it in place
            if (!out.write(record))
                return kRegisterFormFile;
            if (kind == 'E') {
                line_.DisconnectLine();
                break;
            }
        }
    }
}

}  // namespace engine
