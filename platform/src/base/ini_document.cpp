// Parsing and editing of one INI file in memory (no I/O).
#include <algorithm>

#include "kv/text.h"
#include "plat/ini.h"

namespace plat::ini {

namespace {

// Stays part of the first line's text, so serialize writes it back; reindex skips it there to
// recognise a header right behind it.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Folds ASCII letters only and ignores the locale, so other bytes, such as those of accented UTF-8
// letters, must match exactly.
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool isTrim(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isTrim(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isTrim(s.back()))
        s.remove_suffix(1);
    return s;
}

// A caller's section or key name loses its blanks only: a tab is part of the
// name, so "\tname" does not find "[name]".
std::string_view trimArg(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// A name written with a tab at its edge would read back without it, as
// another name; such a write is refused.
bool tabEdged(std::string_view s)
{
    // Blanks go first, so a tab hidden behind them, as in " \tname", is caught too.
    s = trimArg(s);
    return !s.empty() && (s.front() == '\t' || s.back() == '\t');
}

bool isComment(std::string_view text)
{
    // Leading blanks and tabs are allowed before the ";". No other character starts a comment.
    std::string_view t = trim(text);
    return !t.empty() && t.front() == ';';
}

bool hasLineBreakOrNul(std::string_view s)
{
    // The explicit length 3 is needed, as the NUL would otherwise end the set after two
    // characters.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

// A case-sensitive prefix test: "NULL" and "NULLx" both count as absent, "null" does not.
bool absent(std::string_view value) { return value.empty() || value.substr(0, 4) == "NULL"; }

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// A "]" inside the name would end it early when the header is read back.
bool validSectionName(std::string_view section)
{
    return !trim(section).empty() && !hasLineBreakOrNul(section) && !tabEdged(section) &&
           section.find(']') == std::string_view::npos;
}

// An "=" would split the key early on reading, and a leading "[" or ";" would turn the line into a
// header or a comment.
bool validKeyName(std::string_view key)
{
    std::string_view k = trim(key);
    return !k.empty() && !hasLineBreakOrNul(key) && !tabEdged(key) && key.find('=') == std::string_view::npos &&
           k.front() != '[' && k.front() != ';';
}

// An empty value is allowed. Outer blanks and one matching pair of quotes are written as given,
// but reindex strips them, so get does not return them.
bool validValue(std::string_view value) { return !hasLineBreakOrNul(value); }

// Must give the same hash to names that sameName treats as equal, or a lookup would miss them.
std::size_t Document::NoCaseHash::operator()(std::string_view s) const noexcept { return kv::nameHash(s); }

bool Document::NoCaseEq::operator()(std::string_view a, std::string_view b) const noexcept { return sameName(a, b); }

// Splits the bytes without losing any: each line keeps its text and its own line ending, so
// serialize returns an unedited document byte for byte. "a\r\nb" gives "a" with "\r\n" and "b"
// with an empty ending; a final line break adds no empty line.
Document Document::parse(std::string_view bytes)
{
    Document d;
    std::size_t pos = 0;
    // CR LF, LF and a bare CR each end a line.
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string_view::npos) {
            line.text.assign(bytes.substr(pos));
            pos = bytes.size();
        } else {
            std::size_t next = end + 1;
            if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n')
                ++next;
            line.text.assign(bytes.substr(pos, end - pos));
            line.eol.assign(bytes.substr(end, next - end));
            pos = next;
        }
        d.lines_.push_back(std::move(line));
    }
    d.reindex();
    return d;
}

std::string Document::serialize() const
{
    std::size_t n = 0;
    for (const Line& l : lines_)
        n += l.text.size() + l.eol.size();
    std::string out;
    out.reserve(n);
    for (const Line& l : lines_) {
        out += l.text;
        out += l.eol;
    }
    return out;
}

// Rebuilds the sections and keys from lines_, which is the only source of truth. They hold line
// positions, which an insertion or removal shifts, so each edit has to end with this call.
void Document::reindex()
{
    sections_.clear();
    index_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string_view t = lines_[i].text;
        if (i == 0 && t.substr(0, kBom.size()) == kBom)
            t.remove_prefix(kBom.size());
        t = trim(t);
        if (t.empty() || t.front() == ';')
            continue;
        if (t.front() == '[') {
            // The name ends at the first "]" (the rest of the line is
            // ignored) or, without one, at the end of the line.
            std::size_t close = t.find(']');
            // The previous section stops at this header. The end is exclusive, and the last
            // section keeps lines_.size().
            if (!sections_.empty())
                sections_.back().end = i;
            Section s;
            // For "[Main] x" the "]" is at 5, so 4 characters from position 1 give "Main".
            s.name = trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            s.header = i;
            s.end = lines_.size();
            index_.emplace(s.name, sections_.size());  // keeps the first of a name
            sections_.push_back(std::move(s));
            continue;
        }
        if (sections_.empty())
            continue;  // text before the first header
        // Only the first "=" divides: "a=b=c" is key "a" with value "b=c".
        std::size_t eq = t.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string_view name = trim(t.substr(0, eq));
        if (name.empty())
            continue;
        std::string_view value = trim(t.substr(eq + 1));
        // Removes one matching pair, so quoted outer blanks survive. The size test keeps a lone
        // quote from being taken as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        Section& s = sections_.back();
        // emplace keeps the first of a repeated key for lookup, while keys still lists the later
        // ones in file order.
        s.index.emplace(name, s.keys.size());
        s.keys.push_back(Key{name, value, i});
    }
}

// The pointer leads into sections_ and is stale after the next reindex.
const Document::Section* Document::find(std::string_view section) const
{
    auto it = index_.find(trimArg(section));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

const Document::Key* Document::findKey(const Section& s, std::string_view key)
{
    auto it = s.index.find(trimArg(key));
    return it == s.index.end() ? nullptr : &s.keys[it->second];
}

bool Document::hasSection(std::string_view section) const { return find(section) != nullptr; }

// nullopt means no such section or key; a key with nothing after "=" gives an empty value. Use the
// view before the next edit, which rebuilds the tables.
std::optional<std::string_view> Document::get(std::string_view section, std::string_view key) const
{
    const Section* s = find(section);
    if (!s)
        return std::nullopt;
    const Key* k = findKey(*s, key);
    if (!k)
        return std::nullopt;
    return k->value;
}

// In file order, with a repeated section listed each time, although find reaches only the first.
std::vector<std::string_view> Document::sectionNames() const
{
    std::vector<std::string_view> out;
    out.reserve(sections_.size());
    for (const Section& s : sections_)
        out.push_back(s.name);
    return out;
}

std::vector<std::string_view> Document::keyNames(std::string_view section) const
{
    std::vector<std::string_view> out;
    if (const Section* s = find(section)) {
        out.reserve(s->keys.size());
        for (const Key& k : s->keys)
            out.push_back(k.name);
    }
    return out;
}

// Rewrites the key's line if it exists, else adds a line to the section, else appends a new
// section. Refused and Unchanged leave the lines untouched.
Document::Write Document::set(std::string_view section, std::string_view key, std::string_view value)
{
    if (!validSectionName(section) || !validKeyName(key) || !validValue(value))
        return Write::Refused;
    section = trimArg(section);
    key = trimArg(key);
    const Section* s = find(section);
    if (s) {
        if (const Key* k = findKey(*s, key)) {
            std::string text;
            text.reserve(k->name.size() + 1 + value.size());
            // Keeps the spelling in the file but not its spacing or quotes: setting "NAME" to 2
            // over "Name = 1" writes "Name=2". Setting it to 1 also counts as Changed, since the
            // text differs.
            text.append(k->name).append("=").append(value);
            Line& line = lines_[k->line];
            if (line.text == text)
                return Write::Unchanged;
            line.text = std::move(text);
            if (line.eol.empty())
                line.eol = "\r\n";
            reindex();
            return Write::Changed;
        }
        // After the section's last non-blank line (the header at least).
        std::size_t at = s->header;
        for (std::size_t i = s->end; i > s->header + 1; --i) {
            if (!trim(lines_[i - 1].text).empty()) {
                at = i - 1;
                break;
            }
        }
        // Without an ending here, the new key would run on in the same line once serialized.
        if (lines_[at].eol.empty())
            lines_[at].eol = "\r\n";
        Line added{std::string(key) + "=" + std::string(value), "\r\n"};
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at + 1), std::move(added));
        reindex();
        return Write::Changed;
    }
    std::string header = "[" + std::string(section) + "]";
    if (lines_.empty()) {
        lines_.push_back(Line{std::move(header), "\r\n"});
    } else if (lines_.size() == 1 && lines_[0].text == kBom && lines_[0].eol.empty()) {
        // The file holds only the byte order mark, so the header joins it on the first line
        // instead of leaving a line with the mark alone.
        lines_[0].text += header;
        lines_[0].eol = "\r\n";
    } else {
        if (lines_.back().eol.empty())
            lines_.back().eol = "\r\n";
        lines_.push_back(Line{std::move(header), "\r\n"});
    }
    lines_.push_back(Line{std::string(key) + "=" + std::string(value), "\r\n"});
    reindex();
    return Write::Changed;
}

