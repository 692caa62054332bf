/*
 * Adds one entry to a transfer log whose first line is a five-digit counter. The counter is
 * checked and raised under one opening of the file; a second opening then appends the entry, so
 * each accepted command costs two separate openings. A missing or empty log starts at 00001, which
 * already counts the entry about to be written. When the log work succeeds, the caller's own
 * result comes back unchanged.
 */
#include "exchange/translog.h"

#include <cstdio>
#include <string>

#include "plat/exclusive_file.h"
#include "plat/path.h"
#include "results/results.h"

namespace engine {

int WriteLogEntry(std::string_view logPath, int result, std::string_view terminalId, std::string_view commandField,
                  const std::tm* when)
{
    auto native = plat::toNative(logPath, plat::PathMode::ForCreate);
    if (!native)
        return kLogFile;
    // The log is opened without sharing: another writer of the same log is
    // refused while this one holds it.
    using plat::ExclusiveFile;
    {
        auto f = ExclusiveFile::open(*native, ExclusiveFile::Mode::ReadWrite);
        if (!f && f.error() == plat::kFileNotFound) {
            f = ExclusiveFile::open(*native, ExclusiveFile::Mode::CreateNew);
            if (!f || !f->writeAt(0, "00001\n"))
                return kLogFile;
        } else if (!f) {
            return kLogFile;
        } else {
            auto head = f->readAt(0, 6);
            if (!head)
                return kLogFile;
            if (head->empty()) {
                // An empty file is a new log.
                if (!f->writeAt(0, "00001\n"))
                    return kLogFile;
            } else {
                // Anything but five digits and LF is not our log: leave it alone.
                if (head->size() != 6 || (*head)[5] != '\n')
                    return kLogFile;
                int count = 0;
                for (int i = 0; i < 5; ++i) {
                    char c = (*head)[i];
                    if (c < '0' || c > '9')
                        return kLogFile;
                    count = count * 10 + (c - '0');
                }
                // The limit is tested before the counter is raised: 00999 becomes 01000 and the
                // entry is written, while a log already at 01000 is refused with its content
                // untouched.
                if (count >= kMaxLogEntries)
                    return kLogFull;
                char next[16];
                // Five digits and LF always fill the same six bytes, so the counter is overwritten
                // in place and the entries behind it do not move.
                std::snprintf(next, sizeof next, "%05d\n", (count + 1) % 100000);
                if (!f->writeAt(0, std::string_view(next, 6)))
                    return kLogFile;
            }
        }
    }
    auto f = ExclusiveFile::open(*native, ExclusiveFile::Mode::Append);
    if (!f)
        return result;
    std::tm local{};
    if (when) {
        local = *when;
    } else {
        std::time_t now = std::time(nullptr);
        localtime_r(&now, &local);
    }
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d,%02d:%02d,%02d,", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, result);
    std::string entry = stamp;
    entry.append(terminalId);
    entry += ',';
    entry.append(commandField);
    entry += '\n';
    if (!f->append(entry))
        return kLogFile;
    return result;
}

}  // namespace engine
