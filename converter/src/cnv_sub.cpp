#include "cnv_sub.h"

#include <algorithm>

#include "kv/vb.h"
#include "plat/fs.h"

namespace quastran {

namespace {

void dropTrailingComma(std::string& s)
{
    if (!s.empty() && s.back() == ',')
        s.pop_back();
}

// Walks an index list ("2,3,4"); current() stays at the last position once
// the list is used up.
class IndexList {
public:
    explicit IndexList(std::string_view list) : list_(list) { next(); }
    double current() const { return cur_; }
    void advance()
    {
        if (pos_ != 0)
            next();
    }

private:
    void next()
    {
        std::string f;
        NextCommaField(list_, pos_, f);
        cur_ = vb::val(f);
    }
    std::string_view list_;
    std::size_t pos_ = 1;
    double cur_ = 0;
};

}  // namespace

void NextCommaField(std::string_view line, std::size_t& pos, std::string& field)
{
    if (pos == 0 || pos > line.size()) {
        field.clear();
        pos = 0;
        return;
    }
    std::size_t k = line.find(',', pos - 1);
    if (k == std::string_view::npos) {
        field.assign(line.substr(pos - 1));
        pos = 0;
    } else {
        field.assign(line.substr(pos - 1, k - (pos - 1)));
        pos = k + 2;
    }
}

void SplitFieldsByIndex(std::string_view line, std::string& rest, std::string& picked, std::string_view indexList)
{
    IndexList idx(indexList);
    std::size_t pos = 1;
    std::string f;
    for (int i = 1; i <= kMaxField; ++i) {
        NextCommaField(line, pos, f);
        if (i == idx.current()) {
            picked += f;
            picked += ',';
            idx.advance();
        } else {
            rest += f;
            rest += ',';
        }
        if (pos == 0)
            break;
    }
    dropTrailingComma(rest);
    dropTrailingComma(picked);
}

void MergeFieldsByIndex(std::string_view base, std::string& result, std::string_view insert, std::string_view indexList)
{
    IndexList idx(indexList);
    std::size_t basePos = 1, insPos = 1;
    std::string f;
    for (int i = 1; i <= kMaxField; ++i) {
        if (i == idx.current()) {
            if (insPos != 0) {
                NextCommaField(insert, insPos, f);
                result += f;
                result += ',';
            }
            idx.advance();
        } else if (basePos != 0) {
            NextCommaField(base, basePos, f);
            result += f;
            result += ',';
        }
        if (basePos == 0 && insPos == 0)
            break;
    }
    dropTrailingComma(result);
}

void JoinLines(const Lines& lines, std::string& result, std::size_t count)
{
    count = std::min<std::size_t>({count, kMaxJoin, lines.size()});
    for (std::size_t i = 0; i < count; ++i) {
        result += lines[i];
        result += ',';
    }
    dropTrailingComma(result);
}

void SplitLineToLines(std::string_view line, SplitArray& lines, std::size_t& count, std::string_view indexList)
{
    IndexList idx(indexList);
    std::size_t out = 0, pos = 1;
    std::string f;
    for (int i = 1; i <= kMaxField; ++i) {
        NextCommaField(line, pos, f);
        if (i == idx.current()) {
            if (idx.current() != 1) {
                dropTrailingComma(lines[out]);
                ++out;
                if (out == kSplitLines - 1)
                    break;  // the hundredth line stays empty
            }
            lines[out] += f;
            lines[out] += ',';
            idx.advance();
        } else {
            lines[out] += f;
            lines[out] += ',';
        }
        if (pos == 0)
            break;
    }
    dropTrailingComma(lines[out]);
    count = out + 1;
}

void DeleteIfExists(const std::string& path)
{
    if (plat::exists(path) && !plat::isFolder(path))
        (void)plat::deleteFile(path);
}

std::string JoinTextLines(const Lines& lines)
{
    std::size_t n = 0;
    for (const auto& l : lines)
        n += l.size() + 2;
    std::string out;
    out.reserve(n);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

}  // namespace quastran

namespace quastran {

long long toWhole(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2e18)
        return 9200000000000000000LL;
    if (v <= -9.2e18)
        return -9200000000000000000LL;
    return static_cast<long long>(vb::roundHalfEven(v));
}

}  // namespace quastran
