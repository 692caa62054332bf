// tailecho: writes "tail=[<tail>]" and "show=<hide|show>" (CR LF) to
// $TAILECHO_OUT, plus "args=<n>" (arguments received) when $TAILECHO_ARGS is
// set; then obeys "sleep=<ms>" and "exit=<n>" found among the words of its tail.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "plat/init.h"

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    const std::string tail = plat::commandTail();
    if (const char* out = std::getenv("TAILECHO_OUT")) {
        std::string text =
            "tail=[" + tail + "]\r\nshow=" + (plat::startShowState() == plat::Show::Hide ? "hide" : "show") + "\r\n";
        if (std::getenv("TAILECHO_ARGS"))
            text += "args=" + std::to_string(argc - 1) + "\r\n";
        // Written beside and renamed: a reader that sees the record knows
        // the file is closed again (tests count our open descriptors).
        const std::string temp = std::string(out) + ".part";
        if (FILE* f = std::fopen(temp.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
            std::rename(temp.c_str(), out);
        }
    }
    int code = 0;
    std::istringstream words(tail);
    std::string w;
    while (words >> w) {
        if (w.rfind("sleep=", 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(w.c_str() + 6)));
        if (w.rfind("exit=", 0) == 0)
            code = std::atoi(w.c_str() + 5);
    }
    return code;
}
