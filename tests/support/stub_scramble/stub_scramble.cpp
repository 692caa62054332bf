// Test double of the cipher library: records each request as
// "<current folder>|<switch>|<data_id>" in $KV_STUB_SCRAMBLE_LOG, returns
// $KV_STUB_SCRAMBLE_RETURN (default -1) and, when $KV_STUB_SCRAMBLE_WRITE_RESULT
// is 1, writes [result] file2enc_dec=true into scramble.ini. With
// $KV_STUB_SCRAMBLE_WATCH naming a folder, each log line ends in "|<n>", the
// number of "*.lnk" files in it at the time of the call. It reads the
// environment at every call, so a test can change its answers between calls.
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string findIni()
{
    std::string found;
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d))
            if (strcasecmp(e->d_name, "scramble.ini") == 0)
                found = e->d_name;
        closedir(d);
    }
    return found;
}

std::string value(const std::string& text, const char* section, const char* key)
{
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        line = trim(line);
        if (!line.empty() && line.front() == '[') {
            current = trim(line.substr(1, line.find(']') - 1));
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq != std::string::npos && strcasecmp(current.c_str(), section) == 0 &&
            strcasecmp(trim(line.substr(0, eq)).c_str(), key) == 0)
            return trim(line.substr(eq + 1));
    }
    return "";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t file2enc_dec()
{
    const std::string name = findIni();
    std::string text;
    if (!name.empty()) {
        std::ifstream f(name, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        text = s.str();
    }
    char cwd[4096] = "";
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = 0;
    if (const char* log = std::getenv("KV_STUB_SCRAMBLE_LOG")) {
        std::ofstream out(log, std::ios::app);
        out << cwd << '|' << value(text, "option", "switch") << '|' << value(text, "option", "data_id");
        if (const char* watch = std::getenv("KV_STUB_SCRAMBLE_WATCH")) {
            int n = 0;
            if (DIR* d = opendir(watch)) {
                while (dirent* e = readdir(d)) {
                    std::string f = e->d_name;
                    n += f.size() > 4 && strcasecmp(f.c_str() + f.size() - 4, ".lnk") == 0;
                }
                closedir(d);
            }
            out << '|' << n;
        }
        out << '\n';
    }
    const char* w = std::getenv("KV_STUB_SCRAMBLE_WRITE_RESULT");
    if (w && std::string(w) == "1" && !name.empty() && value(text, "result", "file2enc_dec").empty()) {
        std::ofstream out(name, std::ios::binary | std::ios::app);
        out << "\r\n[result]\r\nfile2enc_dec=true\r\n";
    }
    const char* r = std::getenv("KV_STUB_SCRAMBLE_RETURN");
    return r ? static_cast<std::int32_t>(std::atoi(r)) : -1;
}
