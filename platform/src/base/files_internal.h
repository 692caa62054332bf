// Helpers shared by the path, file and settings code (not public).
#pragma once

#include <string>
#include <string_view>

#include "plat/error.h"

namespace plat::detail {

inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

inline std::string upperAscii(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = upperAscii(c);
    return r;
}

// ASCII letters compare without case; bytes from 0x80 up compare exactly.
inline bool iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    return true;
}

// Ordinal order of the upper-cased names, ties broken by the bytes as written.
inline bool listingLess(const std::string& a, const std::string& b)
{
    std::string ua = upperAscii(a), ub = upperAscii(b);
    if (ua != ub)
        return ua < ub;
    return a < b;
}

inline std::string_view trimBlanks(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

inline std::string nativeJoin(std::string_view dir, std::string_view name)
{
    std::string r(dir);
    if (r.empty() || r.back() != '/')
        r += '/';
    r += name;
    return r;
}

// Native parent folder and last component of a native path.
inline std::string nativeParent(std::string_view p)
{
    auto pos = p.find_last_of('/');
    if (pos == std::string_view::npos)
        return ".";
    if (pos == 0)
        return "/";
    return std::string(p.substr(0, pos));
}
inline std::string nativeName(std::string_view p)
{
    auto pos = p.find_last_of('/');
    return std::string(pos == std::string_view::npos ? p : p.substr(pos + 1));
}

// Owner-write bit clear = read-only, also for root.
bool isReadOnlyMode(unsigned mode);

// Case-insensitive lookup of `name` in the native folder `dir` (exact name
// first). Empty when nothing matches or the folder cannot be read.
std::string findEntry(const std::string& dir, std::string_view name);

// Windows path -> (native folder, pattern/last component as written).
struct SplitPath {
    std::string folderWin;  // Windows form of the folder part ("" = current folder)
    std::string last;       // last component
};
SplitPath splitLast(std::string_view windowsPath);

// Counted by every change that this layer makes to a file (see localWriteCount).
void noteLocalWrite();

}  // namespace plat::detail
