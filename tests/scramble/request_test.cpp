// file2enc_dec through the real library, loaded by absolute path in a child
// process (call_file2enc_dec) that runs in a fixture folder F.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <map>

#include "hex_text.h"
#include "plat/folderset.h"
#include "plat/testing.h"
#include "request.h"
#include "runproc.h"
#include "scramble/cipher.h"

namespace fs = std::filesystem;

namespace {

const std::string kKey = "Qm7#pZe";

// The nine INI-set files as a user's folder holds them (mixed case).
const std::vector<std::string> kIniSet = {"Bittbl.ini",   "Code.ini",   "Ctrldata1.ini", "DispPgm1.ini", "Machine.ini",
                                          "Mes_Text.ini", "kavora.ini", "Pgm_Text1.ini", "K517V.ini"};

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF.
std::string lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

using scramble_test::hex;

using Tree = std::map<std::string, std::string>;  // relative path -> bytes ("/" for a folder)

// Builds the text of scramble.ini. Entries stay in the order they were first set, so a test can
// take baseIni() and change or drop single keys.
class Ini {
public:
    // An existing key gets its new value in place, so no key appears twice in a section. Returns
    // the object itself, which lets calls be chained.
    Ini& set(const std::string& section, const std::string& key, const std::string& value)
    {
        for (auto& e : entries_)
            if (e[0] == section && e[1] == key) {
                e[2] = value;
                return *this;
            }
        entries_.push_back({section, key, value});
        return *this;
    }
    Ini& remove(const std::string& section, const std::string& key)
    {
        std::erase_if(entries_, [&](const auto& e) { return e[0] == section && e[1] == key; });
        return *this;
    }
    // Each section is written once, at the place of its first entry, even when its keys were set
    // at different times. Lines end in CR LF.
    std::string text() const
    {
        std::string out, cur;
        std::vector<std::string> order;
        for (const auto& e : entries_)
            if (std::find(order.begin(), order.end(), e[0]) == order.end())
                order.push_back(e[0]);
        for (const auto& s : order) {
            out += "[" + s + "]\r\n";
            for (const auto& e : entries_)
                if (e[0] == s)
                    out += e[1] + "=" + e[2] + "\r\n";
        }
        return out;
    }

private:
    std::vector<std::array<std::string, 3>> entries_;
};

// A complete request that succeeds as it stands; the tests vary it. The paths use backslashes and
// are taken from the current folder, so "\INI\" means F/INI.
Ini baseIni(const std::string& sw, const std::string& dataId)
{
    Ini i;
    i.set("option", "switch", sw).set("option", "data_id", dataId);
    // The plain INI files lie in F itself and the enciphered ones in F/INI: "/s" goes from the
    // first to the second, "/r" back.
    i.set("path", "INI_enc_path", "\\").set("path", "INI_dec_path", "\\INI\\");
    // enc_path is the plain side of the data files: "/e" reads DATA and writes a store, "/d" and
    // "/D" go the other way. data_id chooses between the two stores of the next line.
    i.set("path", "meltrin_path", "\\Communicator\\").set("path", "enc_path", "\\DATA\\");
    i.set("path", "MRS_dec_path", "\\MRS\\").set("path", "CUR_dec_path", "\\CUR\\");
    i.set("path", "FDS_enc_path", "\\TEMP\\");
    i.set("meltrin", "file1", "a.dat").set("meltrin", "file2", "b.dat");
    // num says how many of the keys ext1, ext2 and so on are read.
    i.set("file_ext", "num", "2").set("file_ext", "ext1", "lnk").set("file_ext", "ext2", "bck");
    i.set("file_ext", "fds", "fds");
    return i;
}

class RequestTest : public ::testing::Test {
protected:
    // Also called directly by a test that has deleted F and needs the folders and the key file
    // again.
    void SetUp() override
    {
        F = env.path() + "/F";
        fs::create_directories(F);
        for (const char* d : {"INI", "Communicator", "DATA", "MRS", "CUR", "TEMP"})
            fs::create_directories(F + "/" + d);
        put("scramble.key", kKey + "\n");
    }

