/*
 * Keeps the register's data as plain files in one folder, and builds the default records that can
 * fill it. Reading and writing both resolve a name through pathOf, so a name in another case
 * reaches the same file. A write replaces the whole file; there is no append.
 */
#include "memory.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame.h"

namespace fs = std::filesystem;

namespace ecrsim {

namespace {

bool sameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Register form of the default PLU body between the code and the text area.
constexpr const char* kPluBody = "0120000000000000000001040000000000000000000000000000000000000000000E000000";

}  // namespace

std::string Memory::pathOf(const std::string& name) const
{
    std::error_code ec;
    // With the error_code form, a folder that cannot be opened gives an end iterator, so the loop
    // body is skipped and the name is used as given.
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
        std::string n = e.path().filename().string();
        if (sameNoCase(n, name))
            return e.path().string();
    }
    return dir_ + "/" + name;
}

std::optional<std::string> Memory::read(const std::string& name) const
{
    std::ifstream in(pathOf(name), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    // An empty file sets the failure on s and not on in, so it is returned as an empty string;
    // nullopt means that the file did not open.
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Memory::lines(const std::string& name) const
{
    std::vector<std::string> out;
    auto text = read(name);
    if (!text)
        return out;
    std::istringstream in(*text);
    for (std::string l; std::getline(in, l);) {
        while (!l.empty() && (l.back() == '\r' || l.back() == ' '))
            l.pop_back();
        if (!l.empty())
            out.push_back(l);
    }
    return out;
}

bool Memory::write(const std::string& name, const std::string& content) const
{
    std::string target = pathOf(name);
    // The temporary file lies in the target's folder, because rename replaces in one step only
    // within a file system. The process id keeps two running simulators apart.
    std::string tmp = dir_ + "/." + name + "." + std::to_string(::getpid()) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << content;
        if (!out.flush()) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), target.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool Memory::writeLines(const std::string& name, const std::vector<std::string>& lines) const
{
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    return write(name, text);
}

std::string Memory::idName(int id) { return hexN(static_cast<unsigned long>(id & 0xFF), 2); }

std::string Memory::genName(const std::string& id, int gen)
{
    // Generations 0 and 1 share ID.dat, so a header without a generation number and one with
    // number 1 reach the same file.
    if (gen <= 1)
        return id + ".dat";
    char ext[16];
    std::snprintf(ext, sizeof ext, ".%03d", gen % 1000);
    return id + ext;
}

std::string pluRecord(int code, const std::string& text)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", code % 1000000);
    std::string t = toHex(text.substr(0, 12));
    while (t.size() < 24)
        t += "20";
    return std::string(digits) + kPluBody + t + std::string(72, '0');
}

bool Memory::seedPlu(int n) const
{
    // The bytes from the tenth on are field widths: 03, 25 and 30 hex are 3 + 37 + 48 = 88 bytes,
    // or 176 digits. That is the length of what pluRecord builds, so a change to either must be
    // made in both.
    std::string fds =
        "1100" + hexN(static_cast<unsigned long>(n & 0xFFFF), 4) + "00000000010325000030" + std::string(150, '0');
    std::string data;
    data.reserve(static_cast<std::size_t>(n) * 177);
    for (int i = 1; i <= n; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "PLU%04d", i % 10000);
        data += pluRecord(i, text) + "\n";
    }
    return write("11.fds", fds + "\n") && write("11.dat", data);
}

}  // namespace ecrsim
