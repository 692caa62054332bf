/*
 * Turns script text into rules and picks the ones that fit a moment in the exchange. parse appends
 * to rules_ line by line and stops at the first bad line, leaving the rules before it in place.
 * match returns pointers into rules_ so that the caller can update the firing counts; they hold
 * only until another parse adds rules.
 */
#include "script.h"

#include <cstdlib>
#include <set>
#include <sstream>

namespace ecrsim {

namespace {

bool number(const std::string& s, int& out)
{
    // Nine digits at most, so the value fits an int (999999999). A sign is refused too, and out
    // keeps its old value on failure.
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    out = std::atoi(s.c_str());
    return true;
}

// The parser checks points and actions separately, not whether they suit each other: "status nak
// 2" is accepted, though a status reply looks for model alone.
const std::set<std::string> kPoints = {"call", "cmd", "handover", "frame", "send", "header", "status", "start"};
// action -> argument: 0 none, 1 number, 2 text, 3 line value 0|1
const std::vector<std::pair<std::string, int>> kActions = {
    {"ignore", 0}, {"nak", 1}, {"eot", 0},   {"badsum", 0}, {"drop", 0},   {"repeat", 0},
    {"delay", 1},  {"enq", 0}, {"short", 0}, {"nohdr1", 0}, {"model", 2},  {"terminal", 2},
    {"dsr", 3},    {"cts", 3}, {"dcd", 3},   {"hangup", 0}, {"journal", 0}};

}  // namespace

bool Script::parse(std::string_view text, std::string* error)
{
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string t; words >> t;)
            w.push_back(t);
        if (w.empty() || w[0][0] == '#')
            continue;
        auto bad = [&](const std::string& why) {
            if (error)
                *error = "script line " + std::to_string(lineNo) + ": " + why + ": " + line;
            return false;
        };
        Rule r;
        std::size_t i = 0;
        if (w[0][0] == '@') {
            // "@0" is refused because 0 in Rule::at already means every command.
            if (!number(w[0].substr(1), r.at) || r.at < 1)
                return bad("bad command number");
            ++i;
        }
        if (i >= w.size() || !kPoints.count(w[i]))
            return bad("unknown point");
        r.point = w[i++];
        if (r.point == "frame" || r.point == "send") {
            if (i >= w.size() || !number(w[i], r.k))
                return bad("frame number missing");
            ++i;
        }
        if (i >= w.size())
            return bad("action missing");
        // For example "@2 frame 3 nak 1" gives at 2, point frame, k 3, action nak and arg "1",
        // with no word left over.
        r.action = w[i++];
        int argKind = -1;
        for (auto& [name, kind] : kActions)
            if (name == r.action)
                argKind = kind;
        if (argKind < 0)
            return bad("unknown action");
        if (argKind != 0) {
            if (i >= w.size())
                return bad("argument missing");
            r.arg = w[i++];
            int v = 0;
            if (argKind == 1 && !number(r.arg, v))
                return bad("number expected");
            if (argKind == 3 && r.arg != "0" && r.arg != "1")
                return bad("0 or 1 expected");
        }
        if (i != w.size())
            return bad("extra words");
        rules_.push_back(r);
    }
    return true;
}

std::vector<Rule*> Script::match(std::string_view point, int k, int cmd)
{
    std::vector<Rule*> out;
    for (auto& r : rules_) {
        if (r.point != point)
            continue;
        // A caller that passes command number 0 gets only the rules written without "@".
        if (r.at != 0 && r.at != cmd)
            continue;
        if ((point == "frame" || point == "send") && r.k != k)
            continue;
        out.push_back(&r);
    }
    return out;
}

}  // namespace ecrsim
