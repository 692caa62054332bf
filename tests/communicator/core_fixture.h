// A program folder in a scratch environment: MELTRIN.INI, a small message
// catalogue, the program state and its logic wired to a scripted link and
// scripted message boxes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "fake_link.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/settings.h"
#include "plat/testing.h"
#include "program/program.h"
#include "program/shared_procs.h"

namespace commtest {

// One 128-byte record: text padded with `pad`, style at 120.
inline std::string record(std::string_view text, int style, char pad = ' ')
{
    // The first resize pads short text and also cuts text longer than 120 characters, so the style
    // stays at its fixed place. It is written low byte first: 48 gives the bytes 0x30 and 0x00.
    // Six zero bytes then fill the record up to 128.
    std::string r(text);
    r.resize(120, pad);
    r += char(style & 0xFF);
    r += char((style >> 8) & 0xFF);
    r.resize(128, '\0');
    return r;
}

// Records are numbered from 1, so number 8 starts at byte 896; numbers left out stay all zero.
// Each n must lie within 1 to count and each text must be exactly 128 bytes, or replace() would
// shift the records behind it.
inline std::string catalogue(const std::map<int, std::string>& recs, int count = 180)
{
    std::string out(std::size_t(count) * 128, '\0');
    for (auto& [n, r] : recs)
        out.replace(std::size_t(n - 1) * 128, 128, r);
    return out;
}

// Keeps the last value of each call and counts the others, so that a test can see what the program
// asked of its window without having one. processEvents does nothing; a test that wants something
// to happen during a status run sets onRunStatus.
struct NullView : comm::ProgramView {
    std::string caption, text;
    int statusRuns = 0, offScreen = 0;
    bool enabled = true;
    std::function<void()> onRunStatus;
    comm::MainScreenTexts menus;
    void setCaption(const std::string& c) override { caption = c; }
    void setEditorText(const std::string& t) override { text = t; }
    void applyMenus(const comm::MainScreenTexts& m) override { menus = m; }
    void moveOffScreen() override { ++offScreen; }
    void processEvents() override {}
    void runStatus() override
    {
        // Counted before the callback, so that the callback can tell by the number which run it is
        // in.
        ++statusRuns;
        if (onRunStatus)
            onRunStatus();
    }
    void setEnabled(bool on) override { enabled = on; }
};

class ProgramFixture : public ::testing::Test {
protected:
    // The order matters: the message file and MELTRIN.INI must be in the folder before the profile
    // and the program are built on them, and the ini path is taken from the state after its folder
    // has been set.
    void SetUp() override
    {
        // The cache outlives a single test, so entries left by the one before must go first.
        plat::ini::clearCache();
        env.write("P/msgdat/message.dat", catalogue({{8, record("Cannot read.", 16)},
                                                     {101, record("", 48)},  // 120 blanks: no entry
                                                     {104, record("Save?", 0)},
                                                     {105, record("Too long.", 48)},
                                                     {111, record("Nothing to send.", 48)},
                                                     {151, record("The transfer ended normally.", 64)},
                                                     {60, record("ABC\0DEF", 16)}}));
        st.setProgramFolder(env.winPath() + "\\P");
        env.write("P/MELTRIN.INI", shippedIni());
        profile = std::make_unique<comm::MeltrinProfile>(st.g_IniPath);
        prog = std::make_unique<comm::Program>(st, *profile, link, sleeper, dialogs);
        ASSERT_TRUE(prog->LoadMainScreenTexts(view.menus));
    }
    static std::string shippedIni()
    {
        // KV_SOURCE_DIR must be set in the environment of the test run. If the file cannot be read
        // the result is an empty string, and the fixture then writes an empty MELTRIN.INI.
        std::string src = std::string(std::getenv("KV_SOURCE_DIR")) + "/data/communicator/MELTRIN.INI";
        auto b = plat::readFile(plat::toWindows(src));
        return b ? *b : std::string();
    }
    std::string P(std::string_view rel = {}) const { return env.path() + "/P/" + std::string(rel); }
    // The marker lets a test tell a file that is absent from one that is empty.
    std::string read(std::string_view rel) const
    {
        auto b = plat::readFile(plat::toWindows(P(rel)));
        return b ? *b : std::string("<missing>");
    }
    bool exists(std::string_view rel) const { return plat::exists(plat::toWindows(P(rel))); }
    std::string ini(std::string_view sec, std::string_view key) { return profile->read(sec, key, "<none>", 512); }
    // A null key deletes the section, a null value the key.
    void setIni(const char* sec, const char* key, const char* value)
    {
        plat::WritePrivateProfileString(sec, key, value, st.g_IniPath.c_str());
    }

    // Members are destroyed in reverse order: prog goes before the state, profile, link, sleeper
    // and dialogs it was built with, and the scratch folder goes last.
    plat::testing::ScopedEnv env;
    comm::CommState st;
    std::unique_ptr<comm::MeltrinProfile> profile;
    FakeLink link;
    RecordingSleeper sleeper;
    ui::ScriptedFileDialogs dialogs;
    std::unique_ptr<comm::Program> prog;
    NullView view;
};

}  // namespace commtest
