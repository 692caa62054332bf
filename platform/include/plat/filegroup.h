// Files that belong together (a data file, its further generations, its
// descriptor) placed as one group: each written in full beside its final name
// and synced, then an intent naming the group, then the renames, then the
// intent removed. An interrupted group is rolled forward by rollFileGroup, or
// thrown away by discardFileGroup: after either, the group is all old or all
// new and no staged file is left.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plat/error.h"

namespace plat {

class FileGroupWriter {
public:
    // `intentPath` (Windows form) names the intent file of this group.
    explicit FileGroupWriter(std::string_view intentPath);
    ~FileGroupWriter();
    FileGroupWriter(const FileGroupWriter&) = delete;
    FileGroupWriter& operator=(const FileGroupWriter&) = delete;

    // Writes `bytes` beside `finalPath` (Windows form) and syncs it; the first
    // call records the group as not yet to be placed.
    Result<void> stage(std::string_view finalPath, std::string_view bytes);
    // Every staged file renamed into place, then the intent removed.
    Result<void> commit();
    // The staged files and the intent removed; nothing placed.
    void abandon();

private:
    Result<void> writeIntent(bool place);
    std::string intent_;                                      // native
    std::vector<std::pair<std::string, std::string>> files_;  // native final, native staged
    bool open_ = false;
};

// The name a staged file has beside its final one (native or Windows form).
std::string stagedNameOf(std::string_view finalPath);

// Finishes what an intent left: a group recorded as to be placed is renamed
// into place, one that is not has its staged files removed; then the intent
// goes. Nothing when there is no intent. False when one is there and could not
// be finished.
bool rollFileGroup(std::string_view intentPath);
// Removes an intent and every staged file it names, placing nothing.
void discardFileGroup(std::string_view intentPath);

}  // namespace plat
