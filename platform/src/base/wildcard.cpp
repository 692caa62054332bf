/*
 * Matches names against DOS-style patterns, and lists or deletes the matching files of one folder.
 * findFiles splits the pattern, turns the folder part into a native path and puts each directory
 * entry through wildcardMatch with the last part. deleteFiles takes the finished list from
 * findFiles before it removes anything, so the deletions cannot disturb the directory scan.
 */
#include "plat/wildcard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files_internal.h"
#include "plat/path.h"

namespace plat {
namespace {

bool hasWild(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Plain glob: "*" any run (also empty), "?" exactly one byte, ASCII case ignored.
bool glob(std::string_view p, std::string_view n)
{
    // star is the last "*" seen and mark the name position its run currently ends at. On a
    // mismatch the run grows by one byte and matching resumes after the star. For "a*c" and
    // "abcbc" mark goes 1, 2, 3, 4: the "c" at 2 fits, but the name goes on, so the run grows
    // until the final "c" fits. Only the latest star needs retrying.
    std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || detail::upperAscii(p[pi]) == detail::upperAscii(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    // The name is used up; stars left in the pattern match the empty run.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Names starting with "." are hidden: only their exact name finds them.
    if (name.front() == '.')
        return !hasWild(pattern) && detail::iequals(pattern, name);
    if (pattern == "*" || pattern == "*.*")
        return true;
    // "name.*" also finds "name".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        glob(pattern.substr(0, pattern.size() - 2), name))
        return true;
    // A trailing "." asks for names without an extension.
    if (!pattern.empty() && pattern.back() == '.') {
        // "*." becomes "*" and finds "makefile" but not "a.txt". A pattern of dots alone becomes
        // empty and matches nothing.
        while (!pattern.empty() && pattern.back() == '.')
            pattern.remove_suffix(1);
        return name.find('.') == std::string_view::npos && glob(pattern, name);
    }
    return glob(pattern, name);
}

Result<std::vector<std::string>> findFiles(std::string_view pattern, bool includeFolders)
{
    detail::SplitPath sp = detail::splitLast(pattern);
    // "*" and "?" are let through as wildcards. The unsigned type keeps bytes above 0x7F from
    // counting as control characters.
    for (unsigned char c : sp.last)
        if (c < 0x20 || std::strchr("<>:\"|", c))
            return fail(kInvalidName);
    std::string folderWin = sp.folderWin.empty() ? currentDirectory() : sp.folderWin;
    auto dir = toNative(folderWin, PathMode::Existing);
    // What was looked up is the folder, so its absence is a missing path, not a missing file.
    if (!dir)
        return fail(dir.error() == kFileNotFound ? kPathNotFound : dir.error());
    std::vector<std::string> out;
    // Checked after the folder, so a missing folder is still an error while a pattern without a
    // last part gives an empty list.
    if (sp.last.empty())
        return out;
    DIR* d = ::opendir(dir->c_str());
    if (!d)
        return fail(errno == ENOTDIR || errno == ENOENT ? kPathNotFound : codeFromErrno(errno));
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (!wildcardMatch(sp.last, name))
            continue;
        struct stat st {};
        // Flag 0 follows links: a link to a file is listed as a file, and a dangling link is
        // skipped.
        if (::fstatat(::dirfd(d), name.c_str(), &st, 0) != 0)
            continue;
        if (S_ISREG(st.st_mode) || (includeFolders && S_ISDIR(st.st_mode)))
            out.push_back(std::move(name));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), detail::listingLess);
    return out;
}

DeleteFilesResult deleteFiles(std::string_view pattern)
{
    DeleteFilesResult r;
    auto names = findFiles(pattern, false);
    if (!names) {
        r.firstError = names.error();
        return r;
    }
    detail::SplitPath sp = detail::splitLast(pattern);
    std::string folderWin = sp.folderWin.empty() ? currentDirectory() : sp.folderWin;
    auto dir = toNative(folderWin, PathMode::Existing);
    if (!dir) {
        r.firstError = dir.error();
        return r;
    }
    for (const auto& name : *names) {
        ++r.matched;
        std::string p = detail::nativeJoin(*dir, name);
        struct stat st {};
        Code err = 0;
        // unlink goes by the permissions of the folder, not of the file, so a read-only file has
        // to be refused here.
        if (::stat(p.c_str(), &st) != 0)
            err = codeFromErrno(errno);
        else if (detail::isReadOnlyMode(st.st_mode))
            err = kAccessDenied;
        else if (::unlink(p.c_str()) != 0)
            err = codeFromErrno(errno);
        if (err) {
            // One failure does not stop the rest. With three matches of which one is read-only,
            // matched is 3, deleted is 2 and firstError is kAccessDenied.
            if (!r.firstError)
                r.firstError = err;
        } else {
            ++r.deleted;
        }
    }
    return r;
}

}  // namespace plat
