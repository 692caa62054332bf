// Fakes for the dialling windows' services: a settings file in memory that
// keeps raw values and can refuse writes, a message recorder, a scripted
// modem link, a sleeper that advances a fake clock.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/dial_env.h"
#include "plat/ini.h"

namespace comm::testing {

// A profile over an in-memory INI document (the profile API's read rules:
// values trimmed, a present empty value reads as no character).
class MemProfile : public Profile {
public:
    explicit MemProfile(std::string text = {}) : doc(plat::ini::Document::parse(text)) {}
    std::string read(std::string_view section, std::string_view key, std::string_view def, std::uint32_t size,
                     bool* got) override
    {
        auto v = doc.get(section, key);
        std::string s(v ? *v : def);
        if (size && s.size() > size - 1)
            s.resize(size - 1);
        if (got)
            *got = !s.empty();
        const auto nul = s.find('\0');
        if (nul != std::string::npos)
            s.resize(nul);
        return s;
    }
    bool write(std::string_view section, std::string_view key, std::string_view value) override
    {
        writes.push_back(std::string(key) + "=" + std::string(value));
        if (failFromWrite >= 0 && static_cast<int>(writes.size()) > failFromWrite)
            return false;
        doc.set(section, key, value);
        return true;
    }
    // Every key counts as one attempted write; one refused leaves the document as it was.
    bool writeAll(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values) override
    {
        bool ok = true;
        for (const auto& [key, value] : values) {
            writes.push_back(key + "=" + value);
            if (failFromWrite >= 0 && static_cast<int>(writes.size()) > failFromWrite)
                ok = false;
        }
        if (ok)
            for (const auto& [key, value] : values)
                doc.set(section, key, value);
        return ok;
    }
    // The value as the line holds it (blanks kept); the key must be unique in the file.
    std::optional<std::string> raw(std::string_view section, std::string_view key) const
    {
        if (!doc.get(section, key))
            return std::nullopt;
        const std::string text = doc.serialize();
        const std::string k = std::string(key) + "=";
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind(k, 0) == 0)
                return line.substr(k.size());
            pos = end + 1;
        }
        return std::nullopt;
    }
    plat::ini::Document doc;
    std::vector<std::string> writes;  // every attempted write
    int failFromWrite = -1;           // writes after this many succeed fail
};

struct Box {
    int number;
    std::string title, extra;
    bool operator==(const Box&) const = default;
};

class RecordMessages : public Messages {
public:
    void show(int number, std::string_view title, std::string_view extra) override
    {
        boxes.push_back({number, std::string(title), std::string(extra)});
    }
    std::vector<int> numbers() const
    {
        std::vector<int> out;
        for (auto& b : boxes)
            out.push_back(b.number);
        return out;
    }
    std::vector<Box> boxes;
};

class FakeClock : public Clock {
public:
    std::int64_t nowMs() override { return now; }
    std::int64_t now = 1000;
};

class FakeSleeper : public Sleeper {
public:
    explicit FakeSleeper(FakeClock& c, std::vector<std::string>& log) : clock(c), log_(log) {}
    void sleep(int ms) override
    {
        log_.push_back("sleep " + std::to_string(ms));
        clock.now += ms;
    }
    FakeClock& clock;

private:
    std::vector<std::string>& log_;
};

// Records calls in order; results come from queues (0 when empty). Each
// ChkConnect costs the 200 ms the real one waits on silence.
class FakeLink : public ModemLink {
public:
    FakeLink(FakeClock& c, std::vector<std::string>& log) : clock(c), calls(log) {}
    std::int32_t OpenComm(const std::string& p) override
    {
        calls.push_back("OpenComm " + p);
        return openResult;
    }
    std::int32_t SendModem(const std::string& t) override
    {
        calls.push_back("SendModem " + t);
        return next(sendResults);
    }
    std::int32_t ChkConnect() override
    {
        calls.push_back("ChkConnect");
        clock.now += 200;
        return chkResults.empty() ? -1 : next(chkResults);
    }
    std::int32_t CloseComm() override
    {
        calls.push_back("CloseComm");
        return 0;
    }
    std::int32_t SetHcomShm() override
    {
        calls.push_back("SetHcomShm");
        return 0;
    }
    std::int32_t SetMMPidShm(std::int32_t pid) override
    {
        calls.push_back("SetMMPidShm " + std::to_string(pid));
        return 0;
    }
    FakeClock& clock;
    std::vector<std::string>& calls;
    std::int32_t openResult = 0;
    std::deque<std::int32_t> sendResults, chkResults;

private:
    static std::int32_t next(std::deque<std::int32_t>& q)
    {
        if (q.empty())
            return 0;
        auto v = q.front();
        q.pop_front();
        return v;
    }
};

}  // namespace comm::testing
