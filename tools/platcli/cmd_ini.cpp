// platcli commands for INI profile files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli.h"
#include "plat/ini.h"
#include "plat/path.h"

namespace {

using platcli::Args;

// The pointer leads into the caller's string and is good only while that string lives unchanged.
// The handlers pass their argument words or a local, both of which outlast the platform call.
const char* arg(const std::string& s) { return platcli::isNull(s) ? nullptr : s.c_str(); }

// Native paths are accepted too, for scripts.
std::string file(const std::string& s) { return !s.empty() && s[0] == '/' ? plat::toWindows(s) : s; }

// strtol stops at the first character it cannot use, so the test on *end refuses "12x". The empty
// string needs its own test, because there *end is already the closing NUL. The value in out is
// written even when the result is false.
bool number(const std::string& s, long& out)
{
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == '\0';
}

// substr cuts n down to the buffer's length, so a returned count larger than the buffer cannot
// read past it. NUL bytes inside the count stay visible in the output.
int show(std::uint32_t n, const std::string& buf)
{
    platcli::printReturned(n, std::string_view(buf).substr(0, n));
    return 0;
}

platcli::Register iniGet("ini-get", "<file> <section> <key> <default> <size>   (- = null)", [](const Args& a) {
    long size = 0;
    if (a.size() != 5 || !number(a[4], size) || size < 0)
        return platcli::usage("ini-get");
    // One byte more than the call is told about: with size 0 the buffer still exists, and with any
    // size there is a spare NUL behind the part the call may fill.
    std::string f = file(a[0]), buf(std::size_t(size) + 1, '\0');
    std::uint32_t n =
        plat::GetPrivateProfileString(arg(a[1]), arg(a[2]), arg(a[3]), buf.data(), std::uint32_t(size), f.c_str());
    return show(n, buf);
});

platcli::Register iniInt("ini-int", "<file> <section> <key> <default>", [](const Args& a) {
    long def = 0;
    if (a.size() != 4 || !number(a[3], def))
        return platcli::usage("ini-int");
    std::string f = file(a[0]);
    std::printf("%d\n", plat::GetPrivateProfileInt(arg(a[1]), arg(a[2]), std::int32_t(def), f.c_str()));
    return 0;
});

platcli::Register iniSet("ini-set", "<file> <section> <key> <value>   (- = null: delete)", [](const Args& a) {
    if (a.size() != 4)
        return platcli::usage("ini-set");
    std::string f = file(a[0]);
    // The call itself tells only success or failure, so the code is fetched separately, before
    // anything else can write a profile.
    if (!plat::WritePrivateProfileString(arg(a[1]), arg(a[2]), arg(a[3]), f.c_str()))
        return platcli::fail(plat::ini::lastWriteError());
    std::printf("ok\n");
    return 0;
});

platcli::Register profile("profile", "<section> <key> [<default> [<size>]]   (WIN.INI)", [](const Args& a) {
    long size = 150;
    if (a.size() < 2 || a.size() > 4 || (a.size() == 4 && (!number(a[3], size) || size < 0)))
        return platcli::usage("profile");
    // Without a third word the default is the four letters NULL, not a null pointer; "-" gives the
    // null pointer. The copy in def keeps the pointer from arg valid through the call.
    std::string def = a.size() >= 3 ? a[2] : "NULL", buf(std::size_t(size) + 1, '\0');
    std::uint32_t n = plat::GetProfileString(arg(a[0]), arg(a[1]), arg(def), buf.data(), std::uint32_t(size));
    return show(n, buf);
});

}  // namespace
