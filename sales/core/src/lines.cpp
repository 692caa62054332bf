/*
 * Splits, rewrites and reads back the comma-separated text of register and report files. Whole
 * files become line lists and back, while the field functions work on one line at a time and keep
 * no state between calls. Field numbers and positions handed in by callers count from 1, string
 * indexes inside from 0. InputReader is the exception to the line view: it walks one byte buffer
 * with a single cursor, pos_, so its values must be taken in file order.
 */
#include "sales/lines.h"

#include <cctype>
#include <set>

#include "kavora/codetable.h"
#include "kv/vb.h"
#include "plat/fs.h"

namespace sales {

std::vector<std::string> splitFileLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Stopping at the size means a final line end adds no empty line, and empty input gives an
    // empty list.
    while (start < bytes.size()) {
        std::size_t lf = bytes.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        // A CR is dropped only when an LF follows it: "a\r\nb\r" gives "a" and "b\r".
        std::size_t cut = (end > start && bytes[end - 1] == '\r' && lf != std::string_view::npos) ? end - 1 : end;
        lines.emplace_back(bytes.substr(start, cut - start));
        if (lf == std::string_view::npos)
            break;
        start = lf + 1;
    }
    return lines;
}

plat::Result<std::vector<std::string>> readLines(std::string_view path)
{
    auto bytes = plat::readFile(path);
    if (!bytes)
        return kv::unexpected(bytes.error());
    return splitFileLines(*bytes);
}

// Each line gets its CR LF, the last one too, so splitFileLines returns the same list as long as
// no line holds an LF itself.
plat::Result<void> writeLines(std::string_view path, const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    for (const auto& l : lines)
        size += l.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const auto& l : lines) {
        bytes += l;
        bytes += "\r\n";
    }
    return plat::writeFileAtomic(path, bytes);
}

// The fields are views into line, so its text must outlive them. Quotes stay in the fields and
// only shield commas; an empty line gives one empty field.
std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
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

std::set<long> parseCutList(std::string_view cutList)
{
    std::set<long> cut;
    std::size_t start = 0;
    while (start <= cutList.size()) {
        std::size_t comma = cutList.find(',', start);
        std::string_view piece =
            cutList.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // vb::val takes the leading number and gives 0 for a piece without one, so empty or wordy
        // pieces cut nothing.
        long n = static_cast<long>(vb::val(piece));
        if (n > 0)
            cut.insert(n);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return cut;
}

constexpr std::size_t kMaxFields = 998;

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void CutFields(std::string_view line, std::string& output, std::string_view cutList)
{
    std::set<long> cut = parseCutList(cutList);
    auto fields = splitFields(line);
    // Fields beyond the limit are left out of the output, whether the cut list names them or not.
    std::size_t n = std::min(fields.size(), kMaxFields);
    for (std::size_t i = 0; i < n; ++i) {
        // The cut list counts from 1: "a,b,c" with the list "2" gives "a,c".
        if (cut.count(static_cast<long>(i + 1)))
            continue;
        output.append(fields[i]);
        output += ',';
    }
    // The loop puts a comma after each kept field, so one is taken off again; an empty last field
    // still keeps the comma before it.
    if (!output.empty() && output.back() == ',')
        output.pop_back();
}

std::string CutFields(std::string_view line, std::string_view cutList)
{
    std::string out;
    CutFields(line, out, cutList);
    return out;
}

// Walks a line field by field: start with position 1 and stop once it comes back as 0, which is
// set together with the last field. Quotes are not looked at, so a quoted comma splits too.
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
        // One step past the comma and one more for counting from 1: in "ab,c" the comma has index
        // 2, so the next position is 4.
        position = comma + 2;
    }
}

// Text without a comma or quote goes out bare; otherwise it is wrapped and its quotes doubled, so
// a"b becomes "a""b".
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

std::string ConvertQuotedText(std::string_view line)
{
    std::size_t p1 = line.find('"');
    if (p1 == std::string_view::npos)
        return std::string(line);
    std::size_t p2 = line.find('"', p1 + 1);
    if (p2 == std::string_view::npos)
        return std::string(line);
    // Only a whole quoted field of hex digit pairs is register text; anything
    // else (a filler, a text already converted) stays as it is.
    bool fieldStart = p1 == 0 || line[p1 - 1] == ',';
    bool fieldEnd = p2 + 1 == line.size() || line[p2 + 1] == ',';
    std::string_view hex = line.substr(p1 + 1, p2 - p1 - 1);
    if (!fieldStart || !fieldEnd || hex.size() % 2 != 0)
        return std::string(line);
    for (char c : hex)
        if (!isHexDigit(c))
            return std::string(line);
    std::string text = kavora::EcrHexToText(hex);
    // The text ends at its first zero byte, which keeps padding out of the CSV line.
    std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    std::string out(line.substr(0, p1));
    out += quoteCsvText(text);
    out.append(line.substr(p2 + 1));
    return out;
}

// Moves the field between the last two counted commas to the end, so "a,b,c" becomes "a,c,b".
// Counting stops at seven commas, so in a longer line it is the seventh field that moves. Commas
// within quotes do not count.
std::string ReorderSalesFields(std::string_view line)
{
    std::size_t commas[7];
    std::size_t k = 0;
    bool quoted = line.size() > 0 && line[0] == '"';
    for (std::size_t i = 1; i < line.size() && k < 7; ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ',' && !quoted)
            commas[k++] = i;
    }
    if (k < 2)
        return std::string(line);
    std::size_t a = commas[k - 2], b = commas[k - 1];
    std::string out(line.substr(0, a));
    out.append(line.substr(b));
    out += ',';
    out.append(line.substr(a + 1, b - a - 1));
    return out;
}

void KillIfExists(std::string_view path)
{
    // Folders are left alone, and a failed delete is not reported to the caller.
    if (plat::exists(path) && !plat::isFolder(path))
        (void)plat::deleteFile(path);
}

InputReader::InputReader(std::string bytes) : bytes_(std::move(bytes)) {}

// Looks ahead with a copy of the cursor, so asking does not move the reader.
bool InputReader::atEnd()
{
    // Blanks and line ends left before the end hold no value.
    std::size_t p = pos_;
    while (p < bytes_.size() && (bytes_[p] == ' ' || bytes_[p] == '\r' || bytes_[p] == '\n'))
        ++p;
    return p >= bytes_.size();
}

// Reads one value and its separator; false means that only blanks and line ends were left. A
// quoted value keeps its blanks and may hold commas or line ends, while a bare one loses the
// blanks around it.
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
                // A doubled quote stands for one quote in the value; a single one closes it.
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
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
    }
    // One separator: "," or one line end.
    if (pos_ < bytes_.size()) {
        // Taking just one comma keeps empty values in place: "1,,2" reads as "1", "" and "2".
        if (bytes_[pos_] == ',')
            ++pos_;
        else if (bytes_[pos_] == '\r') {
            ++pos_;
            if (pos_ < bytes_.size() && bytes_[pos_] == '\n')
                ++pos_;
        } else if (bytes_[pos_] == '\n')
            ++pos_;
    }
    return true;
}

// When the input runs out early the result is false, and values holds what was read up to then.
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
