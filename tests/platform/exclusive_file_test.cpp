/*
 * Checks two ways of working with an open file: ExclusiveFile, which lets nobody else open the
 * file while it is held, and PosFile, which reads at given offsets. Each test writes its input
 * through a ScopedEnv of its own and opens it by the returned path. Handles are released by scope,
 * so the inner braces decide when the next open may succeed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/exclusive_file.h"
#include "plat/posfile.h"
#include "plat/testing.h"

namespace {

using plat::ExclusiveFile;

TEST(ExclusiveFile, SecondOpenerIsRefusedUntilTheFirstCloses)
{
    plat::testing::ScopedEnv env;
    std::string p = env.write("log.txt", "00001\n");
    {
        auto a = ExclusiveFile::open(p, ExclusiveFile::Mode::ReadWrite);
        ASSERT_TRUE(a);
        auto b = ExclusiveFile::open(p, ExclusiveFile::Mode::Append);
        ASSERT_FALSE(b);
        EXPECT_EQ(b.error(), plat::kSharingViolation);
    }
    // The first handle went out of scope with the block above, so the same Append request that was
    // refused now succeeds.
    EXPECT_TRUE(ExclusiveFile::open(p, ExclusiveFile::Mode::Append));
}

TEST(ExclusiveFile, OpenModesReportMissingAndExistingFiles)
{
    plat::testing::ScopedEnv env;
    std::string missing = env.path() + "/none.txt";
    auto r = ExclusiveFile::open(missing, ExclusiveFile::Mode::ReadWrite);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), plat::kFileNotFound);

    std::string existing = env.write("x.txt", "abc");
    auto c = ExclusiveFile::open(existing, ExclusiveFile::Mode::CreateNew);
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error(), plat::kFileExists);
}

TEST(ExclusiveFile, PatchInPlaceThenAppend)
{
    plat::testing::ScopedEnv env;
    std::string p = env.write("log.txt", "00009\nentry\n");
    {
        auto f = ExclusiveFile::open(p, ExclusiveFile::Mode::ReadWrite);
        ASSERT_TRUE(f);
        EXPECT_EQ(*f->readAt(0, 6), "00009\n");
        EXPECT_EQ(*f->readAt(6, 100), "entry\n");  // short read at the end
        // The new text is as long as the old, six bytes, so the entry after it keeps its offset.
        ASSERT_TRUE(f->writeAt(0, "00010\n"));
    }
    {
        auto f = ExclusiveFile::open(p, ExclusiveFile::Mode::Append);
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->append("next\n"));
    }
    auto f = ExclusiveFile::open(p, ExclusiveFile::Mode::ReadWrite);
    ASSERT_TRUE(f);
    EXPECT_EQ(*f->readAt(0, 100), "00010\nentry\nnext\n");
}

// Chunks read into one buffer hold exactly their own bytes, the last one short.
TEST(PosFile, ChunksIntoOneBufferHoldOnlyTheirBytes)
{
    plat::testing::ScopedEnv env;
    auto f = plat::PosFile::openRead(env.write("recs.txt", "aaaa\r\nbbbb\r\ncc"));
    ASSERT_TRUE(f);
    std::string buf = "left over from before";
    std::vector<std::string> chunks;
    // The input is 14 bytes: reads at 0, 6 and 12 give 6, 6 and 2 bytes, and the one at 18
    // succeeds with an empty buffer, which ends the loop.
    for (std::uint64_t at = 0; f->readInto(at, 6, buf) && !buf.empty(); at += 6)
        chunks.push_back(buf);
    EXPECT_EQ(chunks, (std::vector<std::string>{"aaaa\r\n", "bbbb\r\n", "cc"}));
    EXPECT_EQ(*f->readAt(4, 100), "\r\nbbbb\r\ncc");
    EXPECT_EQ(*f->readAt(99, 4), "");
}

}  // namespace
