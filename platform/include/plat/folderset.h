// Replacing a whole folder of files as one. The new set is built in a
// sibling folder and swapped in by one rename, so a crash leaves either the
// whole old set or the whole new set in the folder, never a mixture.
//
// A folder that is a symbolic link is followed: the set is built, swapped
// and recovered beside the folder the link leads to, and the link stays.
//
// Every set has a lock file beside it ("<set>.~lock", made 0666 less the
// umask and left in place while the set exists). A writer holds it
// exclusive from begin() to the end of commit() or abandon(); what an
// interrupted writer left is cleared only while it is held exclusive; a
// reader holds it shared while it reads. The kernel drops a dead holder's
// lock, and the next holder clears what it left.
#pragma once

#include <string>
#include <string_view>

#include "plat/error.h"
#include "plat/fd.h"

namespace plat {

class FolderSetWriter {
public:
    // Starts a new set for the folder (Windows form, a final "\" optional).
    // keepOld: the new set starts as a copy of the folder's present files
    // (links inside it stay links), so that what this writer does not write
    // again stays as it was. Waits a while for a reader or writer that holds
    // the set; a leftover of an interrupted earlier writer is cleared first.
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
    // whose old set was moved aside and never replaced gets it back. Waits
    // a while for a live writer of the set; false when it could not be done.
    static bool recover(std::string_view folder);
    // recover() for every set in the folder that has something left beside
    // it ("X.~old", "X.~new"), each under its own lock; a set that a live
    // writer holds is left to it.
    static void recoverAll(std::string_view parentFolder);

private:
    FolderSetWriter() = default;
    Result<void> swapIn();
    void release();
    std::string target_, staged_, stagedWin_;  // native, native, Windows
    Fd lock_;
    bool done_ = true;
};

// A set held for reading: what an interrupted writer left is cleared first,
// then the lock is held shared until the holder goes, so that no writer
// swaps the set meanwhile. Fails only when a live writer keeps the set
// longer than the wait; a set whose lock file cannot be opened or made is
// read as it stands, without clearing anything.
class FolderSetReader {
public:
    static Result<FolderSetReader> open(std::string_view folder);
    bool locked() const { return lock_.valid(); }

private:
    FolderSetReader() = default;
    Fd lock_;
};

// Steps that change what a folder holds (a file renamed into place, a folder
// set swapped, a file deleted) call this hook first when one is installed:
// tests stop a writer at a chosen step with it.
using FileStepHook = void (*)();
void setFileStepHook(FileStepHook hook);

namespace detail {
void fileStep();
// Test switches (plat::testing): the swap without the exchange rename, and
// how long a set's lock is waited for.
constexpr int kFolderSetWaitMs = 30000;
void setFolderSwapFallback(bool on);
void setFolderSetWait(int milliseconds);
}  // namespace detail

}  // namespace plat
