// Which device each COM port stands for, and why a port does not open.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "plat/serial.h"
#include "plat/settings.h"

namespace plat {

namespace {

// An empty variable counts as unset. Trailing slashes are cut so that under() can join with
// exactly one, but a lone "/" stays, since the loop stops at one character.
std::string deviceRoot()
{
    const char* r = std::getenv("KAVORA_DEVICE_ROOT");
    std::string root = r && *r ? r : "/";
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

std::string under(const std::string& root, std::string_view rel)
{
    return root == "/" ? "/" + std::string(rel) : root + "/" + std::string(rel);
}

// A folder that cannot be opened gives an empty list, the same as an empty one. The names are
// sorted because readdir promises no order, and the order of devices later decides which COM port
// each one gets.
std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(std::move(n));
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The number of "<prefix><digits>", or -1.
long numberAfter(const std::string& name, std::string_view prefix)
{
    // The name must be longer than the prefix, so a bare "ttyS" is refused. At most six digits are
    // taken, which keeps n from overflowing.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 || name.size() > prefix.size() + 6)
        return -1;
    long n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// Sorting the pairs puts the number first, so ttyS2 comes before ttyS10; sorted by name alone they
// would be the other way round.
std::vector<std::pair<long, std::string>> numbered(const std::vector<std::string>& names, std::string_view prefix)
{
    std::vector<std::pair<long, std::string>> r;
    for (const auto& n : names)
        if (long k = numberAfter(n, prefix); k >= 0)
            r.emplace_back(k, n);
    std::sort(r.begin(), r.end());
    return r;
}

std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    std::size_t i = s.find_first_not_of(" \t");
    return i == std::string::npos ? std::string() : s.substr(i);
}

std::string readSmall(const std::string& path)
{
    std::string out;
    // A missing or unreadable file gives an empty string, which the caller treats like an empty
    // file. One read of up to 64 bytes is all that is taken.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return out;
    char buf[64];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0)
        out.assign(buf, std::size_t(n));
    ::close(fd);
    return out;
}

// What a path finally is, for telling whether two names reach one device.
std::string identity(const std::string& path)
{
    // A path that does not resolve, such as that of an unplugged adapter, stands for itself, so it
    // can then match only the same spelling.
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf))
        return buf;
    return path;
}

std::string lastPart(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Found {
    // The kernel name is filled only for entries from by-id, whose long path does not show it; for
    // the others it stays empty.
    std::string device, kernelName;
};

// The order of this list is the order in which free COM ports are filled: USB adapters by their
// by-id name, then ttyACM by number, then ttyS by number. Changing it would move devices to other
// ports.
std::vector<Found> foundDevices()
{
    const std::string root = deviceRoot();
    std::vector<Found> found;
    const std::string byId = under(root, "dev/serial/by-id");
    for (const auto& n : namesIn(byId)) {
        std::string entry = byId + "/" + n;
        char target[PATH_MAX];
        // readlink adds no end mark, so the string is built from the returned length. A link to
        // "../../ttyUSB0" gives the kernel name "ttyUSB0".
        ssize_t len = ::readlink(entry.c_str(), target, sizeof target - 1);
        if (len <= 0)
            continue;
        std::string kernel = lastPart(std::string(target, std::size_t(len)));
        // Links to ttyACM devices are passed over here because the next loop lists those itself.
        // The stat in exists() follows the link, so a link whose device is gone drops out too.
        if (numberAfter(kernel, "ttyUSB") >= 0 && exists(entry))
            found.push_back({entry, kernel});
    }
    const auto dev = namesIn(under(root, "dev"));
    for (const auto& [k, n] : numbered(dev, "ttyACM"))
        found.push_back({under(root, "dev/" + n), {}});
    for (const auto& [k, n] : numbered(dev, "ttyS")) {
        // A ttyS name can exist without a usable port behind it. One whose type cannot be read, is
        // empty or is "0" is left out.
        std::string type = trimmed(readSmall(under(root, "sys/class/tty/" + n + "/type")));
        if (!type.empty() && type != "0")
            found.push_back({under(root, "dev/" + n), {}});
    }
    return found;
}

std::string setDevice(int n) { return settings().value("Serial", "COM" + std::to_string(n)); }

// While this is null, openSerialDevice uses the real open().
DeviceOpener g_opener = nullptr;

}  // namespace

void setDeviceOpenerForTests(DeviceOpener opener) { g_opener = opener; }

int openSerialDevice(const std::string& path, int flags)
{
    return g_opener ? g_opener(path.c_str(), flags) : ::open(path.c_str(), flags);
}

