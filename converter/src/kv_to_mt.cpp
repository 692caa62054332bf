// Send direction: kavora's card records back into the register's form.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "converters.h"
#include "kv/vb.h"

namespace quastran {

namespace {

// Clerk and function tables are cut at this many lines; further input is ignored without a
// failure.
constexpr std::size_t kTableLines = 256;
constexpr std::size_t kStackLineMin = 212;

kv::Unexpected<std::string> failed(std::string why) { return kv::Unexpected<std::string>{std::move(why)}; }

// The last two digits of "0" & the number's hexadecimal form.
std::string hexLastTwo(double v)
{
    // The leading "0" guarantees two characters, so the start position of substr cannot wrap: 10
    // gives "0A", while 300 gives "012C" and so "2C".
    std::string h = "0" + vb::hex(toWhole(v));
    return h.substr(h.size() - 2);
}

// A number written with `digits` digits at least, sign in front.
std::string padded(long long v, int digits)
{
    char buf[40];
    // The width applies to the magnitude alone, so a sign makes the text longer: -5 with four
    // digits becomes "-0005".
    std::snprintf(buf, sizeof buf, "%s%0*lld", v < 0 ? "-" : "", digits, v < 0 ? -v : v);
    return buf;
}

// Fields 1..n of a line (missing ones empty) and the text after field n.
struct Fields {
    std::vector<std::string> f;
    std::string rest;
};

Fields fields(std::string_view line, int n)
{
    Fields r;
    std::size_t pos = 1;
    for (int i = 0; i < n; ++i) {
        std::string x;
        NextCommaField(line, pos, x);
        r.f.push_back(std::move(x));
    }
    // pos is 0 once the line has ended within the first n fields, and rest then stays empty.
    // Otherwise pos is 1-based, hence the minus one.
    if (pos != 0)
        r.rest.assign(line.substr(pos - 1));
    return r;
}

void appendPairs(std::vector<std::string>& out, const std::string& digits)
{
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(digits.substr(i, 2));
}

}  // namespace

// Reverses ConvertClerkFromMt: the decimal first field becomes two hexadecimal digits and the text
// after it is copied unchanged, so "12,ABC" gives "0C,ABC".
Conv<Lines> ConvertClerkToMt(const Lines& in)
{
    Lines out;
    for (std::size_t i = 0; i < in.size() && i < kTableLines; ++i) {
        std::size_t pos = 1;
        std::string f1;
        NextCommaField(in[i], pos, f1);
        std::string line = hexLastTwo(vb::val(f1));
        if (pos != 0)
            line += "," + in[i].substr(pos - 1);
        out.push_back(std::move(line));
    }
    return out;
}

Conv<Lines> ConvertSplitToMt(const Lines& in, std::string_view indexList)
{
    if (in.empty())
        return failed("empty file");
    SplitArray parts;
    std::size_t count = 0;
    SplitLineToLines(in[0], parts, count, indexList);
    // count reaches at most 100, the size of the array, so the end iterator stays in range.
    return Lines(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(count));
}

Conv<Lines> ConvertFunctionToMt(const Lines& rest, const Lines& keys)
{
    Lines out;
    for (std::size_t i = 0; i < rest.size() && i < kTableLines; ++i) {
        // Both files are paired by line number, so a missing key line fails the whole table;
        // surplus key lines are ignored.
        if (i >= keys.size())
            return failed("FuncText.bck has fewer lines than FuncText.lnk");
        std::string line;
        // The key becomes field 1 again: rest "A,B" with key "05" gives "05,A,B", the reverse of
        // KeyColumnFile.
        MergeFieldsByIndex(rest[i], line, keys[i], "1");
        out.push_back(std::move(line));
    }
    return out;
}

Conv<Lines> ConvertMessageToMt(const Lines& in)
{
    Lines out;
    out.reserve(in.size());
    for (const auto& l : in) {
        std::size_t comma = l.find(',');
        // A line without a comma becomes an empty line instead of being dropped, so later messages
        // keep their line position.
        out.push_back(comma == std::string::npos ? std::string() : l.substr(comma + 1));
    }
    return out;
}

// Flattens the item records into one line of codes. Field 2 only has to be "00" or "01"; whether a
// range is written depends on the code and its two bounds. For example "01,01,20,000100,000200"
// gives F6,20,00,01,00,00,02,00.
Conv<Lines> ConvertStackReportToMt(const Lines& in)
{
    static const char* const kPlain[] = {"00", "10", "13", "27", "30", "31", "32", "40", "50", "60", "70", "82"};
    std::vector<std::string> codes;
    for (const auto& l : in) {
        if (l.size() <= 1)
            continue;
        Fields x = fields(l, 4);
        // This also skips the "NULL,FF,..." record that the receive direction writes for an empty
        // report, because its first field reads as 0.
        if (vb::val(x.f[0]) < 1 || (x.f[1] != "00" && x.f[1] != "01"))
            continue;
        const std::string& code = x.f[2];
        const long long from = toWhole(vb::val(x.f[3]));
        const long long to = toWhole(vb::val(x.rest));
        bool plain = false;
        for (const char* p : kPlain)
            plain = plain || code == p;
        if (plain) {
            codes.push_back(code);
        } else if (code == "20" || code == "24" || code == "29") {
            // Code 29 may start its range at 0, while 20 and 24 need both bounds nonzero. Without
            // a valid range the code goes out alone.
            bool range = from < to && (code == "29" || (from != 0 && to != 0));
            if (range) {
                codes.push_back("F6");
                codes.push_back(code);
                // F6 is followed by three digit pairs per bound, F4 by two;
                // ConvertStackReportFromMt counts on exactly these numbers.
                appendPairs(codes, padded(from, 6));
                appendPairs(codes, padded(to, 6));
            } else {
                codes.push_back(code);
            }
        } else if (code == "80" || code == "61") {
            // 61 is the card's form of a ranged 60, so it is written as a range whatever its
            // bounds; a 60 without range is in the plain list.
            bool range = code == "61" || (from != 0 && to != 0 && from < to);
            if (range) {
                codes.push_back("F4");
                codes.push_back(code == "61" ? "60" : code);
                appendPairs(codes, padded(from, 4));
                appendPairs(codes, padded(to, 4));
            } else {
                codes.push_back(code);
            }
        }
    }
    std::string line;
    for (std::size_t i = 0; i < codes.size(); ++i)
        line += (i ? "," : "") + codes[i];
    // Gives the padding a first entry to follow, as the line would otherwise begin with a comma.
    if (codes.empty())
        line = "FF";
    // Each step adds three characters, so an empty report ends at exactly 212: "FF" and 70 times
    // ",FF". A line already that long gets no FF.
    while (line.size() < kStackLineMin)
        line += ",FF";
    return Lines{line};
}

Conv<Lines> ConvertPluListToMt(const Lines& in)
{
    Lines out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Checked before the zero test, so even a line that would be dropped fails the table when
        // it is too short.
        if (std::count(in[i].begin(), in[i].end(), ',') < 2)
            return failed("line " + std::to_string(i + 1) + " has fewer than three fields");
        // Drops rows whose second field is zero, among them the filler rows ConvertPluListFromMt
        // appends.
        if (vb::val(fields(in[i], 2).f[1]) != 0)
            out.push_back(in[i]);
    }
    return out;
}

// Replaces the first field with the signed sum of fields 2 and 3: "x,100,-250,7" becomes
// "-0000000000150,100,-250,7".
Conv<Lines> ConvertGtToMt(const Lines& in)
{
    Lines out;
    out.reserve(in.size());
    for (const auto& l : in) {
        Fields x = fields(l, 3);
        long long a = toWhole(vb::val(x.f[1])), b = toWhole(vb::val(x.f[2]));
        long long sum = 0;
        // Each operand is held inside the 64-bit range, but their sum can still leave it.
        if (__builtin_add_overflow(a, b, &sum))
            return failed("total out of range");
        // The magnitude is passed to padded, which would otherwise write a second minus sign.
        std::string line = (sum < 0 ? "-" : "+") + padded(sum < 0 ? -sum : sum, 13);
        std::size_t comma = l.find(',');
        if (comma != std::string::npos)
            line += l.substr(comma);
        out.push_back(std::move(line));
    }
    return out;
}

Conv<Lines> ConvertTrainingToMt(const Lines& in)
{
    if (in.empty())
        return failed("empty file");
    return Lines{hexLastTwo(vb::val(in[0]))};
}

}  // namespace quastran
