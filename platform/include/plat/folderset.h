// Replacing a whole folder of files as one. The new set is built in a
// sibling folder and swapped in by one rename, so a crash leaves either the
// whole old set or the whole new set in the folder, never a mixture.
#pragma once

#include <string>
#include <string_view>

#include "plat/error.h"

namespace plat {

class FolderSetWriter {
public:
    // Starts a new set for the folder (Windows form, a final "\" optional).
    // keepOld: the new set starts as a copy of the folder's present files,
    // so that what this writer does not write again stays as it was. A
    // leftover of an interrupted earlier writer is cleared first.
    static Result<FolderSetWriter> begin(std::string_view folder, bool keepOld);
    FolderSetWriter(FolderSetWriter&&) noexcept;
    FolderSetWriter& operator=(FolderSetWriter&&) noexcept;
    FolderSetWriter(const FolderSetWriter&) = delete;
    FolderSetWriter& operator=(const FolderSetWriter&) = delete;
    ~FolderSetWriter();  // abandons the new set unless committed

    // Where the new set is written (Windows form, with its final "\").
    const std::string& staged() const { return stagedWin_; }
    // Swaps the new set in (the folder is created when it was missing), then
    // removes the old set.
    Result<void> commit();
    void abandon();

    // Clears what an interrupted writer left beside the folder; a folder
    // whose old set was moved aside and never replaced gets it back.
    static void recover(std::string_view folder);

private:
    FolderSetWriter() = default;
    std::string target_, staged_, stagedWin_;  // native, native, Windows
    bool done_ = true;
};

// Steps that change what a folder holds (a file renamed into place, a folder
// set swapped, a file deleted) call this hook first when one is installed:
// tests stop a writer at a chosen step with it.
using FileStepHook = void (*)();
void setFileStepHook(FileStepHook hook);

namespace detail {
void fileStep();
}

}  // namespace plat
