// Which device each COM port stands for, and why a port does not open.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_device_tree.h"
#include "plat/modemlines.h"
#include "plat/serial.h"
#include "plat/settings.h"
#include "plat/testing.h"

namespace {

using plat::SerialSource;

struct Want {
    std::string device;  // "" : none
    SerialSource source;
};

void expectMap(const std::vector<Want>& want, const std::string& label)
{
    auto map = plat::serialMappings();
    ASSERT_EQ(map.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(map[i].port, int(i + 1)) << label;
        EXPECT_EQ(map[i].device, want[i].device) << label << " COM" << i + 1;
        EXPECT_EQ(map[i].source, want[i].source) << label << " COM" << i + 1;
    }
}

TEST(SerialMap, FoundDevicesFillTheUnsetPortsInOrder)
{
    plat::testing::ScopedEnv env;
    kvtest::FakeDeviceTree tree(env.path() + "/tree");
    const auto F = SerialSource::Found, S = SerialSource::Set;

    // by-id entries by name, then ttyACM, then the ttyS that answer.
    expectMap({{tree.byId("usb-A"), F}, {tree.byId("usb-B"), F}, {tree.dev("ttyACM0"), F}, {tree.dev("ttyS0"), F}},
              "nothing set");
    EXPECT_EQ(plat::deviceText(plat::serialMapping(1)), tree.byId("usb-A") + " (ttyUSB1)");

    // A set key wins and its device is not offered again.
    env.setSetting("Serial", "COM2", tree.dev("ttyS0"));
    expectMap({{tree.byId("usb-A"), F}, {tree.dev("ttyS0"), S}, {tree.byId("usb-B"), F}, {tree.dev("ttyACM0"), F}},
              "COM2 set");
    // Named by its kernel name, the adapter behind usb-A is skipped too.
    env.setSetting("Serial", "COM2", "");
    env.setSetting("Serial", "COM3", tree.dev("ttyUSB1"));
    expectMap({{tree.byId("usb-B"), F}, {tree.dev("ttyACM0"), F}, {tree.dev("ttyUSB1"), S}, {tree.dev("ttyS0"), F}},
              "COM3 names ttyUSB1");

    // A found port opens and takes its lines from the device, not from a
    // lines file [ModemLines] names for a set COM1 (here: all lines off).
    const std::string lines = env.path() + "/lines";
    ASSERT_TRUE(plat::LinesFile::create(lines, false, false, false));
    env.setSetting("ModemLines", "COM1", "file:" + lines);
    auto found = plat::SerialPort::open(1);
    ASSERT_TRUE(found) << found.error();
    EXPECT_NE(found->modemStatus(), 0u);  // a plain file has no ioctl lines: fixed ones stand in
    found->close();
    env.setSetting("Serial", "COM1", tree.byId("usb-A"));
    auto set = plat::SerialPort::open(1);
    ASSERT_TRUE(set) << set.error();
    EXPECT_EQ(set->modemStatus(), 0u);
}

TEST(SerialMap, AnEmptyTreeMapsNothing)
{
    plat::testing::ScopedEnv env;
    kvtest::FakeDeviceTree tree(env.path() + "/empty", false);
    expectMap({{"", SerialSource::None}, {"", SerialSource::None}, {"", SerialSource::None}, {"", SerialSource::None}},
              "empty");
    auto port = plat::SerialPort::open(1);
    ASSERT_FALSE(port);
    EXPECT_EQ(port.error(), plat::kFileNotFound);
    env.setSetting("Serial", "COM5", "/dev/null");  // beyond COM4 only a set key counts
    EXPECT_EQ(plat::serialMapping(5).source, SerialSource::Set);
}

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

TEST(SerialMap, PlatcliPrintsTheMapping)
{
    plat::testing::ScopedEnv env;
    kvtest::FakeDeviceTree tree(env.path() + "/tree");
    env.setSetting("Serial", "COM2", tree.dev("ttyS0"));
    const std::string platcli = std::string(std::getenv("KV_TOOL_DIR")) + "/platcli";
    EXPECT_EQ(run(platcli + " serial"), "COM1 = " + tree.byId("usb-A") + " (ttyUSB1), found\n" +
                                            "COM2 = " + tree.dev("ttyS0") + ", set in " + plat::settings().filePath +
                                            "\n" + "COM3 = " + tree.byId("usb-B") + " (ttyUSB0), found\n" +
                                            "COM4 = " + tree.dev("ttyACM0") + ", found\n");
    kvtest::FakeDeviceTree empty(env.path() + "/empty", false);
    env.setSetting("Serial", "COM2", "");
    EXPECT_EQ(run(platcli + " serial"), "COM1: no device set and none found\nCOM2: no device set and none found\n"
                                        "COM3: no device set and none found\nCOM4: no device set and none found\n");
    EXPECT_EQ(run(platcli + " serial-check 1"),
              "COM1: no device set and none found\nSettings: " + plat::settings().filePath + ", [Serial] COM1\n");
}

int refuse(const char*, int)
{
    errno = EACCES;
    return -1;
}

TEST(SerialMap, TheCauseOfAPortThatDoesNotOpen)
{
    plat::testing::ScopedEnv env;
    kvtest::FakeDeviceTree tree(env.path() + "/tree");
    const std::string settingsLine = "\r\nSettings: " + plat::settings().filePath + ", [Serial] COM1";

    env.setSetting("Serial", "COM1", tree.dev("ttyUSB7"));
    EXPECT_EQ(plat::portCheckText(plat::checkSerialPort(1)),
              "COM1 = " + tree.dev("ttyUSB7") + ": no such device" + settingsLine);

    // Root opens any file, so "not allowed" comes from the opener seam.
    env.setSetting("Serial", "COM1", tree.dev("ttyUSB0"));
    plat::setDeviceOpenerForTests(refuse);
    auto denied = plat::checkSerialPort(1);
    plat::setDeviceOpenerForTests(nullptr);
    EXPECT_EQ(denied.trouble, plat::PortTrouble::PermissionDenied);
    EXPECT_EQ(plat::portCheckText(denied), "COM1 = " + tree.dev("ttyUSB0") +
                                               ": permission denied. Add your user to the dialout group (sudo usermod "
                                               "-aG dialout $USER, then log in again)." +
                                               settingsLine);

    {
        auto held = plat::SerialPort::open(1);
        ASSERT_TRUE(held);
        auto second = plat::SerialPort::open(1);
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error(), plat::kSharingViolation);  // busy, not a lack of rights
        EXPECT_EQ(plat::portCheckText(plat::checkSerialPort(1)),
                  "COM1 = " + tree.dev("ttyUSB0") + ": in use by another program" + settingsLine);
    }
    // Free again: it opens, but a plain file takes no line settings.
    EXPECT_EQ(plat::checkSerialPort(1).trouble, plat::PortTrouble::NotSerial);

    // A found device is named with the kernel's name.
    env.setSetting("Serial", "COM1", "");
    plat::setDeviceOpenerForTests(refuse);
    const std::string found = plat::portCheckText(plat::checkSerialPort(1), "\n");
    EXPECT_EQ(found.rfind("COM1 = " + tree.byId("usb-A") + " (ttyUSB1): permission denied.", 0), 0u) << found;
    plat::setDeviceOpenerForTests(nullptr);

    kvtest::FakeDeviceTree empty(env.path() + "/empty", false);
    EXPECT_EQ(plat::portCheckText(plat::checkSerialPort(1)), "COM1: no device set and none found" + settingsLine);
}

}  // namespace
