/*
 * Reads and writes report text as lines of comma-separated fields, and reshapes single lines by
 * dropping, moving or decoding fields. Whole files are split into lines and joined again, while
 * the line helpers work on one line at a time, most of them tracking a quote flag so that commas
 * inside quotes do not split a field. The append forms add to a caller's buffer, and the forms
 * that return a string wrap them. InputReader is separate: it owns a whole text and hands out
 * values one by one from a shared position, so its calls depend on their order.
 */
#include "sales/lines.h"

#include <bitset>
#include <cctype>

#include "kavora/codetable.h"
#include "kv/text.h"
#include "kv/vb.h"
#include "plat/fs.h"

namespace sales {

std::vector<std::string> splitFileLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    // Each line is copied into its own string, because readLines passes a buffer that is destroyed
    // when it returns.
    kv::forEachInputLine(bytes, kv::FinalCr::Kept, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

plat::Result<std::vector<std::string>> readLines(std::string_view path)
{
    auto bytes = plat::readFile(path);
    if (!bytes)
        return kv::unexpected(bytes.error());
    return splitFileLines(*bytes);
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    // Adding two per line for the CR LF pair gives the exact final size, so the appends below need
    // no reallocation. The last line gets a line end too.
    for (const auto& l : lines)
        size += l.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const auto& l : lines) {
        bytes += l;
        bytes += "\r\n";
    }
    return bytes;
}

plat::Result<void> writeLines(std::string_view path, const std::vector<std::string>& lines)
{
    return plat::writeFileAtomic(path, joinLines(lines));
}

// The views point into the caller's line, so that text must outlive them. Quotes stay in the
// fields, and an empty line yields one empty field.
std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A doubled quote inside a quoted field flips the flag twice and so leaves it unchanged.
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ',' && !quoted) {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    fields.push_back(line.substr(start));
    return fields;
}

namespace {

constexpr std::size_t kMaxFields = 998;

// The field numbers of a cut list that can name a field (1 to 998).
class CutSet {
public:
    explicit CutSet(std::string_view cutList)
    {
        std::size_t start = 0;
        while (start <= cutList.size()) {
            std::size_t comma = cutList.find(',', start);
            std::string_view piece =
                cutList.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            const double n = fieldNumber(piece);
            // The range is tested before the cast, so zero, negative and huge numbers never become
            // an index. A fraction is truncated: 2.7 cuts field 2.
            if (n >= 1 && n < double(kMaxFields + 1))
                cut_.set(static_cast<std::size_t>(n));
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
    }
    bool has(std::size_t field) const { return field < cut_.size() && cut_.test(field); }

private:
    std::bitset<kMaxFields + 1> cut_;
};

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

double fieldNumber(std::string_view text)
{
    // Plain digits are by far the most common field: read them directly.
    if (!text.empty() && text.size() <= 9) {
        long n = 0;
        std::size_t i = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            n = n * 10 + (text[i] - '0');
        if (i == text.size())
            return static_cast<double>(n);
    }
    return vb::val(text);
}

// Appends the kept fields to output without clearing it first. Fields count from 1, and whatever
// follows field 998 is dropped.
void CutFields(std::string_view line, std::string& output, std::string_view cutList)
{
    const CutSet cut(cutList);
    bool quoted = false;
    std::size_t start = 0, field = 1;
    for (std::size_t i = 0; i < line.size() && field <= kMaxFields; ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == ',' && !quoted) {
            if (!cut.has(field)) {
                output.append(line.substr(start, i - start));
                output += ',';
            }
            ++field;
            start = i + 1;
        }
    }
    if (field <= kMaxFields && !cut.has(field)) {
        output.append(line.substr(start));
        output += ',';
    }
    // Every kept field was written with a comma after it, so one is surplus. Cutting "2" from
    // "a,b,c" builds "a,c," and ends as "a,c".
    if (!output.empty() && output.back() == ',')
        output.pop_back();
}

std::string CutFields(std::string_view line, std::string_view cutList)
{
    std::string out;
    CutFields(line, out, cutList);
    return out;
}

// Position is 1-based and 0 on return means no more fields. For "a,b", position 1 gives "a" and
// moves to 3, then 3 gives "b" and returns 0. A caller must stop at 0, since passing it back
// starts again at the first field. Quotes are not honoured here: every comma separates.
void GetNextField(std::string_view text, std::size_t& position, std::string& field)
{
    std::size_t start = position == 0 ? 0 : position - 1;
    if (start >= text.size()) {
        field.clear();
        position = 0;
        return;
    }
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
        field.assign(text.substr(start));
        position = 0;
    } else {
        field.assign(text.substr(start, comma - start));
        position = comma + 2;
    }
}

