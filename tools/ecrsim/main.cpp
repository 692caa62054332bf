// ecrsim: a stand-in for the register on a pty, for tests and benchmarks.
//
// ecrsim --memory <dir> [--terminal 000001] [--model RQ-K517] [--duplex full|half]
//        [--pace <bit/s>] [--tick-ms 100] [--trace <file>] [--script <file>]
//        [--lines <file>] [--seed-plu <n>]
//
// Prints "ecrsim pty <slave> lines <file>" (again after a scripted hang-up),
// serves calls until SIGTERM and exits 0.
//
// Memory folder: <ID>.fds (descriptor digits), <ID>.dat, <ID>.002 ... (one
// record of 2r digits per line; block files one line); received text40.txt,
// blocks92.txt, logo.txt, logo.pbm; sent text50.txt, raw90.txt, journal.txt
// (one frame payload per line).
//
// A receive command "/21-00/<ID>//<from>-<to>/" (or "/20-00/...") sends only
// the records whose first field, read as decimal digits, lies in the range,
// per generation; a file left empty sends its header and an empty last frame.
// Block files are sent whole.
//
// Trace: "<s.mmm> E>R|R>E <hex bytes> ; <unit>" with the unit CALL <id>, ENQ,
// ACK, NAK, EOT, BYTE, "F<d> <payload, 60 characters> sum <XX> ok|BAD",
// "LINES DTR=.. RTS=.." (E's lines), "LINES DSR=.. CTS=.. DCD=.." (its own)
// or HANGUP.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "plat/init.h"
#include "sim.h"

namespace {
void onSignal(int) { ecrsim::g_stop = 1; }
}  // namespace

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    ecrsim::Options opt;
    std::string error;
    if (!ecrsim::parseOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "ecrsim: %s\n", error.c_str());
        return 2;
    }
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ecrsim::Sim sim(opt);
    if (!sim.start(error)) {
        std::fprintf(stderr, "ecrsim: %s\n", error.c_str());
        return 1;
    }
    sim.serve();
    return 0;
}