// Settings go first over all ports, and only then are found devices dealt out to the rest. In a
// single pass COM1 could be given a device that the settings name for COM3.
std::vector<SerialMapping> serialMappings()
{
    std::vector<SerialMapping> map(kMappedPorts);
    std::vector<std::string> taken;
    for (int i = 0; i < kMappedPorts; ++i) {
        map[std::size_t(i)].port = i + 1;
        if (std::string d = setDevice(i + 1); !d.empty()) {
            map[std::size_t(i)].device = d;
            map[std::size_t(i)].source = SerialSource::Set;
            // The resolved path is kept, so a setting of /dev/ttyUSB0 also rules out the by-id
            // link that leads to it.
            taken.push_back(identity(d));
        }
    }
    std::vector<Found> found;
    // The device folders are searched at most once per call, and not at all when each port has a
    // setting.
    bool looked = false;
    std::size_t next = 0;
    for (auto& m : map) {
        if (m.source != SerialSource::None)
            continue;
        if (!looked) {
            found = foundDevices();
            looked = true;
        }
        // The index only moves forward, so no list entry is given out twice. With COM1 set to
        // /dev/ttyUSB0, and that adapter and /dev/ttyACM0 found, COM2 skips the adapter and gets
        // /dev/ttyACM0.
        while (next < found.size() &&
               std::find(taken.begin(), taken.end(), identity(found[next].device)) != taken.end())
            ++next;
        // The remaining ports keep the number given in the first pass and have no device.
        if (next == found.size())
            break;
        m.device = found[next].device;
        m.kernelName = found[next].kernelName;
        m.source = SerialSource::Found;
        ++next;
    }
    return map;
}

// A port in the mapped range needs the whole map, since its found device depends on what the other
// ports hold. A higher number gets a device only from the settings, and one below 1 gets none.
SerialMapping serialMapping(int n)
{
    if (n >= 1 && n <= kMappedPorts)
        return serialMappings()[std::size_t(n - 1)];
    SerialMapping m;
    m.port = n;
    if (n >= 1) {
        m.device = setDevice(n);
        if (!m.device.empty())
            m.source = SerialSource::Set;
    }
    return m;
}

std::string deviceText(const SerialMapping& m)
{
    if (m.device.empty())
        return "no device";
    if (m.kernelName.empty())
        return m.device;
    return m.device + " (" + m.kernelName + ")";
}

// "/tmp/x/dev/pts/3" gives "pts/3": the last "/dev/" is the one that counts, so a device root in
// front does not show.
std::string deviceShortName(const SerialMapping& m)
{
    if (m.device.empty())
        return {};
    if (!m.kernelName.empty())
        return m.kernelName;
    // Below a dev/ folder the rest of the path ("pts/3"), else the last part.
    if (auto at = m.device.rfind("/dev/"); at != std::string::npos && at + 5 < m.device.size())
        return m.device.substr(at + 5);
    return lastPart(m.device);
}

// A relative path is shown from the current folder, so the user can find the file. If that folder
// cannot be read, the path stays relative.
std::string settingsFile()
{
    std::string file = settings().filePath;
    if (!file.empty() && file.front() != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            file = std::string(cwd) + "/" + file;
    }
    return file;
}

std::string mappingText(const SerialMapping& m)
{
    const std::string com = "COM" + std::to_string(m.port);
    switch (m.source) {
    case SerialSource::Set: return com + " = " + deviceText(m) + ", set in " + settingsFile();
    case SerialSource::Found: return com + " = " + deviceText(m) + ", found";
    default: return com + ": no device set and none found";
    }
}

// This really opens the port and sets its rate, so it reports the state at this moment. The code
// is filled only when opening or configuring fails; a missing device is told before any open.
PortCheck checkSerialPort(int n)
{
    PortCheck c;
    c.mapping = serialMapping(n);
    if (c.mapping.device.empty()) {
        c.trouble = PortTrouble::NotSet;
        return c;
    }
    auto p = SerialPort::open(n);
    if (!p) {
        c.code = p.error();
        switch (p.error()) {
        case kFileNotFound:
        case kPathNotFound: c.trouble = PortTrouble::NoDevice; break;
        case kAccessDenied: c.trouble = PortTrouble::PermissionDenied; break;
        case kSharingViolation: c.trouble = PortTrouble::InUse; break;
        default: c.trouble = PortTrouble::Other; break;
        }
        return c;
    }
    // The rate matters not: any the table has tells whether the line takes settings.
    if (auto r = p->configure(9600); !r) {
        c.code = r.error();
        c.trouble = PortTrouble::NotSerial;
    }
    return c;
}

std::string portCheckText(const PortCheck& c, std::string_view lineBreak)
{
    const std::string com = "COM" + std::to_string(c.mapping.port);
    std::string text;
    if (c.trouble == PortTrouble::NotSet) {
        text = mappingText(c.mapping);
    } else {
        text = com + " = " + deviceText(c.mapping) + ": ";
        switch (c.trouble) {
        case PortTrouble::NoDevice: text += "no such device"; break;
        case PortTrouble::PermissionDenied:
            text += "permission denied. Add your user to the dialout group (sudo usermod -aG dialout $USER, then "
                    "log in again).";
            break;
        case PortTrouble::InUse: text += "in use by another program"; break;
        case PortTrouble::NotSerial: text += "not a serial port (it takes no line settings)"; break;
        case PortTrouble::Other: text += "cannot be opened (system error " + std::to_string(c.code) + ")"; break;
        // Reached when the check itself found no trouble. The wording assumes that a transfer
        // failed just before, so call this only after such a failure.
        default: text += "opens now; it was in use or unplugged during the transfer"; break;
        }
    }
    text += std::string(lineBreak) + "Settings: " + settingsFile() + ", [Serial] " + com;
    return text;
}

}  // namespace plat