std::string quoteCsvText(std::string_view text)
{
    if (text.find_first_of(",\"") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Looks only at the first pair of quotes in the line; later quoted fields are copied unchanged.
void appendConvertedQuotedText(std::string_view line, std::string& out)
{
    std::size_t p1 = line.find('"');
    std::size_t p2 = p1 == std::string_view::npos ? p1 : line.find('"', p1 + 1);
    if (p2 == std::string_view::npos) {
        out.append(line);
        return;
    }
    // Only a whole quoted field of hex digit pairs is register text; anything
    // else (a filler, a text already converted) stays as it is.
    bool fieldStart = p1 == 0 || line[p1 - 1] == ',';
    bool fieldEnd = p2 + 1 == line.size() || line[p2 + 1] == ',';
    std::string_view hex = line.substr(p1 + 1, p2 - p1 - 1);
    bool registerText = fieldStart && fieldEnd && hex.size() % 2 == 0;
    for (std::size_t i = 0; registerText && i < hex.size(); ++i)
        registerText = isHexDigit(hex[i]);
    if (!registerText) {
        out.append(line);
        return;
    }
    std::string text = kavora::EcrHexToText(hex);
    // The decoded text ends at its first NUL, so padding after it does not reach the output.
    std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    out.append(line.substr(0, p1));
    // The original quotes are dropped, and new ones are added only if the decoded text holds a
    // comma or a quote that would break the field.
    if (text.find_first_of(",\"") == std::string::npos)
        out += text;
    else
        out += quoteCsvText(text);
    out.append(line.substr(p2 + 1));
}

std::string ConvertQuotedText(std::string_view line)
{
    std::string out;
    appendConvertedQuotedText(line, out);
    return out;
}

// Moves the field between the last two counted commas to the end of the line. Counting stops at
// seven, so "1,2,3,4,5,6,7,8" becomes "1,2,3,4,5,6,8,7", and "a,b,c" becomes "a,c,b". With fewer
// than two commas the line is copied as it is.
void appendReorderedSalesFields(std::string_view line, std::string& out)
{
    std::size_t commas[7];
    std::size_t k = 0;
    // The loop starts at index 1, so an opening quote has to be counted here.
    bool quoted = line.size() > 0 && line[0] == '"';
    for (std::size_t i = 1; i < line.size() && k < 7; ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ',' && !quoted)
            commas[k++] = i;
    }
    if (k < 2) {
        out.append(line);
        return;
    }
    std::size_t a = commas[k - 2], b = commas[k - 1];
    out.append(line.substr(0, a));
    out.append(line.substr(b));
    out += ',';
    out.append(line.substr(a + 1, b - a - 1));
}

std::string ReorderSalesFields(std::string_view line)
{
    std::string out;
    appendReorderedSalesFields(line, out);
    return out;
}

void KillIfExists(std::string_view path)
{
    // A folder is left alone, and a failed delete is not reported to the caller.
    if (plat::exists(path) && !plat::isFolder(path))
        (void)plat::deleteFile(path);
}

InputReader::InputReader(std::string bytes) : bytes_(std::move(bytes)) {}

bool InputReader::atEnd()
{
    // Blanks and line ends left before the end hold no value.
    std::size_t p = pos_;
    while (p < bytes_.size() && (bytes_[p] == ' ' || bytes_[p] == '\r' || bytes_[p] == '\n'))
        ++p;
    return p >= bytes_.size();
}

// False means that no value is left; an empty value between two commas still returns true. A comma
// before a line end adds no empty value, since the line end is skipped as leading space by the
// next call.
bool InputReader::next(std::string& value)
{
    value.clear();
    // A record continues on the next line: line ends before a value are skipped.
    while (pos_ < bytes_.size() && (bytes_[pos_] == ' ' || bytes_[pos_] == '\r' || bytes_[pos_] == '\n'))
        ++pos_;
    if (pos_ >= bytes_.size())
        return false;
    if (bytes_[pos_] == '"') {
        ++pos_;
        while (pos_ < bytes_.size()) {
            char c = bytes_[pos_++];
            if (c == '"') {
                // Two quotes in a row stand for one quote in the value and do not close it.
                if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
                    value += '"';
                    ++pos_;
                    continue;
                }
                break;
            }
            value += c;
        }
        // Anything after the closing quote up to the separator is dropped.
        while (pos_ < bytes_.size() && bytes_[pos_] != ',' && bytes_[pos_] != '\r' && bytes_[pos_] != '\n')
            ++pos_;
    } else {
        std::size_t start = pos_;
        while (pos_ < bytes_.size() && bytes_[pos_] != ',' && bytes_[pos_] != '\r' && bytes_[pos_] != '\n')
            ++pos_;
        value.assign(bytes_, start, pos_ - start);
        // Trailing blanks are trimmed only from unquoted values; quoted ones keep theirs.
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
    }
    // One separator: "," or one line end.
    if (pos_ < bytes_.size()) {
        if (bytes_[pos_] == ',')
            ++pos_;
        else if (bytes_[pos_] == '\r') {
            ++pos_;
            // CR LF counts as one line end.
            if (pos_ < bytes_.size() && bytes_[pos_] == '\n')
                ++pos_;
        } else if (bytes_[pos_] == '\n')
            ++pos_;
    }
    return true;
}

// Takes the next n values wherever the lines break. On false, values holds those read before the
// end, and they stay consumed.
bool InputReader::readRecord(std::size_t n, std::vector<std::string>& values)
{
    values.clear();
    std::string v;
    for (std::size_t i = 0; i < n; ++i) {
        if (!next(v))
            return false;
        values.push_back(v);
    }
    return true;
}

}  // namespace sales
