// Fuzzing INI documents: the input is a file's bytes, then a script of reads,
// lists and writes (FuzzedDataProvider). Oracles: parse + serialize gives the
// bytes back; a write that is taken reads back trimmed and unquoted and leaves
// every other probed key alone; a refused write changes no byte; a list cut
// short still ends in two NULs.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "plat/ini.h"

using plat::ini::Document;

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "oracle failed: %s\n", what);
        std::abort();
    }
}

// Strips blanks, tabs and CR but not LF. The result is a view into the caller's text and must not
// outlive it.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The expected result of reading a value back. Only one matching pair of quotes goes, and blanks
// inside it stay: "' a '" in double quotes gives ' a ' with its single quotes. The size test keeps
// a lone quote, which is its own front and back, from being dropped.
std::string unquote(std::string_view v)
{
    v = trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Compares names with a case folding of its own, so the oracle does not lean on the code under
// test. Only ASCII letters fold: "K " and "k" are the same name, while bytes above 127 must match
// exactly.
bool sameName(std::string_view a, std::string_view b)
{
    a = trim(a);
    b = trim(b);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Names from a small pool (so writes hit existing entries) or raw bytes.
std::string name(FuzzedDataProvider& p, const Document& d)
{
    switch (p.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {
        auto s = d.sectionNames();
        // The empty case is kept out because size() - 1 would wrap round and the index would run
        // past the list.
        if (!s.empty())
            return std::string(s[p.ConsumeIntegralInRange<std::size_t>(0, s.size() - 1)]);
        return "s";
    }
    case 1: {
        static const char* pool[] = {"s", "S", "k", "K ", " key1", "a]b", "x=y", "[h", ";c", "", "\"q\""};
        return pool[p.ConsumeIntegralInRange<std::size_t>(0, std::size(pool) - 1)];
    }
    default: return p.ConsumeRandomLengthString(24);
    }
}

// Holds copies, not views, because the document is changed between taking a probe and checking it.
struct Probe {
    std::string section, key;
    std::optional<std::string> value;
};

std::vector<Probe> probes(const Document& d)
{
    std::vector<Probe> out;
    for (std::string_view s : d.sectionNames())
        for (std::string_view k : d.keyNames(s)) {
            auto v = d.get(s, k);
            out.push_back({std::string(s), std::string(k), v ? std::optional<std::string>(*v) : std::nullopt});
            // Caps the work of each step; keys past the first 64 are not compared.
            if (out.size() >= 64)
                return out;
        }
    return out;
}

// Leaves out what the write was meant to touch: one key, or the whole section when key is empty.
// Names are matched with sameName because a write to "K " also changes "k".
void checkProbes(const Document& d, const std::vector<Probe>& ps, std::string_view section,
                 std::optional<std::string_view> key)
{
    for (const Probe& p : ps) {
        if (sameName(p.section, section) && (!key || sameName(p.key, *key)))
            continue;
        auto v = d.get(p.section, p.key);
        check(v.has_value() == p.value.has_value() && (!v || *v == *p.value), "other key unchanged");
    }
}

void checkList(const std::vector<std::string_view>& names, std::uint32_t size)
{
    // One byte more than the size passed on, as a guard that must keep its 0x55 even when the size
    // is 0.
    std::string buf(size + 1, '\x55');
    std::uint32_t n = plat::ini::copyNameList(names, buf.data(), size);
    check(buf[size] == '\x55', "list stays inside the buffer");
    std::size_t all = 0;
    for (auto s : names)
        all += s.size() + 1;
    // The closing NUL needs room as well, hence "less than". For "ab" and "c" the list takes 5
    // bytes: a size of 6 holds it whole, with n = 5, while a size of 5 is cut to n = 3 with NULs
    // at 3 and 4.
    if (all < size) {
        check(n == all && buf[n] == '\0', "whole list");
    } else if (size > 0) {
        check(n == (size > 2 ? size - 2 : 0), "cut list size");
        check(buf[size - 1] == '\0' && (size < 2 || buf[size - 2] == '\0'), "cut list ends in two NULs");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider p(data, size);
    // The text is cut at 4096 bytes; what the provider has left drives the script of steps.
    std::string bytes = p.ConsumeRandomLengthString(4096);
    Document d = Document::parse(bytes);
    check(d.serialize() == bytes, "serialize(parse(x)) == x");

    for (int step = 0; step < 16 && p.remaining_bytes() > 0; ++step) {
        int op = p.ConsumeIntegralInRange<int>(0, 4);
        std::string before = d.serialize();
        std::string section = name(p, d);
        if (op == 0) {  // lists
            checkList(d.sectionNames(), p.ConsumeIntegralInRange<std::uint32_t>(0, 64));
            checkList(d.keyNames(section), p.ConsumeIntegralInRange<std::uint32_t>(0, 64));
            continue;
        }
        if (op == 1) {  // read
            std::string key = name(p, d);
            auto v = d.get(section, key);
            // The document edited so far must answer like a fresh parse of its own text.
            Document again = Document::parse(before);
            check(again.get(section, key) == v, "reads repeat");
            continue;
        }
        // Taken before the write, as the state the untouched keys are compared with.
        auto ps = probes(d);
        Document::Write r;
        std::string key;
        if (op == 2) {
            key = name(p, d);
            std::string value = p.ConsumeRandomLengthString(40);
            r = d.set(section, key, value);
            // A write that changed nothing is checked too: the value must read back whether or not
            // the bytes moved.
            if (r != Document::Write::Refused) {
                auto v = d.get(section, key);
                check(v && *v == unquote(value), "set reads back trimmed and unquoted");
                checkProbes(d, ps, section, key);
            }
        } else if (op == 3) {
            key = name(p, d);
            r = d.removeKey(section, key);
            if (r != Document::Write::Refused)
                checkProbes(d, ps, section, key);
        } else {
            r = d.removeSection(section);
            if (r != Document::Write::Refused)
                checkProbes(d, ps, section, std::nullopt);
        }
        std::string after = d.serialize();
        if (r != Document::Write::Changed)
            check(after == before, "refused or no-op write changes no byte");
        Document re = Document::parse(after);
        check(re.serialize() == after, "written document round-trips");
        // Collected again after the write, so that a key just added is compared as well. This
        // finds a document whose state in memory differs from the text it writes.
        auto ps2 = probes(d);
        for (const Probe& q : ps2)
            check(re.get(q.section, q.key) == d.get(q.section, q.key), "re-parse agrees");
    }
    return 0;
}
