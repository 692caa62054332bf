// fake_communicator: one line per run appended to $FAKE_COMM_LOG,
//   tail=[<tail>] show=<hide|show> plutextidx=<n|->
// (plutextidx: MELTRIN.INI [Serial Port Information] PLUTextIdx of its own
// folder, "-" when there is none). Run k follows line k of $FAKE_COMM_SCRIPT
// (the runs are counted in "<script>.runs"):
//   <error.txt text|none> [sleep=<ms>] [copy=<folder>]
// sleep waits first, copy copies that folder's files into the folder of the
// command file named after "/p ", then error.txt is written (text + CR LF) in
// its own folder, or none. Without a script line: "151".
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/init.h"
#include "plat/path.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void append(const std::string& native, const std::string& text)
{
    std::ofstream(native, std::ios::binary | std::ios::app) << text;
}

}  // namespace

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    const std::string tail = plat::commandTail();
    const std::string own = plat::appendSlash(plat::programFolder());

    std::string idx = "-";
    if (plat::exists(own + "MELTRIN.INI")) {
        std::string v = plat::profileString("Serial Port Information", "PLUTextIdx", "-", 64, own + "MELTRIN.INI");
        if (!v.empty())
            idx = v;
    }
    if (const char* log = std::getenv("FAKE_COMM_LOG"))
        append(log, "tail=[" + tail + "] show=" + (plat::startShowState() == plat::Show::Hide ? "hide" : "show") +
                        " plutextidx=" + idx + "\n");

    std::string line = "151";
    if (const char* script = std::getenv("FAKE_COMM_SCRIPT")) {
        const std::string counter = std::string(script) + ".runs";
        const int run = std::atoi(readText(counter).c_str());
        std::ofstream(counter, std::ios::binary | std::ios::trunc) << (run + 1);
        std::istringstream lines(readText(script));
        std::string l;
        for (int i = 0; std::getline(lines, l); ++i)
            if (i == run) {
                if (!l.empty() && l.back() == '\r')
                    l.pop_back();
                line = l;
                break;
            }
    }
    std::istringstream words(line);
    std::string result, w;
    words >> result;
    while (words >> w) {
        if (w.rfind("sleep=", 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(w.c_str() + 6)));
        if (w.rfind("copy=", 0) == 0) {
            const std::size_t p = tail.find("/p ");
            auto cmd = plat::toNative(p == std::string::npos ? std::string() : tail.substr(p + 3));
            if (cmd) {
                const fs::path target = fs::path(*cmd).parent_path();
                std::error_code ec;
                for (const auto& e : fs::directory_iterator(w.substr(5), ec))
                    if (e.is_regular_file())
                        fs::copy_file(e.path(), target / e.path().filename(), fs::copy_options::overwrite_existing, ec);
            }
        }
    }
    if (result != "none") {
        auto native = plat::toNative(own + "error.txt", plat::PathMode::ForCreate);
        if (native)
            std::ofstream(*native, std::ios::binary | std::ios::trunc) << result << "\r\n";
    }
    return 0;
}
