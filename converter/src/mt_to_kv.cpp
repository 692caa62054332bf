// Receive direction: register-side records reshaped for kavora's cards.
#include <cstdio>

#include "converters.h"
#include "kv/vb.h"

namespace quastran {

namespace {

constexpr std::size_t kTableLines = 256;
constexpr std::size_t kStackItems = 100;
constexpr std::size_t kPluListLines = 15;

kv::Unexpected<std::string> failed(std::string why) { return kv::Unexpected<std::string>{std::move(why)}; }

// A field as an error line quotes it: a damaged file can hold megabytes in
// one field, the console gets its first 80 characters.
std::string quoted(const std::string& field)
{
    constexpr std::size_t kShown = 80;
    return field.size() <= kShown ? field : field.substr(0, kShown) + "\u2026";
}

// NN: a record number with at least two digits.
std::string nn(std::size_t n)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02zu", n);
    return buf;
}

// A field read as a hexadecimal number.
long long hexValue(std::string_view field) { return toWhole(vb::val("&H" + std::string(field))); }

// Two is a minimum: 5 gives "05", but 255 stays "255".
std::string atLeastTwoDigits(long long v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

}  // namespace

// The hexadecimal first field becomes decimal and the rest is copied as it is: "0C,ABC" gives
// "12,ABC".
Conv<Lines> ConvertClerkFromMt(const Lines& in)
{
    Lines out;
    for (std::size_t i = 0; i < in.size() && i < kTableLines; ++i) {
        std::size_t pos = 1;
        std::string f1;
        NextCommaField(in[i], pos, f1);
        std::string line = atLeastTwoDigits(hexValue(f1));
        if (pos != 0)
            line += "," + in[i].substr(pos - 1);
        out.push_back(std::move(line));
    }
    return out;
}

Conv<Lines> ConvertJoinedFromMt(const Lines& in)
{
    // JoinLines takes no more than 100 lines, so without this check the excess would be lost
    // unnoticed.
    if (in.size() > kMaxJoin)
        return failed("more than 100 lines");
    std::string joined;
    JoinLines(in, joined, in.size());
    return Lines{joined};
}

// Splits each line into its first field and the remainder, "05,A,B" into "05" and "A,B". Both
// lists get one entry per line, which ConvertFunctionToMt needs to pair them again.
Conv<KeyColumns> KeyColumnFile(const Lines& in)
{
    KeyColumns out;
    for (std::size_t i = 0; i < in.size() && i < kTableLines; ++i) {
        std::string rest, picked;
        SplitFieldsByIndex(in[i], rest, picked, "1");
        out.rest.push_back(std::move(rest));
        out.keys.push_back(std::move(picked));
    }
    return out;
}

Conv<Lines> ConvertMessageFromMt(const Lines& in)
{
    Lines out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out.push_back(nn(i + 1) + "," + in[i]);
    return out;
}

// Turns the flat code line into one numbered record per item. "F4,80,00,10,00,50,FF" gives
// "01,01,80,000010,000050", and a plain code such as 10 gives "01,00,10,000000,000000".
Conv<Lines> ConvertStackReportFromMt(const Lines& in)
{
    if (in.empty())
        return failed("no report line");
    const std::string& line = in[0];
    Lines items;
    std::size_t pos = 1;
    std::string code, f;
    // Shares pos with the loop below, so fields taken for a range are not read again as codes. It
    // returns false once the line's last field has been consumed.
    auto take = [&](std::string& field) {
        if (pos == 0)
            return false;
        NextCommaField(line, pos, field);
        return true;
    };
    // A comma at the very end leaves pos one past the line; the second test stops there instead of
    // reading an empty code.
    while (pos != 0 && pos <= line.size()) {
        NextCommaField(line, pos, code);
        // FF ends the list and must be tested first, since its value would also pass as a range
        // code. Being ahead of the limit, it lets a line of exactly 100 items through.
        if (code == "FF")
            break;
        if (items.size() == kStackItems)
            return failed("more than 100 items");
        double value = vb::val("&H" + code);
        std::string item = nn(items.size() + 1);
        if (value < 0xF0) {
            item += ",00," + code + ",000000,000000";
        } else {
            std::string next;
            if (!take(next))
                return failed("range code " + quoted(code) + " without its fields");
            item += ",01," + (next == "60" ? std::string("61") : next);
            // F4 gives 2 and F6 gives 3, the number of fields in each of the two bounds. Halves go
            // to even, so F5 also gives 2, while F7 gives 4 and takes no bound fields.
            double g = vb::roundHalfEven((value - 0xF0) / 2);
            int fieldsPerGroup = g == 2 ? 2 : g == 3 ? 3 : 0;
            for (int group = 0; fieldsPerGroup && group < 2; ++group) {
                // The leading "00" brings a bound of two digit pairs to the same six characters as
                // one of three.
                item += fieldsPerGroup == 2 ? ",00" : ",";
                for (int k = 0; k < fieldsPerGroup; ++k) {
                    if (!take(f))
                        return failed("range code " + quoted(code) + " runs past the end of the line");
                    item += f;
                }
            }
        }
        items.push_back(std::move(item));
    }
    // Stands for an empty report, so the output has a record even then.
    if (items.empty())
        items.push_back("NULL,FF,FF,FFFFFF,FFFFFF");
    return items;
}

Conv<Lines> ConvertPluListFromMt(const Lines& in)
{
    Lines out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        std::size_t comma = in[i].find(',');
        if (comma == std::string::npos)
            return failed("line " + std::to_string(i + 1) + " has no field separator");
        // The first field is replaced by the line's own number; the substring starts at the comma
        // and so keeps the separator.
        out.push_back(nn(i + 1) + in[i].substr(comma));
    }
    // Fills the table up to 15 rows: two input lines are followed by rows 03 to 15. Longer input
    // is not cut.
    while (out.size() < kPluListLines)
        out.push_back(nn(out.size() + 1) + ",000000,000000,000000,000000,000000,000000");
    return out;
}

Conv<Lines> ConvertTrainingFromMt(const Lines& in)
{
    if (in.empty())
        return failed("empty file");
    std::string digits = "0" + std::to_string(hexValue(in[0]));
    // Keeps the last two decimal digits: 0C is 12 and gives "12", 5 gives "05", FF is 255 and
    // gives "55".
    return Lines{digits.substr(digits.size() - 2)};
}

}  // namespace quastran
