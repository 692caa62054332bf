// Test support: a scratch environment with its own platform settings.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::testing {

// RAII: a fresh scratch folder (under $KV_TEST_TMP, else mkdtemp in /tmp),
// its own platform.ini (KAVORA_PLATFORM_INI points at it; drive C: -> "/"),
// runtime and Windows folders inside the scratch. Restores the environment
// and reloads the settings on destruction; the scratch folder is removed.
class ScopedEnv {
public:
    ScopedEnv();
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    const std::string& path() const { return path_; }  // native scratch folder
    std::string winPath() const;                       // its Windows form
    // Writes the key into the scratch platform.ini and reloads the settings.
    void setSetting(std::string_view section, std::string_view key, std::string_view value);
    // Writes a file (creating folders) below the scratch folder; returns its native path.
    std::string write(std::string_view relPath, std::string_view bytes);

private:
    void saveIni();
    std::string path_, ini_;
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections_;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> savedEnv_;
    std::string savedCwd_;
};

// The whole of a file's bytes ("" when it cannot be read).
std::string readAll(const std::string& nativePath);

// A text's lines, ended by LF or CR LF; the line end is not kept and a last
// line end gives no empty line after it.
std::vector<std::string> linesOf(const std::string& text);

// How a child of runKilledAtFileStep ended: killed at its step, done with
// `body` true, or anything else (body false, another signal, no fork).
enum class StepEnd { Killed, Done, Failed };

// Runs `body` in a forked child that kills itself (SIGKILL) on reaching its
// `step`-th file step (a rename, unlink or folder swap of the platform's
// writers), as a power cut or a kill would stop it there.
StepEnd runKilledAtFileStep(int step, const std::function<bool()>& body);

// RAII: folder sets swap without the exchange rename (the old set moved
// aside, then the new one renamed in), as on a file system that has none.
class ScopedSwapFallback {
public:
    ScopedSwapFallback();
    ~ScopedSwapFallback();
    ScopedSwapFallback(const ScopedSwapFallback&) = delete;
    ScopedSwapFallback& operator=(const ScopedSwapFallback&) = delete;
};

// RAII: how long a folder set's lock is waited for (the default otherwise).
class ScopedFolderSetWait {
public:
    explicit ScopedFolderSetWait(int milliseconds);
    ~ScopedFolderSetWait();
    ScopedFolderSetWait(const ScopedFolderSetWait&) = delete;
    ScopedFolderSetWait& operator=(const ScopedFolderSetWait&) = delete;
};

}  // namespace plat::testing
