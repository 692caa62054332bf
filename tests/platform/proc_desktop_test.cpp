// The desktop's records of programs for a document type, laid out in a
// scratch folder: a launcher on the path, application entries, the
// mimeapps lists and the browser fallback of the generic launcher.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "plat/desktop.h"

namespace fs = std::filesystem;

namespace {

// A throwaway desktop: each instance makes its own bin, config and data folders and points env at
// them. A test adds programs, entries and lists as plain files, then asks html() or folder(),
// which hand env to plat::viewerExists. The files are looked up anew on each question, so a test
// can ask, add a program and ask again. The folders go when the instance does.
class Desk {
public:
    Desk()
    {
        // The process id keeps test processes running side by side apart, and the counter keeps
        // two desks of one test apart.
        root_ = fs::temp_directory_path() / ("kv_desktop_" + std::to_string(::getpid()) + "_" + std::to_string(n_++));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "data/applications");
        env.path = {(root_ / "bin").string()};
        env.configDirs = {(root_ / "config").string()};
        env.dataDirs = {(root_ / "data").string()};
    }
    ~Desk() { fs::remove_all(root_); }

    // With executable false the file is still on the path but has mode 0644, so being found and
    // being runnable can be told apart.
    void program(const std::string& name, bool executable = true)
    {
        write("bin/" + name, "#!/bin/sh\n");
        ::chmod((root_ / "bin" / name).c_str(), executable ? 0755 : 0644);
    }
    void write(const std::string& rel, const std::string& text)
    {
        fs::create_directories((root_ / rel).parent_path());
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before a caller goes on to chmod or query it.
        std::ofstream(root_ / rel) << text;
    }
    // `more` lands after the MimeType line, still inside the [Desktop Entry] group, so each extra
    // key needs its own newline.
    void entry(const std::string& id, const std::string& exec, const std::string& types, const std::string& more = "")
    {
        write("data/applications/" + id,
              "[Desktop Entry]\nType=Application\nName=x\nExec=" + exec + " %f\nMimeType=" + types + "\n" + more);
    }
    // A page is asked for under two types, so an entry for text/plain alone is enough.
    bool html() const { return plat::viewerExists({"text/html", "text/plain"}, env); }
    bool folder() const { return plat::viewerExists({"inode/directory"}, env); }

    plat::DesktopEnv env;

private:
    fs::path root_;
    static inline int n_ = 0;
};

TEST(DesktopViewer, NothingWithoutALauncherOrAProgram)
{
    Desk d;
    d.entry("view.desktop", "view", "text/html;");
    d.program("view");
    EXPECT_FALSE(d.html()) << "no launcher to hand the page to";
    d.program("xdg-open");
    EXPECT_TRUE(d.html());
    EXPECT_FALSE(d.folder()) << "the entry is for pages only";

    Desk bare;
    bare.program("xdg-open");
    EXPECT_FALSE(bare.html());
    EXPECT_FALSE(bare.folder());
}

TEST(DesktopViewer, AnEntryCountsOnlyWhenItsProgramRuns)
{
    struct Case {
        const char* what;
        std::string exec, more;
        bool program, executable, shows;
    };
    const Case cases[] = {
        {"program on the path", "files", "", true, true, true},
        {"program missing", "files", "", false, true, false},
        {"program not executable", "files", "", true, false, false},
        {"entry hidden", "files", "Hidden=true\n", true, true, false},
        {"TryExec missing", "files", "TryExec=absent\n", true, true, false},
        {"quoted full path", "\"/bin/sh\"", "", false, true, true},
        {"terminal program, no terminal", "files", "Terminal=true\n", true, true, false},
    };
    for (const Case& c : cases) {
        Desk d;
        // A launcher without the browser fallback, so the answer rests on the entry alone.
        d.program("gio");
        d.entry("files.desktop", c.exec, "inode/directory;", c.more);
        if (c.program)
            d.program("files", c.executable);
        EXPECT_EQ(d.folder(), c.shows) << c.what;
    }
}

TEST(DesktopViewer, ListsAndTheCacheNameEntries)
{
    // An entry that names no type itself, chosen by a list or the cache.
    for (const char* list :
         {"config/mimeapps.list", "data/applications/mimeapps.list", "data/applications/mimeinfo.cache"}) {
        Desk d;
        d.program("xdg-open");
        d.program("browse");
        // The entry has no MimeType line, so only the list ties it to text/html. Its id is the
        // path below applications with the slash turned into a dash: org/web.desktop becomes
        // org-web.desktop.
        d.write("data/applications/org/web.desktop", "[Desktop Entry]\nExec=browse %u\n");
        const std::string group =
            std::string(list).find("cache") != std::string::npos ? "[MIME Cache]" : "[Default Applications]";
        d.write(list, group + "\ntext/html=org-web.desktop;\n");
        EXPECT_TRUE(d.html()) << list;
    }
    // The types a page derives from count as well.
    Desk d;
    d.program("xdg-open");
    d.program("edit");
    d.entry("edit.desktop", "edit", "text/plain;");
    EXPECT_TRUE(d.html());
}

TEST(DesktopViewer, TheGenericLauncherFallsBackToABrowser)
{
    Desk d;
    d.program("xdg-open");
    // Colon-separated choices: "absent" names no program here, and "lynx --dump" counts once lynx
    // is on the path, its argument aside.
    d.env.browser = "absent:lynx --dump";
    EXPECT_FALSE(d.folder());
    d.program("lynx");
    EXPECT_TRUE(d.folder());

    // With env.browser left unset, a known browser on the path is enough.
    Desk named;
    named.program("xdg-open");
    named.program("firefox");
    EXPECT_TRUE(named.html());

    Desk gio;  // another launcher has no such fallback
    gio.program("gio");
    gio.program("firefox");
    EXPECT_FALSE(gio.html());
}

}  // namespace
