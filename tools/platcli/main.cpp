/*
 * Keeps the table of commands and runs the one named on the command line. Static Register objects
 * in the command sources fill the table before main starts; main then looks up the first word,
 * passes the remaining words to its handler and returns the handler's result as the exit status.
 * Results and error codes go to stdout, usage texts to stderr.
 */
#include "cli.h"

#include <cstdio>
#include <map>

#include "plat/init.h"

namespace platcli {
namespace {
struct Entry {
    const char* usage;
    Command fn;
};
// The map is built on first call, so registrations from different source files work in whatever
// order their static objects are constructed.
std::map<std::string, Entry>& registry()
{
    static std::map<std::string, Entry> r;
    return r;
}
}  // namespace

// The usage pointer is kept, not its text, so it must point to a string that lasts, such as a
// literal. A second registration of a name replaces the first.
Register::Register(const char* name, const char* usage, Command fn) { registry()[name] = Entry{usage, std::move(fn)}; }

void printReturned(std::uint32_t n, std::string_view bytes)
{
    std::string shown;
    for (char c : bytes) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    std::printf("returned=%u value=[%s]\n", n, shown.c_str());
}

int fail(std::uint32_t code)
{
    std::printf("error=%u\n", code);
    return 1;
}

int usage(const char* name)
{
    auto it = registry().find(name);
    std::fprintf(stderr, "usage: platcli %s %s\n", name, it == registry().end() ? "" : it->second.usage);
    return 2;
}

}  // namespace platcli

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    auto& reg = platcli::registry();
    if (argc < 2 || !reg.count(argv[1])) {
        std::fprintf(stderr, "usage: platcli <command> ...\ncommands:\n");
        for (auto& [name, e] : reg)
            std::fprintf(stderr, "  %s %s\n", name.c_str(), e.usage);
        return 2;
    }
    // argv + 2 is in range because the check above has returned for argc below 2; it also makes
    // sure the lookup below finds an entry and does not add an empty one.
    platcli::Args args(argv + 2, argv + argc);
    std::fflush(stdout);
    int rc = reg[argv[1]].fn(args);
    std::fflush(stdout);
    return rc;
}