    // Makes the parent folders too, and writes in binary so that CR LF and zero bytes arrive
    // unchanged.
    void put(const std::string& rel, std::string_view bytes)
    {
        fs::path p = fs::path(F) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string get(const std::string& rel) const { return plat::testing::readAll(F + "/" + rel); }
    bool has(const std::string& rel) const { return fs::exists(F + "/" + rel); }

    // Replaces the whole file, so a [result] section from an earlier call is gone before the next
    // one.
    void request(const Ini& ini) { put("scramble.ini", ini.text()); }

    // Runs the export in F; the printed result, stderr into `err`.
    std::string call(const std::vector<std::string>& env = {})
    {
        std::vector<std::string> e = {"SCRAMBLE_KEY_FILE=" + F + "/scramble.key"};
        e.insert(e.end(), env.begin(), env.end());
        auto r = kvtest::runProgram({CALL_FILE2ENC_DEC, LIBSCRAMBLE, F}, e);
        err = r.err;
        // The status is that of the helper program: 0 means the library was loaded and the export
        // called. What the export returned is the printed text, "-1" for success and "0" for a
        // refused or broken-off request.
        EXPECT_EQ(r.status, 0) << r.err;
        // Checked on every call: the key text must not appear in either output stream.
        EXPECT_EQ(r.out.find(kKey), std::string::npos);
        EXPECT_EQ(r.err.find(kKey), std::string::npos);
        // Cuts the newline after the number; without the test for empty output the size minus one
        // would wrap round.
        return r.out.empty() ? r.out : r.out.substr(0, r.out.size() - 1);
    }

    // A snapshot for comparing: two trees are equal only when names, bytes and folders all agree.
    // Without an argument it covers the whole of F.
    Tree tree(const std::string& root = {}) const
    {
        Tree t;
        const std::string base = root.empty() ? F : root;
        for (const auto& e : fs::recursive_directory_iterator(base)) {
            std::string rel = fs::relative(e.path(), base).string();
            t[rel] = e.is_directory() ? "/" : plat::testing::readAll(e.path().string());
        }
        return t;
    }

    // Tells about the last call only if request() was used before it, since that writes the file
    // without a [result] section.
    bool resultWritten() const { return get("scramble.ini").find("[result]") != std::string::npos; }

    void putIniSet()
    {
        // Each file has its own text, so a mix-up between two files shows. The first line is the
        // name in brackets, which a later test looks for.
        for (const auto& n : kIniSet)
            put(n, "[" + n + "]\r\nkey=value of " + n + "\r\n");
        put("Communicator/a.dat", "communicator a");
        put("Communicator/b.dat", "communicator b\r\n");
    }

    plat::testing::ScopedEnv env;
    std::string F, err;
};

TEST_F(RequestTest, KnownAnswerThroughTheExport)
{
    Ini ini = baseIni("/e", "CUR");
    ini.set("path", "enc_path", "\\p\\").set("path", "CUR_dec_path", "\\c\\");
    // With num at 1 the absent ext2 is not asked for; with num at 2 the request would end with 0.
    ini.set("file_ext", "num", "1").remove("file_ext", "ext2");
    request(ini);
    put("p/x.lnk", "ABCDEFGHIJKLM");
    fs::create_directories(F + "/c");
    EXPECT_EQ(call(), "-1");
    EXPECT_EQ(hex(get("c/x.lnk")), "0D0000000C77961CBA3D5E50D50131AE6F4AA025");
    EXPECT_NE(get("scramble.ini").find("[result]\r\nfile2enc_dec=true"), std::string::npos);

    // With the plain file gone, the text found after the second call can only come from
    // deciphering the store.
    fs::remove(F + "/p/x.lnk");
    request(ini.set("option", "switch", "/D"));
    EXPECT_EQ(call(), "-1");
    EXPECT_EQ(get("p/x.lnk"), "ABCDEFGHIJKLM");
    EXPECT_EQ(err, "");
}

TEST_F(RequestTest, SizeRuleAndRoundTrip)
{
    const std::size_t sizes[] = {0, 1, 7, 8, 9, 16, 17};
    // Four bytes of length plus the data rounded up to 8: 9 gives 4 + 16 = 20, 17 gives 4 + 24 =
    // 28.
    const std::size_t expect[] = {4, 12, 12, 12, 20, 20, 28};
    for (std::size_t n : sizes) {
        std::string plain;
        // Bytes from 0xF0 upwards, beyond ASCII; in the 17-byte file the last one wraps to 0x00.
        for (std::size_t i = 0; i < n; ++i)
            plain.push_back(static_cast<char>(0xF0 + i));
        put("DATA/n" + std::to_string(n) + ".lnk", plain);
    }
    request(baseIni("/e", "CUR"));
    EXPECT_EQ(call(), "-1");
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        std::string enc = get("CUR/n" + std::to_string(sizes[i]) + ".lnk");
        EXPECT_EQ(enc.size(), expect[i]);
        EXPECT_EQ(hex(enc.substr(0, 4)), hex(std::string{static_cast<char>(sizes[i]), 0, 0, 0}));
    }
    // Taken before DATA is emptied, so the closing comparison also catches files that are absent
    // or extra after the way back.
    Tree before = tree(F + "/DATA");
    fs::remove_all(F + "/DATA");
    fs::create_directories(F + "/DATA");
    request(baseIni("/D", "CUR"));
    EXPECT_EQ(call(), "-1");
    EXPECT_EQ(tree(F + "/DATA"), before);
}

TEST_F(RequestTest, RefusedBeforeAnyFileIsTouched)
{
    putIniSet();
    put("DATA/x.lnk", "data");
    struct Case {
        const char* what;
        Ini ini;
        std::string key;  // key file contents; "-" = no key file
        const char* err;
    };
    Ini noDataId = baseIni("/s", "CUR");
    noDataId.remove("option", "data_id");
    Ini noDecPath = baseIni("/s", "CUR");
    noDecPath.remove("path", "INI_dec_path");
    Ini longPath = baseIni("/e", "CUR");
    // 302 characters with both backslashes.
    longPath.set("path", "CUR_dec_path", "\\" + std::string(300, 'c') + "\\");
    // The long switch has 12 characters and the long data_id 16; both are refused. Only the key
    // failures print a message, the other refusals are silent.
    const Case cases[] = {
        {"no data_id", noDataId, kKey, ""},
        {"data_id NULL", baseIni("/s", "NULL"), kKey, ""},
        {"no INI_dec_path", noDecPath, kKey, ""},
        {"key missing", baseIni("/s", "CUR"), "-", "CIPHER KEY NOT SET\n"},
        {"key of 6", baseIni("/s", "CUR"), "Qm7#pZ\n", "CIPHER KEY NOT SET\n"},
        {"key of 8", baseIni("/s", "CUR"), "Qm7#pZeX", "CIPHER KEY NOT SET\n"},
        {"switch /x", baseIni("/x", "CUR"), kKey, ""},
        {"switch of 12", baseIni("/s0123456789", "CUR"), kKey, ""},
        {"data_id of 16", baseIni("/e", "CUR456789012345X"), kKey, ""},
        {"path filling the buffer", longPath, kKey, ""},
    };
    for (const auto& c : cases) {
        request(c.ini);
        fs::remove(F + "/scramble.key");
        if (c.key != "-")
            put("scramble.key", c.key);
        // Taken after the request and key file are in place, so it also shows that a refused
        // request adds no [result] to scramble.ini.
        Tree before = tree();
        EXPECT_EQ(call(), "0") << c.what;
        EXPECT_EQ(err, c.err) << c.what;
        EXPECT_EQ(tree(), before) << c.what;
    }
}

TEST_F(RequestTest, EncipherThenDecipherTheIniSet)
{
    putIniSet();
    // Taken before the request is written; below it serves as the table of original contents by
    // name.
    const Tree plain = tree();
    request(baseIni("/s", "CUR"));
    EXPECT_EQ(call(), "-1");
    EXPECT_EQ(err, "");
    for (const auto& n : kIniSet) {
        // "/s" moves rather than copies: the plain file goes away once its enciphered form lies in
        // INI under a lower-case name.
        EXPECT_FALSE(has(n)) << n;
        EXPECT_EQ(get("INI/" + lower(n)), scramble::EncipherBytes(kKey, plain.at(n))) << n;
    }
    // The two files named in the [meltrin] section are not enciphered but renamed with a leading
    // underscore.
    EXPECT_TRUE(has("Communicator/_a.dat") && has("Communicator/_b.dat"));
    EXPECT_FALSE(has("Communicator/a.dat") || has("Communicator/b.dat"));
    EXPECT_TRUE(resultWritten());

    // A stale plain copy of another case is replaced, not twinned.
    put("MES_TEXT.INI", "stale");
    request(baseIni("/r", "CUR"));
    EXPECT_EQ(call(), "-1");
    EXPECT_EQ(err, "");
    for (const auto& n : kIniSet) {
        std::string found;
        // Counts the names in F that are equal apart from case. Two would mean that the stale
        // MES_TEXT.INI or another spelling was left beside the new file.
        int variants = 0;
        for (const auto& e : fs::directory_iterator(F))
            if (lower(e.path().filename().string()) == lower(n)) {
                ++variants;
                found = plat::testing::readAll(e.path().string());
            }
        EXPECT_EQ(variants, 1) << n;
        EXPECT_EQ(found, plain.at(n)) << n;
        EXPECT_TRUE(has("INI/" + lower(n))) << n;
    }
    EXPECT_EQ(get("Communicator/a.dat"), plain.at("Communicator/a.dat"));
    EXPECT_EQ(get("Communicator/b.dat"), plain.at("Communicator/b.dat"));
    // "/r" brings back a.dat and b.dat but keeps the underscore copies, just as it keeps the
    // enciphered files in INI.
    EXPECT_TRUE(has("Communicator/_a.dat") && has("Communicator/_b.dat"));
}

TEST_F(RequestTest, UpperCaseSwitchesActAsLowerCase)
{
    std::map<std::string, Tree> after;
    for (std::string sw : {"/s", "/S"}) {
        // Both rounds must start from the same state, otherwise the trees could differ for reasons
        // other than the case of the switch.
        fs::remove_all(F);
        SetUp();
        putIniSet();
        request(baseIni(sw, "CUR"));
        EXPECT_EQ(call(), "-1");
        after[sw] = tree();
        // scramble.ini holds the switch itself, so it differs between the rounds and is left out
        // of the comparison.
        after[sw].erase("scramble.ini");
        request(baseIni(sw == "/s" ? "/r" : "/R", "CUR"));
        EXPECT_EQ(call(), "-1");
        after[sw + "r"] = tree();
        after[sw + "r"].erase("scramble.ini");
    }
    EXPECT_EQ(after["/s"], after["/S"]);
    EXPECT_EQ(after["/sr"], after["/Sr"]);
}

TEST_F(RequestTest, MissingIniFileIsReportedAndSkipped)
{
    putIniSet();
    fs::remove(F + "/K517V.ini");
    request(baseIni("/s", "CUR"));
    EXPECT_EQ(call(), "-1");
    EXPECT_EQ(err, "FILE CAN NOT FIND\n");
    // Nine files in the set less the removed one. The absent file costs one message and does not
    // change the result of -1.
    EXPECT_EQ(tree(F + "/INI").size(), 8u);
}

TEST_F(RequestTest, StoresAndTheFdsStep)
{
    // The two stores hold different texts under the same name x.lnk, so the deciphered file tells
    // which store was read.
    const std::string cur = scramble::EncipherBytes(kKey, "cur"), mrs = scramble::EncipherBytes(kKey, "mrs");
    put("CUR/x.lnk", cur);
    put("CUR/FuncText.bck", cur);
    put("MRS/x.lnk", mrs);
    put("MRS/FDS.fds", mrs);
    put("CUR/c.fds", cur);

    // data_id in lower case is not MRS; the FDS step still reads the MRS store.
    request(baseIni("/d", "mrs"));
    EXPECT_EQ(call(), "-1");
    EXPECT_EQ(get("DATA/x.lnk"), "cur");
    EXPECT_EQ(get("DATA/FuncText.bck"), "cur");
    EXPECT_EQ(get("TEMP/FDS.fds"), "mrs");
    // c.fds lies in the CUR store, which the FDS step does not read.
    EXPECT_FALSE(has("TEMP/c.fds"));

    // num=0: only the FDS files.
    fs::remove_all(F + "/DATA"), fs::remove_all(F + "/TEMP");
    fs::create_directories(F + "/DATA"), fs::create_directories(F + "/TEMP");
    request(baseIni("/d", "MRS").set("file_ext", "num", "0"));
    EXPECT_EQ(call(), "-1");
    EXPECT_TRUE(fs::is_empty(F + "/DATA"));
    EXPECT_EQ(get("TEMP/FDS.fds"), "mrs");

    // "/D": no FDS step.
    fs::remove(F + "/TEMP/FDS.fds");
    request(baseIni("/D", "MRS"));
    EXPECT_EQ(call(), "-1");
    EXPECT_EQ(get("DATA/x.lnk"), "mrs");
    EXPECT_TRUE(fs::is_empty(F + "/TEMP"));

    // ext2 missing: ext1 is done, then the request ends with 0.
    fs::remove_all(F + "/DATA");
    fs::create_directories(F + "/DATA");
    request(baseIni("/d", "CUR").remove("file_ext", "ext2"));
    EXPECT_EQ(call(), "0");
    EXPECT_EQ(get("DATA/x.lnk"), "cur");
    EXPECT_FALSE(has("DATA/FuncText.bck"));
    // A request that ends with 0 writes no result, even though its first extension has been
    // carried out.
    EXPECT_FALSE(resultWritten());

    // "/e": MRS only for exactly "MRS".
    put("DATA/new.lnk", "new");
    request(baseIni("/e", "MRS"));
    EXPECT_EQ(call(), "-1");
    EXPECT_TRUE(has("MRS/new.lnk"));
    // Must be checked before the next request, which puts the same file into CUR.
    EXPECT_FALSE(has("CUR/new.lnk"));
    request(baseIni("/e", "mrs"));
    EXPECT_EQ(call(), "-1");
    EXPECT_TRUE(has("CUR/new.lnk"));
}

TEST_F(RequestTest, DamagedSourcesKeepTheDestination)
{
    putIniSet();
    request(baseIni("/s", "CUR"));
    ASSERT_EQ(call(), "-1");
    put("kavora.ini", "K");
    // The length 4 is passed because the literal holds zero bytes and would otherwise end after
    // the first. The field claims 100 bytes and 16 follow.
    put("INI/kavora.ini", std::string("\x64\0\0\0", 4) + std::string(16, 'x'));
    request(baseIni("/r", "CUR"));
    EXPECT_EQ(call(), "-1");
    EXPECT_EQ(err, "FILE IS DAMAGED\n");
    EXPECT_EQ(get("kavora.ini"), "K");
    // One damaged file does not stop the others: code.ini is deciphered, under its lower-case
    // name.
    EXPECT_EQ(get("code.ini").substr(0, 10), "[Code.ini]");

    fs::remove(F + "/kavora.ini");
    put("INI/kavora.ini", "abc");
    // No new request is written, so scramble.ini still asks for "/r". This time the file is too
    // short for its length field and no destination exists that could be kept.
    EXPECT_EQ(call(), "-1");
    EXPECT_EQ(err, "FILE IS DAMAGED\n");
    EXPECT_FALSE(has("kavora.ini"));
    for (const auto& e : fs::directory_iterator(F))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(RequestTest, UnwritableStoreKeepsThePlainFiles)
{
    putIniSet();
    fs::remove_all(F + "/INI");
    // A plain file takes the place of the INI folder, so nothing can be created below it.
    put("INI", "not a folder");
    const Tree before = tree();
    request(baseIni("/s", "CUR"));
    EXPECT_EQ(call(), "-1");
    std::string nine;
    // One message for each file of the set; the request goes on after each failure and still ends
    // with -1.
    for (int i = 0; i < 9; ++i)
        nine += "FILE CAN NOT CREATE\n";
    EXPECT_EQ(err, nine);
    for (const auto& n : kIniSet)
        EXPECT_EQ(get(n), before.at(n)) << n;
    // The renaming in Communicator does not depend on the enciphering and is done all the same.
    EXPECT_FALSE(has("Communicator/a.dat"));
    EXPECT_TRUE(has("Communicator/_a.dat"));
    for (const auto& [rel, bytes] : tree())
        EXPECT_EQ(rel.find(".tmp"), std::string::npos) << rel;
}

}  // namespace

// The save of the working set killed before each of its file steps: the
// store is afterwards the whole old set or the whole new one, and the next
// load deciphers one of them.
TEST_F(RequestTest, KilledSaveLeavesTheOldOrTheNewSet)
{
    auto enc = [](const std::string& plain) { return scramble::EncipherBytes(kKey, plain); };
    const std::vector<std::string> names = {"Deptdata.lnk", "PLU.lnk", "Tax.lnk", "Time.bck"};
    Tree oldSet, newSet;
    for (const auto& n : names) {
        oldSet[n] = enc("old " + n);
        newSet[n] = enc("new " + n);
    }
    // A stored file that the save does not write again belongs to both.
    oldSet["Keep.lnk"] = newSet["Keep.lnk"] = enc("kept");

    bool finished = false;
    int kills = 0;
    // Kills at step 1, then 2 and so on, until a run gets to its end before reaching the step. The
    // limit of 100 only keeps the loop finite, and the check of finished after it fails if the
    // limit is what ended it.
    for (int step = 1; !finished && step < 100; ++step) {
        fs::remove_all(F + "/CUR");
        fs::remove_all(F + "/DATA");
        // Each round starts from the complete old store and new plain files, so what one kill
        // leaves cannot help or hinder the next.
        for (const auto& [n, bytes] : oldSet)
            put("CUR/" + n, bytes);
        for (const auto& n : names)
            put("DATA/" + n, "new " + n);
        request(baseIni("/e", "CUR"));

        // Calls the request function directly instead of through call(), with the key file as its
        // argument; the folder must be made current first.
        const auto end = plat::testing::runKilledAtFileStep(
            step, [&] { return ::chdir(F.c_str()) == 0 && scramble::RunCipherRequest(F + "/scramble.key") == -1; });
        ASSERT_NE(end, plat::testing::StepEnd::Failed) << "step " << step;
        if (end == plat::testing::StepEnd::Killed)
            ++kills;
        else
            finished = true;

        // Recovery of leftovers happens with the next request: the load.
        fs::remove_all(F + "/DATA");
        fs::create_directories(F + "/DATA");
        request(baseIni("/D", "CUR"));
        ASSERT_EQ(call(), "-1") << "step " << step;
        // Looked at only after the load, because that request clears up what the kill left.
        const Tree store = tree(F + "/CUR");
        ASSERT_TRUE(store == oldSet || store == newSet) << "step " << step;
        if (finished) {
            EXPECT_EQ(store, newSet);
        }
        // The plain files must agree with the set found in the store, so a load that mixed the two
        // would show.
        const char* which = store == newSet ? "new " : "old ";
        for (const auto& n : names)
            EXPECT_EQ(get("DATA/" + n), which + n) << "step " << step;
        EXPECT_EQ(get("DATA/Keep.lnk"), "kept");
        // Beside the store only its lock file stays.
        for (const auto& e : fs::directory_iterator(F))
            if (const std::string name = e.path().filename().string(); name != "CUR.~lock") {
                EXPECT_EQ(name.find("CUR."), std::string::npos) << e.path();
            }
    }
    EXPECT_TRUE(finished);
    // At least one step for each of the four files written, which proves that the kills really
    // fell inside the save.
    EXPECT_GE(kills, static_cast<int>(names.size()));
    std::printf("save killed at %d steps\n", kills);
}

namespace {

// The error code overload keeps a path that is no link from throwing; it gives a fixed text that a
// test can compare.
std::string linkText(const std::string& native)
{
    std::error_code ec;
    const fs::path t = fs::read_symlink(native, ec);
    return ec ? "<not a link>" : t.string();
}

}  // namespace

// The save of the working set through links. A store that is a link is
// followed: the link stays, the folder it leads to holds the new set and
// its staged set and lock lie beside that folder. Links inside the store
// are copied as links with their text; a file the save writes under a
// link's name goes where the link leads. A link that leads back into the
// store by an absolute path is kept relative, to the same file.
TEST_F(RequestTest, SaveThroughLinks)
{
    auto enc = [](const std::string& plain) { return scramble::EncipherBytes(kKey, plain); };
    for (bool storeIsLink : {false, true}) {
        SCOPED_TRACE(storeIsLink ? "CUR a link to a folder elsewhere" : "CUR a folder");
        // remove_all deletes a link itself and not what it leads to, so "elsewhere" has to be
        // cleared separately.
        for (const char* d : {"CUR", "CUR.~lock", "elsewhere", "outside", "DATA"})
            fs::remove_all(F + "/" + d);
        // set is the real folder in both rounds; the checks use it so that they don't depend on
        // CUR being a link.
        const std::string setRel = storeIsLink ? "elsewhere/set" : "CUR", set = F + "/" + setRel;
        put(setRel + "/sub/b.lnk", enc("old b"));
        put(setRel + "/sub/c.lnk", enc("old c"));
        put(setRel + "/sub/d.lnk", enc("old d"));
        put(setRel + "/kept.lnk", enc("kept"));
        put("outside/o.lnk", enc("outside o"));
        put("outside/p.lnk", enc("outside p"));
        if (storeIsLink)
            fs::create_directory_symlink("elsewhere/set", F + "/CUR");
        struct Link {
            const char* name;
            std::string text;       // as planted
            const char* written;    // what DATA holds under its name, or nullptr
            std::string textAfter;  // the text in the new set
        };
        // Three of the five names are also saved from DATA and must change the file behind the
        // link. abs.lnk goes through F/CUR, so in the second round its path passes the store's own
        // link, and it still ends as "sub/d.lnk".
        const std::vector<Link> links = {
            {"a.lnk", "sub/b.lnk", nullptr, "sub/b.lnk"},
            {"w.lnk", "sub/c.lnk", "new c", "sub/c.lnk"},
            {"out.lnk", F + "/outside/o.lnk", nullptr, F + "/outside/o.lnk"},
            {"outw.lnk", F + "/outside/p.lnk", "new p", F + "/outside/p.lnk"},
            {"abs.lnk", F + "/CUR/sub/d.lnk", "new d", "sub/d.lnk"},
        };
        for (const Link& l : links) {
            fs::create_symlink(l.text, set + "/" + l.name);
            if (l.written)
                put(std::string("DATA/") + l.name, l.written);
        }
        put("DATA/x.lnk", "new x");

        request(baseIni("/e", "CUR"));
        ASSERT_EQ(call(), "-1") << err;
        EXPECT_EQ(fs::is_symlink(F + "/CUR"), storeIsLink);
        EXPECT_EQ(linkText(F + "/CUR"), storeIsLink ? "elsewhere/set" : "<not a link>");
        for (const Link& l : links)
            EXPECT_EQ(linkText(set + "/" + l.name), l.textAfter) << l.name;
        EXPECT_EQ(get(setRel + "/x.lnk"), enc("new x"));
        EXPECT_EQ(get(setRel + "/kept.lnk"), enc("kept"));
        // a.lnk leads to this file but was not saved, so it keeps its old content, unlike c and d.
        EXPECT_EQ(get(setRel + "/sub/b.lnk"), enc("old b"));
        EXPECT_EQ(get(setRel + "/sub/c.lnk"), enc("new c"));
        EXPECT_EQ(get(setRel + "/sub/d.lnk"), enc("new d"));
        EXPECT_EQ(get("outside/o.lnk"), enc("outside o"));
        EXPECT_EQ(get("outside/p.lnk"), enc("new p"));
        // The names used beside the store while a set is exchanged. Both must be gone after a
        // save; the lock file stays.
        EXPECT_FALSE(fs::exists(set + ".~new"));
        EXPECT_FALSE(fs::exists(set + ".~old"));
        EXPECT_TRUE(fs::exists(set + ".~lock"));
        // The lock lies beside the folder the link leads to, so there is none beside CUR when CUR
        // is a link.
        EXPECT_EQ(fs::exists(F + "/CUR.~lock"), !storeIsLink);

        // The load deciphers through the same links.
        fs::remove_all(F + "/DATA");
        fs::create_directories(F + "/DATA");
        request(baseIni("/D", "CUR"));
        ASSERT_EQ(call(), "-1");
        EXPECT_EQ(get("DATA/a.lnk"), "old b");
        EXPECT_EQ(get("DATA/abs.lnk"), "new d");
        EXPECT_EQ(get("DATA/out.lnk"), "outside o");
    }
}

namespace {

// Set in the forked child only; the parent's copies keep these values.
int gHoldAt = 0, gSteps = 0, gArrived = -1, gGo = -1;

void holdAtStep()
{
    // Counts from 1, so a gHoldAt of 0 is never met and the request runs through.
    if (++gSteps != gHoldAt)
        return;
    char c = 1;
    // Reports the arrival with one byte, then blocks. No byte is ever sent back: the read returns
    // when the parent closes its end of the pipe.
    if (::write(gArrived, &c, 1) == 1)
        (void)!::read(gGo, &c, 1);
}

// One kavora's request run in a forked child in its own folder, stopped at
// its `holdAt`-th file step (0: never) until released; stderr into `errFile`.
class HeldRequest {
public:
    // If a pipe cannot be made, pid_ stays -1 and finish() returns false without waiting for
    // anything.
    HeldRequest(const std::string& folder, int holdAt, int lockWaitMs = plat::detail::kFolderSetWaitMs)
    {
        int arrived[2], go[2];
        if (::pipe(arrived) != 0 || ::pipe(go) != 0)
            return;
        // A child inherits the pipe ends of requests still being held. If it kept them, closing
        // go_ in the parent would not end the other child's read, and that child would hang.
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only its own ends: another request's pipes stay with their holder.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != arrived[1] && fd != go[0])
                    ::close(fd);
            gHoldAt = holdAt;
            gArrived = arrived[1];
            gGo = go[0];
            plat::setFileStepHook(&holdAtStep);
            // Sets how long this child waits for the store's lock; a short time lets a test see it
            // give up.
            plat::testing::ScopedFolderSetWait wait(lockWaitMs);
            const int fd = ::open((folder + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 2);
            // The result travels as the exit code, 0 for a request that returned -1, and finish()
            // turns it back into true.
            const bool ok = ::chdir(folder.c_str()) == 0 && scramble::RunCipherRequest(folder + "/scramble.key") == -1;
            ::_exit(ok ? 0 : 1);
        }
        ::close(arrived[1]);
        ::close(go[0]);
        arrived_ = arrived[0];
        go_ = go[1];
    }
    // Releases and collects the child even when a failed assertion leaves the test early.
    ~HeldRequest() { (void)finish(); }
    // Waits until the child stands at its step; false when it ended first.
    bool arrived()
    {
        // A read of 0 bytes means that the child ended without reaching its step. This works
        // because the parent has closed its own copy of the writing end.
        char c = 0;
        return ::read(arrived_, &c, 1) == 1;
    }
    // Lets it go on; true when the request ended with -1.
    bool finish()
    {
        if (pid_ <= 0)
            return false;
        ::close(go_);
        ::close(arrived_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Marks the child as collected, so the destructor's second call does nothing. Only the
        // first call tells how the request ended.
        pid_ = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int arrived_ = -1, go_ = -1;
};

}  // namespace

// Two kavoras (their own program folders, F and F2) save and load one store
// (F2's CUR is a link to F's). Neither removes the other's staged set, a
// load never reads half a set, and what a killed save left is cleared by
// the other's next load.
TEST_F(RequestTest, TwoKavorasShareOneStore)
{
    auto enc = [](const std::string& plain) { return scramble::EncipherBytes(kKey, plain); };
    const std::vector<std::string> names = {"Dept.lnk", "PLU.lnk", "Tax.lnk"};
    Tree oldSet, newSet, oldPlain, newPlain;
    for (const auto& n : names) {
        oldSet[n] = enc("old " + n);
        newSet[n] = enc("new " + n);
        oldPlain[n] = "old " + n;
        newPlain[n] = "new " + n;
    }
    const std::string F2 = env.path() + "/F2";
    // MRS and TEMP are there for the FDS step that "/d" adds to the load.
    for (const char* d : {"DATA", "MRS", "TEMP"})
        fs::create_directories(F2 + "/" + d);
    fs::copy_file(F + "/scramble.key", F2 + "/scramble.key");
    fs::create_directory_symlink(F + "/CUR", F2 + "/CUR");
    // Old set in the store, new plain files in F, nothing in F2's DATA. F is set to save and F2 to
    // load, and each block starts from this.
    auto restore = [&] {
        fs::remove_all(F + "/CUR");
        for (const auto& [n, bytes] : oldSet)
            put("CUR/" + n, bytes);
        fs::remove_all(F + "/DATA");
        for (const auto& n : names)
            put("DATA/" + n, "new " + n);
        fs::remove_all(F2 + "/DATA");
        fs::create_directories(F2 + "/DATA");
        request(baseIni("/e", "CUR"));
        std::ofstream(F2 + "/scramble.ini", std::ios::binary) << baseIni("/d", "CUR").text();
    };
    // Each of the three files takes one step to stage, so step 4 is the one at which the finished
    // set is about to be put in place.
    const int commitStep = static_cast<int>(names.size()) + 1;  // after the staged files

    {
        SCOPED_TRACE("B loads while A saves: B waits, then reads A's set whole");
        restore();
        HeldRequest a(F, commitStep);
        ASSERT_TRUE(a.arrived());
        EXPECT_EQ(tree(F + "/CUR.~new"), newSet);  // A stands at its commit
        {
            // Waits only 200 ms while A holds the lock, then fails without deciphering anything.
            HeldRequest impatient(F2, 0, 200);
            EXPECT_FALSE(impatient.finish());  // gave up, read nothing
        }
        EXPECT_EQ(plat::testing::readAll(F2 + "/err.txt"), "FILE CAN NOT READ\n");
        EXPECT_TRUE(tree(F2 + "/DATA").empty());
        EXPECT_EQ(tree(F + "/CUR.~new"), newSet);  // A's staged set untouched
        HeldRequest b(F2, 0);
        // A has to be released first: B is waiting for the lock that A holds, and finishing B
        // first would wait for it while A stands still.
        EXPECT_TRUE(a.finish());
        EXPECT_TRUE(b.finish());
        EXPECT_EQ(tree(F + "/CUR"), newSet);
        EXPECT_EQ(tree(F2 + "/DATA"), newPlain);
    }
    {
        SCOPED_TRACE("A saves while B loads: B deciphers the old set whole, then A's save is in place");
        restore();
        // Held at the first file step of the load, when B already has the lock; the save started
        // next has to wait for it.
        HeldRequest b(F2, 1);
        ASSERT_TRUE(b.arrived());
        HeldRequest a(F, 0);
        EXPECT_TRUE(b.finish());
        EXPECT_TRUE(a.finish());
        EXPECT_EQ(tree(F2 + "/DATA"), oldPlain);
        EXPECT_EQ(tree(F + "/CUR"), newSet);
    }
    {
        SCOPED_TRACE("A killed at its commit: B's next load clears what it left");
        restore();
        const auto end = plat::testing::runKilledAtFileStep(commitStep, [&] {
            return ::chdir(F.c_str()) == 0 && scramble::RunCipherRequest(F + "/scramble.key") == -1;
        });
        ASSERT_EQ(end, plat::testing::StepEnd::Killed);
        // Makes sure the kill really left a staged set, otherwise the check that B clears it would
        // prove nothing.
        ASSERT_TRUE(fs::exists(F + "/CUR.~new"));
        HeldRequest b(F2, 0);
        EXPECT_TRUE(b.finish());
        EXPECT_EQ(tree(F2 + "/DATA"), oldPlain);
        // The staged set was complete but not yet put in place, so it is dropped and the old set
        // stays.
        EXPECT_EQ(tree(F + "/CUR"), oldSet);
        EXPECT_FALSE(fs::exists(F + "/CUR.~new"));
    }
}

// A store whose lock file cannot be opened or made (here: a link into a
// folder that does not exist) is loaded as it stands, without clearing what
// lies beside it, and not saved.
TEST_F(RequestTest, StoreWhoseLockCannotBeOpened)
{
    const std::string old = scramble::EncipherBytes(kKey, "old");
    put("CUR/x.lnk", old);
    // Not a valid enciphered file; it is there to show that a load without the lock leaves it
    // alone.
    put("CUR.~new/x.lnk", "half");
    fs::create_symlink(F + "/nowhere/CUR.~lock", F + "/CUR.~lock");
    request(baseIni("/D", "CUR"));
    EXPECT_EQ(call(), "-1");
    EXPECT_EQ(get("DATA/x.lnk"), "old");
    // Without the lock the load cannot know whether another save is still using this folder, so it
    // must stay.
    EXPECT_TRUE(has("CUR.~new/x.lnk"));

    put("DATA/x.lnk", "new");
    request(baseIni("/e", "CUR"));
    // The save needs the lock and is refused whole, leaving the stored file as it was.
    EXPECT_EQ(call(), "0");
    EXPECT_EQ(err, "FILE CAN NOT CREATE\n");
    EXPECT_EQ(get("CUR/x.lnk"), old);
}
