// The logo sender: what it accepts in VESTRO.$$$ and the files it writes.
#include <gtest/gtest.h>

#include "convert.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "sender.h"

namespace {

// Makes the hand-over file with the picture library's own code, so sender and writer are tested
// against each other. If picture is given, it receives the bare dot bytes for comparison.
std::string logoFile(bool info, int mode, std::string* picture = nullptr)
{
    logo::MachineInfo m;
    m.InfoRecordPresent = info;
    m.TotalWidth = 360;
    m.TotalHeight = 120;
    imgorax::Picture pic;
    pic.width = 360;
    pic.height = 120;
    pic.dark.resize(360 * 120);
    for (int i = 0; i < 360 * 120; ++i)
        pic.dark[i] = i % 7 == 0;
    auto bits = imgorax::placePicture(pic, m);
    if (picture)
        *picture = bits.bytes;
    return imgorax::buildDataFile(bits, m, mode);
}

}  // namespace

TEST(Vestro, HandOverCheck)
{
    // The information record shifts the picture by one record, so both layouts must yield the same
    // size and bytes.
    for (bool info : {false, true}) {
        std::string picture;
        auto h = vestro::readHandOver(logoFile(info, 1, &picture));
        ASSERT_TRUE(h) << info;
        EXPECT_EQ(h->dataSize, 5760);
        EXPECT_EQ(h->infoRecord, info);
        EXPECT_EQ(h->mode, 1);
        EXPECT_TRUE(h->picture == picture);
    }
    EXPECT_EQ(vestro::readHandOver(logoFile(false, 3))->mode, 3);
    std::string file = logoFile(false, 1);
    // One block holds at most 60 times 64, or 3840, of the 5760 bytes.
    EXPECT_FALSE(vestro::readHandOver(file.substr(0, 4096)));  // a block short of DataSize
    EXPECT_FALSE(vestro::readHandOver(file + "x"));            // not whole blocks
    EXPECT_FALSE(vestro::readHandOver(""));
    std::string noMark = file;
    noMark[4080] = 'X';
    EXPECT_FALSE(vestro::readHandOver(noMark));
    std::string zero = file;
    // 5760 is 0x1680, so clearing the two low bytes makes the data size in the first trailer zero.
    zero[4088] = zero[4089] = 0;
    EXPECT_FALSE(vestro::readHandOver(zero));
}

TEST(Vestro, RecordTexts)
{
    const std::string fds = vestro::fdsText(5760);
    // The third field is the data size in hexadecimal: 5760 gives 1680.
    EXPECT_EQ(fds.substr(0, 34), "00,E0,1680,00,0000,00,00,00,00,00,");
    EXPECT_EQ(fds.size(), std::string("00,E0,1680,00,0000,00,00,00").size() + 79 * 3 + 2);
    EXPECT_EQ(fds.substr(fds.size() - 5), ",00\r\n");
}

TEST(Vestro, CommandFileAndResult)
{
    plat::testing::ScopedEnv env;
    const std::string p = plat::appendSlash(env.winPath());
    // Without a COMMAND1.CMD the header falls back to four ones.
    EXPECT_EQ(vestro::commandHeader(p), "1,1,1,1");
    // The folders are those kavora's start-up writes, whatever the shipped
    // keys still say.
    env.write("Kavrsys.ini", "[SYSTEM INFO]\r\nMTWORKDIR=C:\\KAVORA\\TEMP\r\n");
    // The first four fields are taken over, while the log path and the line after it are dropped.
    env.write("TEMP/COMMAND1.CMD", "3,2,9,1,C:\\X\\log.txt\r\n/10-00/;C:\\X\\a\r\n");
    EXPECT_EQ(vestro::commandHeader(p), "3,2,9,1");
    EXPECT_EQ(vestro::commandFile(p, "3,2,9,1"),
              "3,2,9,1," + p + "VESTRO.$01\r\n/99-00/;" + p + "VESTRO_S\r\n/10-00/;" + p + "VESTRO_L\r\n");
    // Two fields are too few, so the default is used, not a partly filled header.
    env.write("TEMP/COMMAND1.CMD", "3,2\r\n");
    EXPECT_EQ(vestro::commandHeader(p), "1,1,1,1");

    // Each step builds on the files written so far, so the order matters. There is no Meltsys.ini
    // yet, which gives an empty program path.
    EXPECT_EQ(vestro::communicatorProgram(p), "");
    env.write("Meltsys.ini", "[MELTRIN]\r\nexename=communicator\r\n");
    EXPECT_EQ(vestro::communicatorProgram(p), p + "Communicator\\communicator");
    // Adding dirname does not change the answer: the folder still comes from p.
    env.write("Meltsys.ini", "[MELTRIN]\r\ndirname=C:\\KAVORA\\Communicator\r\nexename=communicator\r\n");
    EXPECT_EQ(vestro::communicatorProgram(p), p + "Communicator\\communicator");

    EXPECT_EQ(vestro::resultBox(151).text, "The logo was sent to the register.");
    EXPECT_EQ(vestro::resultBox(151).style, 64);
    EXPECT_EQ(vestro::resultBox(71).text, "The logo was not sent (message 71).");
    EXPECT_EQ(vestro::resultBox(115).text,
              "The logo was not sent: the communication program is already running (message 115).");
    EXPECT_EQ(vestro::resultBox(std::nullopt).text, "The logo was not sent (no result).");
    EXPECT_EQ(vestro::resultBox(std::nullopt).style, 16);
    env.write("error.txt", "151\r\n");
    EXPECT_EQ(vestro::readResult(p + "error.txt"), 151);
    // A missing result file gives nullopt, the value for which resultBox says there was no result.
    EXPECT_EQ(vestro::readResult(p + "none.txt"), std::nullopt);
    // 600 seconds applies until vestro.ini sets a TimeLimit.
    EXPECT_EQ(vestro::timeLimitSeconds(p), 600);
    env.write("vestro.ini", "[vestro]\r\nTimeLimit=5\r\n");
    EXPECT_EQ(vestro::timeLimitSeconds(p), 5);
}
