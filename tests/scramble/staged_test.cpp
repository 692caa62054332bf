// The staged installation: INI/ holds the enciphered INI set made from data/,
// and a copy of it deciphers back to those sources with the shipped key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "plat/ini.h"
#include "plat/testing.h"
#include "runproc.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kIniSet = {"bittbl.ini",   "code.ini",   "ctrldata1.ini", "disppgm1.ini", "machine.ini",
                                          "mes_text.ini", "kavora.ini", "pgm_text1.ini", "k517v.ini"};

std::string lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Lower-case name -> path of the INI-set sources in data/.
std::map<std::string, fs::path> dataSources()
{
    std::map<std::string, fs::path> out;
    for (const auto& e : fs::directory_iterator(fs::path(std::getenv("KV_SOURCE_DIR")) / "data"))
        if (std::string n = lower(e.path().filename().string());
            std::find(kIniSet.begin(), kIniSet.end(), n) != kIniSet.end())
            out[n] = e.path();
    return out;
}

fs::path findNoCase(const fs::path& dir, const std::string& name)
{
    for (const auto& e : fs::directory_iterator(dir))
        if (lower(e.path().filename().string()) == lower(name))
            return e.path();
    return {};
}

}  // namespace

TEST(StagedInstallation, IniSetDeciphersToItsSources)
{
    const fs::path install = std::getenv("KV_INSTALL_DIR");
    const auto sources = dataSources();
    ASSERT_EQ(sources.size(), kIniSet.size()) << "data/ holds the whole INI set";
    for (const auto& [name, src] : sources)
        EXPECT_TRUE(fs::exists(install / "INI" / name)) << name;

    plat::testing::ScopedEnv env;
    const fs::path F = fs::path(env.path()) / "F";
    fs::create_directories(F);
    for (const char* f : {"libscramble.so", "scramble.ini", "scramble.key"})
        fs::copy_file(install / f, F / f);
    fs::copy(install / "INI", F / "INI");

    // The key beside the library, as installed.
    auto r =
        kvtest::runProgram({CALL_FILE2ENC_DEC, (F / "libscramble.so").string(), F.string()}, {"SCRAMBLE_KEY_FILE="});
    EXPECT_EQ(r.out, "0\n");  // the shipped request names no communicator files
    EXPECT_EQ(r.err, "");     // every file of the set was found
    EXPECT_EQ(r.out.find("Qm7"), std::string::npos);
    for (const auto& [name, src] : sources)
        EXPECT_EQ(plat::testing::readAll((F / name).string()), plat::testing::readAll(src.string())) << name;
}

TEST(StagedInstallation, RequestFileKeyAndConverter)
{
    const std::string install = std::getenv("KV_INSTALL_DIR");
    const std::string ini = plat::testing::readAll(install + "/scramble.ini");
    plat::testing::ScopedEnv env;
    EXPECT_EQ(plat::profileString("option", "data_id", "", 256, install + "/scramble.ini"), "CUR");
    EXPECT_EQ(ini.find("[result]"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((install + "/scramble.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // kavora starts the converter by the name Meltsys.ini gives.
    fs::path meltsys = findNoCase(install, "Meltsys.ini");
    ASSERT_FALSE(meltsys.empty()) << "Meltsys.ini is not staged";
    std::string exe = plat::profileString("MELTRIN", "convexename", "NULL", 1100, meltsys.string());
    EXPECT_EQ(exe, "QUASTRAN");
    struct stat x {};
    EXPECT_EQ(::stat((install + "/KAVORA01/" + exe).c_str(), &x), 0);
    EXPECT_TRUE(x.st_mode & S_IXUSR);
}
