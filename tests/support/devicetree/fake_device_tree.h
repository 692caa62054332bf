// A fake device tree for the COM port mapping: dev/ and sys/class/tty/ below
// a scratch folder, named to the programs by KAVORA_DEVICE_ROOT while the
// object lives (the harness's empty tree comes back afterwards).
//
//   dev/serial/by-id/usb-B -> ../../ttyUSB0, usb-A -> ../../ttyUSB1
//   dev/ttyUSB0, ttyUSB1, ttyACM0, ttyS0 (type 4), ttyS1 (type 0)
//
// The devices are plain files: they open, and take no line settings.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "plat/settings.h"

namespace kvtest {

class FakeDeviceTree {
public:
    // An empty tree when `full` is false.
    explicit FakeDeviceTree(const std::string& folder, bool full = true) : root_(folder)
    {
        if (const char* old = std::getenv("KAVORA_DEVICE_ROOT")) {
            had_ = true;
            old_ = old;
        }
        mk(root_);
        mk(root_ + "/dev");
        if (full) {
            mk(root_ + "/dev/serial");
            mk(root_ + "/dev/serial/by-id");
            for (const char* d : {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyS0", "ttyS1"})
                file("dev/" + std::string(d), "");
            (void)::symlink("../../ttyUSB0", (root_ + "/dev/serial/by-id/usb-B").c_str());
            (void)::symlink("../../ttyUSB1", (root_ + "/dev/serial/by-id/usb-A").c_str());
            mk(root_ + "/sys");
            mk(root_ + "/sys/class");
            mk(root_ + "/sys/class/tty");
            mk(root_ + "/sys/class/tty/ttyS0");
            mk(root_ + "/sys/class/tty/ttyS1");
            file("sys/class/tty/ttyS0/type", "4\n");
            file("sys/class/tty/ttyS1/type", "0\n");
        }
        ::setenv("KAVORA_DEVICE_ROOT", root_.c_str(), 1);
    }
    ~FakeDeviceTree()
    {
        if (had_)
            ::setenv("KAVORA_DEVICE_ROOT", old_.c_str(), 1);
        else
            ::unsetenv("KAVORA_DEVICE_ROOT");
    }
    FakeDeviceTree(const FakeDeviceTree&) = delete;
    FakeDeviceTree& operator=(const FakeDeviceTree&) = delete;

    const std::string& root() const { return root_; }
    std::string dev(const std::string& name) const { return root_ + "/dev/" + name; }
    std::string byId(const std::string& name) const { return root_ + "/dev/serial/by-id/" + name; }

private:
    static void mk(const std::string& p) { (void)::mkdir(p.c_str(), 0755); }
    void file(const std::string& rel, const std::string& text) const
    {
        std::ofstream(root_ + "/" + rel, std::ios::binary) << text;
    }
    std::string root_, old_;
    bool had_ = false;
};

}  // namespace kvtest