// Removes only the first line with that key; a later duplicate in the section then becomes the one
// that get finds.
Document::Write Document::removeKey(std::string_view section, std::string_view key)
{
    if (!validSectionName(section) || !validKeyName(key))
        return Write::Refused;
    const Section* s = find(section);
    const Key* k = s ? findKey(*s, key) : nullptr;
    if (!k)
        return Write::Unchanged;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k->line));
    reindex();
    return Write::Changed;
}

Document::Write Document::removeSection(std::string_view section)
{
    if (!validSectionName(section))
        return Write::Refused;
    const Section* s = find(section);
    if (!s)
        return Write::Unchanged;
    std::size_t from = s->header, to = s->end;
    // The byte order mark stays at the start of the file.
    bool bom = from == 0 && lines_[0].text.substr(0, kBom.size()) == kBom;
    // Comment lines inside the section stay where they were.
    auto first = lines_.begin() + static_cast<std::ptrdiff_t>(from);
    auto last = lines_.begin() + static_cast<std::ptrdiff_t>(to);
    // remove_if moves the comments to the front of the range in their order, and erase drops the
    // rest, header included. Kept comments then fall under the preceding section, if there is one.
    lines_.erase(std::remove_if(first, last, [](const Line& l) { return !isComment(l.text); }), last);
    // The mark went with the erased header, so it returns to whichever line is now first, or to a
    // line of its own if none is left.
    if (bom) {
        if (lines_.empty())
            lines_.push_back(Line{std::string(kBom), ""});
        else
            lines_[0].text.insert(0, kBom);
    }
    reindex();
    return Write::Changed;
}

}  // namespace plat::ini
