// modemsim: a scripted modem on a pseudo-terminal for demos.
//   modemsim [--guard ms] [--relay device] [--link file] rule...
// Rules are "pattern=answer[@ms]". The slave path is printed on the first
// line (and written to --link as a symlink); every command follows on its
// own line with its millisecond stamp. Ends on SIGINT/SIGTERM.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "modemsim.h"
#include "plat/init.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    std::vector<modemsim::Rule> rules;
    int guard = 1000;
    std::string relay, link;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--guard" && i + 1 < argc) {
            guard = std::atoi(argv[++i]);
        } else if (a == "--relay" && i + 1 < argc) {
            relay = argv[++i];
        } else if (a == "--link" && i + 1 < argc) {
            link = argv[++i];
        } else {
            modemsim::Rule r;
            if (!modemsim::parseRule(a, r)) {
                std::fprintf(stderr, "modemsim: bad rule '%s' (pattern=answer[@ms])\n", a.c_str());
                return 2;
            }
            rules.push_back(r);
        }
    }
    modemsim::ModemSim sim;
    if (!relay.empty())
        sim.setRelay(relay);
    if (!sim.start(rules, guard)) {
        std::fprintf(stderr, "modemsim: no pseudo-terminal\n");
        return 1;
    }
    if (!link.empty()) {
        ::unlink(link.c_str());
        if (::symlink(sim.slavePath().c_str(), link.c_str()) != 0)
            std::perror("modemsim: link");
    }
    std::printf("%s\n", sim.slavePath().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::size_t shown = 0;
    while (!g_stop) {
        ::usleep(50 * 1000);
        auto cmds = sim.commands();
        for (; shown < cmds.size(); ++shown)
            std::printf("%lld %s\n", static_cast<long long>(cmds[shown].ms), cmds[shown].text.c_str());
        std::fflush(stdout);
    }
    if (!link.empty())
        ::unlink(link.c_str());
    return 0;
}
