// platcli commands for the COM ports: which device each stands for, and why
// one does not open.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli.h"
#include "plat/serial.h"
#include "plat/settings.h"

namespace {

using platcli::Args;

platcli::Register serialCmd("serial", "   (COM1..COM4: device and where it comes from)", [](const Args& a) {
    if (!a.empty())
        return platcli::usage("serial");
    // Listing opens nothing by itself: it prints one line for each mapping the platform layer
    // reports and exits 0.
    for (const auto& m : plat::serialMappings())
        std::printf("%s\n", plat::mappingText(m).c_str());
    return 0;
});

platcli::Register
    serialCheckCmd("serial-check", "<n>   (opens COM<n> as a transfer does and says why it fails)", [](const Args& a) {
        char* end = nullptr;
        // With a wrong word count strtol is not called and end stays null. The next test must
        // therefore check the count first, before it reads *end. An empty word passes the *end
        // test but gives 0 and fails n < 1.
        long n = a.size() == 1 ? std::strtol(a[0].c_str(), &end, 10) : 0;
        if (a.size() != 1 || *end != '\0' || n < 1 || n > 99)
            return platcli::usage("serial-check");
        const plat::PortCheck c = plat::checkSerialPort(int(n));
        if (c.trouble == plat::PortTrouble::None)
            std::printf("COM%ld = %s: opens and takes the line settings\n", n, plat::deviceText(c.mapping).c_str());
        else
            std::printf("%s\n", plat::portCheckText(c, "\n").c_str());
        // A script can tell the cases apart by status: 0 for a usable port, 1 for trouble, 2 for a
        // wrong command line.
        return c.trouble == plat::PortTrouble::None ? 0 : 1;
    });

}  // namespace
