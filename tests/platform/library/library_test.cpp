// plat::Library: absolute paths only, export binding, Windows error codes.
#include <gtest/gtest.h>

#include "plat/library.h"
#include "plat/path.h"
#include "plat/testing.h"

TEST(Library, LoadsByAbsolutePathAndBindsExports)
{
    plat::testing::ScopedEnv env;
    for (std::string path : {std::string(PROBE_LIB), plat::toWindows(PROBE_LIB)}) {
        auto lib = plat::Library::open(path);
        ASSERT_TRUE(lib) << path;
        auto fn = lib->symbol("probe_answer");
        ASSERT_TRUE(fn);
        EXPECT_EQ(reinterpret_cast<int (*)()>(*fn)(), 42);
        auto missing = lib->symbol("no_such_export");
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error(), plat::kProcNotFound);
    }
}

TEST(Library, RefusesBareNamesAndMissingFiles)
{
    plat::testing::ScopedEnv env;
    const std::string cases[] = {
        "libc.so.6",                            // a bare name would use the search path
        "sub/libprobe.so",                      // relative
        env.path() + "/missing.so",             // no such file
        env.write("junk.so", "not a library"),  // not loadable
        "",
    };
    for (const auto& p : cases) {
        auto lib = plat::Library::open(p);
        ASSERT_FALSE(lib) << p;
        EXPECT_EQ(lib.error(), plat::kModNotFound) << p;
    }
}
