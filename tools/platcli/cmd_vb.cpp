// vb val|valexp|cint|clng|format|hex: the value helpers from the command line.
#include <cstdio>
#include <string>

#include "cli.h"
#include "kv/vb.h"

namespace {

// The first word picks the helper and each branch returns by itself. Whatever matches none,
// including format without a pattern, falls through to the usage text at the end. Words beyond
// those a helper needs are ignored.
int vbCommand(const platcli::Args& a)
{
    if (a.size() < 2)
        return platcli::usage("vb");
    const std::string& op = a[0];
    if (op == "val" || op == "valexp") {
        double v = op == "val" ? vb::val(a[1]) : vb::valExp(a[1]);
        std::printf("%s\n", vb::cstr(v).c_str());
        return 0;
    }
    if (op == "cint") {
        // The text goes to the conversion as it stands, without val before it, so a refusal comes
        // from the conversion's own rules and is printed as its error number.
        auto r = vb::cint(std::string_view(a[1]));
        if (!r)
            return platcli::fail(static_cast<std::uint32_t>(r.error()));
        std::printf("%d\n", *r);
        return 0;
    }
    if (op == "clng") {
        auto r = vb::clng(std::string_view(a[1]));
        if (!r)
            return platcli::fail(static_cast<std::uint32_t>(r.error()));
        std::printf("%d\n", *r);
        return 0;
    }
    if (op == "format" && a.size() >= 3) {
        std::printf("%s\n", vb::format(std::string_view(a[1]), a[2]).c_str());
        return 0;
    }
    if (op == "hex") {
        // Unlike cint and clng, hex has the text read by val first; an error here is therefore
        // about the number, not the text.
        auto r = vb::hexOf(vb::val(a[1]));
        if (!r)
            return platcli::fail(static_cast<std::uint32_t>(r.error()));
        std::printf("%s\n", r->c_str());
        return 0;
    }
    return platcli::usage("vb");
}

platcli::Register reg("vb", "val|valexp|cint|clng|hex <text> | format <value> <pattern>", vbCommand);

}  // namespace
