// Scripted link for the communication program's logic: results from queues,
// every call logged in order.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "program/link_api.h"

namespace commtest {

// Runs the program's logic without a real link: each override records its call through log and
// hands back a scripted result. initResult, loadResult and cmdResult answer InitMT, CnvDataLoad
// and SetCmdfnmShm, GetReturnCode draws on codes, and the remaining calls report 0. A test fills
// these fields before running the logic, then compares calls, or callsButPolls when the number of
// polls does not matter.
struct FakeLink : comm::LinkApi {
    std::vector<std::string> calls;
    std::int32_t initResult = 0, loadResult = 0, cmdResult = 0;
    std::deque<std::int32_t> codes;  // GetReturnCode answers; the last one repeats
    std::string cmdPath;
    // Stays -1 until SetCmdfnmShm is called, so a test can tell "not called" from a mode of 0.
    std::int32_t useModem = -1;

    // With codes {5, 7} the answers are 5, 7, 7 and so on; an empty queue answers 0.
    std::int32_t next()
    {
        if (codes.empty())
            return 0;
        std::int32_t v = codes.front();
        if (codes.size() > 1)
            codes.pop_front();
        return v;
    }
    std::int32_t InitMT(std::int32_t d) override { return log("InitMT(" + std::to_string(d) + ")", initResult); }
    std::int32_t SetHwndShm(std::int32_t i, std::uint32_t) override
    {
        return log("SetHwndShm(" + std::to_string(i) + ")", 0);
    }
    std::int32_t CnvDataLoad() override { return log("CnvDataLoad", loadResult); }
    std::int32_t SetCmdfnmShm(const std::string& p, std::int32_t m) override
    {
        cmdPath = p;
        useModem = m;
        return log("SetCmdfnmShm", cmdResult);
    }
    std::int32_t GetReturnCode() override
    {
        // Taken once, because next() may pop the queue; the logged text and the returned value
        // must be the same answer.
        std::int32_t v = next();
        return log("GetReturnCode=" + std::to_string(v), v);
    }
    std::int32_t SetCtrlBreak() override { return log("SetCtrlBreak", 0); }
    std::int32_t EndMT() override { return log("EndMT", 0); }
    std::int32_t OpenComm(const std::string&) override { return log("OpenComm", 0); }
    std::int32_t SendModem(const std::string&) override { return log("SendModem", 0); }
    std::int32_t ChkConnect() override { return log("ChkConnect", 0); }
    std::int32_t CloseComm() override { return log("CloseComm", 0); }
    std::int32_t SetHcomShm() override { return log("SetHcomShm", 0); }
    std::int32_t SetMMPidShm(std::int32_t) override { return log("SetMMPidShm", 0); }

    // Calls without the GetReturnCode polls, which repeat.
    std::vector<std::string> callsButPolls() const
    {
        // Poll entries carry their value, as in "GetReturnCode=5", so they are matched by prefix,
        // not by equality.
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind("GetReturnCode", 0) != 0)
                out.push_back(c);
        return out;
    }

private:
    std::int32_t log(std::string c, std::int32_t r)
    {
        calls.push_back(std::move(c));
        return r;
    }
};

struct RecordingSleeper : comm::Sleeper {
    std::vector<int> sleeps;
    std::function<void()> during;  // runs inside a pause (a timer firing, a cancel)
    void sleep(int ms) override
    {
        // Recorded before the callback runs, so total() already includes this pause when during
        // looks at it. No real time passes.
        sleeps.push_back(ms);
        if (during)
            during();
    }
    long total() const
    {
        long t = 0;
        for (int s : sleeps)
            t += s;
        return t;
    }
};

}  // namespace commtest
