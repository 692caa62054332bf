// platcli commands for paths, wildcards and file deletion.
#include <cstdio>

#include "cli.h"
#include "plat/path.h"
#include "plat/wildcard.h"

namespace {

using platcli::Args;

// The callers have already checked the word count and the spelling of a second word, so an exact
// match is all that is needed here.
bool hasFlag(const Args& a, const char* flag)
{
    for (const auto& s : a)
        if (s == flag)
            return true;
    return false;
}

platcli::Register nativeCmd("native", "<windows path> [--create]", [](const Args& a) {
    // A second word other than the flag gives the usage text instead of being ignored, so a
    // misspelt flag in a script cannot pass as a plain run.
    if (a.empty() || a.size() > 2 || (a.size() == 2 && a[1] != "--create"))
        return platcli::usage("native");
    auto n = plat::toNative(a[0], hasFlag(a, "--create") ? plat::PathMode::ForCreate : plat::PathMode::Existing);
    if (!n)
        return platcli::fail(n.error());
    std::printf("%s\n", n->c_str());
    return 0;
});

platcli::Register windowsCmd("windows", "<native path>", [](const Args& a) {
    if (a.size() != 1)
        return platcli::usage("windows");
    std::printf("%s\n", plat::toWindows(a[0]).c_str());
    return 0;
});

platcli::Register dirCmd("dir", "<pattern> [--dirs]", [](const Args& a) {
    if (a.empty() || a.size() > 2 || (a.size() == 2 && a[1] != "--dirs"))
        return platcli::usage("dir");
    // The result holds either the names or an error code. An empty list is no error here: it
    // prints nothing and exits 0.
    auto names = plat::findFiles(a[0], hasFlag(a, "--dirs"));
    if (!names)
        return platcli::fail(names.error());
    for (const auto& n : *names)
        std::printf("%s\n", n.c_str());
    return 0;
});

platcli::Register killCmd("kill", "<pattern>", [](const Args& a) {
    if (a.size() != 1)
        return platcli::usage("kill");
    auto r = plat::deleteFiles(a[0]);
    // The counts are printed before the error is looked at, so a run that deletes only some of its
    // matches shows both lines and exits 1.
    std::printf("matched=%u deleted=%u\n", r.matched, r.deleted);
    if (r.firstError)
        return platcli::fail(r.firstError);
    return 0;
});

}  // namespace
