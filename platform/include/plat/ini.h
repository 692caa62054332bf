// INI profile files with the Windows profile API's behaviour, bytes throughout.
//
// Reading: a leading UTF-8 BOM is ignored; lines end in CR LF, LF or a bare CR
// and are trimmed of blanks and tabs; empty lines and lines starting with ";"
// are comments; a line starting with "[" opens a section (the name is the
// trimmed text up to the first "]", or to the line end without one);
// "key=value" lines are keys (trimmed, a value wrapped in matching double or
// single quotes loses them). A caller's names lose blanks but not tabs. Names
// compare ASCII-case-insensitively and the first section and first key of a
// name win. Writing changes only the lines concerned; every other byte of the
// file stays as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {
namespace ini {

// The programs' rule for a missing value: no characters, or a text that
// begins with "NULL" (case-sensitive). The API itself never interprets it.
bool absent(std::string_view value);

// Whether two section or key names are the same: ASCII letters compare
// without case, every other byte as it is.
bool sameName(std::string_view a, std::string_view b);

// Name and value checks of a write; a write that fails them changes nothing.
// A name with a tab at either end (after blanks) is refused too: it would read
// back as another name.
bool validSectionName(std::string_view section);  // not blank; no CR, LF, NUL or "]"
bool validKeyName(std::string_view key);          // not blank; no CR, LF, NUL, "="; not starting with "[" or ";"
bool validValue(std::string_view value);          // no CR, LF or NUL

// One INI file in memory. Keeps the file's bytes line by line, so that
// serialize(parse(x)) == x and a write touches only the lines it must.
class Document {
public:
    enum class Write { Changed, Unchanged, Refused };

    static Document parse(std::string_view bytes);
    std::string serialize() const;

    bool hasSection(std::string_view section) const;
    // The value (trimmed, unquoted) of the first key of that name in the
    // first section of that name; nullopt when either is missing.
    std::optional<std::string_view> get(std::string_view section, std::string_view key) const;
    std::vector<std::string_view> sectionNames() const;  // every header as written, file order
    // Every key line of the first section of that name, as written; empty when missing.
    std::vector<std::string_view> keyNames(std::string_view section) const;

    // Replaces the first key line ("<key as in the file>=<value>", same line
    // end, CR LF if it had none) or adds "key=value" CR LF after the section's
    // last non-blank line, or appends a new section right after the last
    // line. Values are stored verbatim.
    Write set(std::string_view section, std::string_view key, std::string_view value);
    Write removeKey(std::string_view section, std::string_view key);  // first key line only
    // The first section of that name: its header and key lines go, its
    // comment lines stay.
    Write removeSection(std::string_view section);

private:
    struct Line {
        std::string text;  // without the line end
        std::string eol;   // "\r\n", "\n", "\r" or "" (last line without an end)
    };
    struct Key {
        std::string_view name, value;  // views into lines_
        std::size_t line;
    };
    struct NoCaseHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept;
    };
    struct NoCaseEq {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    using Index = std::unordered_map<std::string_view, std::size_t, NoCaseHash, NoCaseEq>;
    struct Section {
        std::string_view name;
        std::size_t header, end;  // header line, one past the section's last line
        std::vector<Key> keys;
        Index index;  // name -> first key of that name
    };

    void reindex();
    const Section* find(std::string_view section) const;
    static const Key* findKey(const Section& s, std::string_view key);

    std::vector<Line> lines_;
    std::vector<Section> sections_;
    Index index_;  // name -> first section of that name

public:
    Document() = default;
    Document(const Document& o) : lines_(o.lines_) { reindex(); }
    Document& operator=(const Document& o)
    {
        if (this != &o) {
            lines_ = o.lines_;
            reindex();
        }
        return *this;
    }
    Document(Document&&) noexcept = default;
    Document& operator=(Document&&) noexcept = default;
};

// Fills a profile buffer with names, each NUL-terminated, plus a final NUL.
// When they do not fit, the buffer ends in two NULs (the last name cut) and
// the answer is size - 2 (0 when size <= 2). Returns the bytes reported.
std::uint32_t copyNameList(const std::vector<std::string_view>& names, char* buffer, std::uint32_t size);

// Several writes to one file as one commit: re-reads the file under the
// per-file writer lock, lets `fn` apply its sets, then replaces the file once
// (atomically). The bytes equal those the same writes would give one by one.
// A refused name or value makes the whole update write nothing. Returns
// false on failure (lastWriteError says why); a file `fn` left unchanged is
// not rewritten.
class Updater {
public:
    explicit Updater(Document& doc) : doc_(doc) {}
    const Document& document() const { return doc_; }
    Document::Write set(std::string_view section, std::string_view key, std::string_view value);

private:
    friend bool update(std::string_view file, const std::function<void(Updater&)>& fn);
    Document& doc_;
    bool changed_ = false;
    bool refused_ = false;
};
bool update(std::string_view file, const std::function<void(Updater&)>& fn);

// Per-process cache of parsed files, keyed by native path and checked
// against the file's identity and time stamp on every call.
void setCacheEnabled(bool enabled);  // benchmarks and tests
void clearCache();

}  // namespace ini

// Null pointers mean what they mean on Windows: null key lists the section's
// key names, null section lists the section names (each NUL-terminated, plus
// a final NUL); on a write a null value deletes the key, a null key deletes
// the section. A file given without a folder lies in the Windows folder.
std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                      std::uint32_t size, const char* file);
std::int32_t GetPrivateProfileInt(const char* section, const char* key, std::int32_t def, const char* file);
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);
namespace ini {
// Why the last WritePrivateProfileString of this process failed: 87 for a
// refused name or value, 5 for a read-only file, else the file's error code.
std::uint32_t lastWriteError();
}  // namespace ini
// WIN.INI in the Windows folder; [intl] keys it lacks answer as on a US system.
std::uint32_t GetProfileString(const char* section, const char* key, const char* def, char* buffer, std::uint32_t size);
std::int32_t GetProfileInt(const char* section, const char* key, std::int32_t def);

// GetPrivateProfileString with a buffer of `size` bytes, returning the bytes
// it reports. A section or key view with no data (std::string_view{}) is null.
std::string profileString(std::string_view section, std::string_view key, std::string_view def, std::uint32_t size,
                          std::string_view file);

}  // namespace plat
