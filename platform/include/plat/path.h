// Windows paths on a POSIX file system: drive map, case-insensitive
// resolution, current folder per process, short names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plat/error.h"

namespace plat {

enum class PathMode {
    Existing,   // every component must exist (missing file -> 2, missing folder -> 3)
    ForCreate,  // folders must exist (else 3); last component may be new; an existing case variant is reused
    Lexical     // resolve existing components case-insensitively, keep the rest as written
};

// "\" or "/" accepted; relative paths are taken from the current directory.
Result<std::string> toNative(std::string_view windowsPath, PathMode mode = PathMode::Lexical);
// "/x/y" -> "C:\x\y" per the drive map (longest root wins).
std::string toWindows(std::string_view nativePath);

std::string programFolder();     // Windows form, no trailing "\" except at a root
std::string currentDirectory();  // Windows form
Result<void> setCurrentDirectory(std::string_view windowsPath);
Result<void> changeDrive(char letter);
std::string GetWindowsDirectory();  // Windows form of settings().windowsFolder
char GetWindowsDrive();

// Windows API shape: returns the length copied, or the size needed when the
// buffer is too small (nothing copied), 0 on failure (missing file -> code 2).
std::uint32_t GetShortPathName(const char* longPath, char* buffer, std::uint32_t size, Code* err = nullptr);

// folder + "\" + name; refuses a name with a drive, a root or ".." (123).
Result<std::string> joinContained(std::string_view folder, std::string_view name);
std::string appendSlash(std::string_view windowsFolder);  // adds "\" when missing

// Forget cached folder listings (tests, after changing the drive map).
void clearPathCache();

}  // namespace plat
