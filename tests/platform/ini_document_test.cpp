// INI documents in memory: what reads see, and the exact bytes writes leave.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "plat/ini.h"

using plat::ini::Document;
using W = Document::Write;

namespace {

// The bar follows every name rather than standing between them, so an empty list gives "" while a
// single empty name would give "|".
std::string join(const std::vector<std::string_view>& v)
{
    std::string s;
    for (auto x : v)
        s.append(x).append("|");
    return s;
}

// `expected` keeps two answers apart: nullopt when the key is not there, and an empty string when
// it is there with nothing behind the "=".
struct ReadCase {
    const char* name;
    std::string bytes;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(IniDocument, Reads)
{
    // Shared input for the first rows. Key1 appears twice and the first one answers. "[ TAX TABLE
    // ]" has the same name as the first section once blanks and case are ignored, so its key3
    // cannot be reached. "['Odd]Name] x" names the section 'Odd. Quotes are removed only as a
    // matching pair around the value, so "mixed' and a single " come back whole.
    const std::string tax = "; c\r\n[Tax Table]\r\n  Key1 =  \"  quoted  \"  \r\nkey2=a;b ; not a comment\r\n"
                            "KEY1=second\r\nEmpty=\r\nnovalue\r\n=nokey\r\n[ TAX TABLE ]\r\nkey3=x\r\n"
                            "['Odd]Name] x\r\nk='single'\r\nd=\"mixed'\r\none=\"\r\n";
    const ReadCase cases[] = {
        {"quotes kept inside, blanks around dropped", tax, "TAX TABLE", "key1", "  quoted  "},
        {"semicolon inside a value stays", tax, "tax table", "KEY2", "a;b ; not a comment"},
        {"empty value is present", tax, "Tax Table", "Empty", ""},
        {"line without = is no key", tax, "Tax Table", "novalue", std::nullopt},
        {"empty key name is no key", tax, "Tax Table", "", std::nullopt},
        {"first section of a name wins", tax, "Tax Table", "key3", std::nullopt},
        {"header up to the first ]", tax, "'Odd", "k", "single"},
        {"quotes must match", tax, "'Odd", "d", "\"mixed'"},
        {"a lone quote stays", tax, "'Odd", "one", "\""},
        {"lookup names lose blanks", tax, "  Tax Table ", " key2 ", "a;b ; not a comment"},
        {"a tab in a lookup name is part of it", tax, "\tTax Table", "key2", std::nullopt},
        {"a tab after a lookup key is part of it", tax, "Tax Table", "key2\t", std::nullopt},
        {"missing section", tax, "Other", "k", std::nullopt},
        {"BOM ignored, LF and CR LF mixed", "\xEF\xBB\xBF[s]\nA=1\r\nb = 2\n", "S", "b", "2"},
        {"BOM line header", "\xEF\xBB\xBF[s]\nA=1\r\nb = 2\n", "s", "a", "1"},
        {"last line without an end", "[s]\r\nk=v", "s", "k", "v"},
        {"tabs trimmed", "[s]\r\n\tk\t=\tv \t\r\n", "s", "k", "v"},
        {"bare CR ends a line", "[s]\rk=v\r", "s", "k", "v"},
        {"bare CR ends a value", "[s]\r\nk=a\rb=2\r\n", "s", "k", "a"},
        {"key after a bare CR", "[s]\r\nk=a\rb=2\r\n", "s", "b", "2"},
        {"header without ] opens a section", "[SectionName   \r\nk=1\r\n", "sectionname", "k", "1"},
        {"text after the first ] ignored", "[sec]whoops]\r\nk=1\r\n", "sec", "k", "1"},
        {"a [ line is never a key", "[s]\r\n[x=1\r\n", "s", "[x", std::nullopt},
        {"keys before any header ignored", "k=v\r\n[s]\r\n", "s", "k", std::nullopt},
        {"comment line", "[s]\r\n;k=v\r\n", "s", ";k", std::nullopt},
        {"only the first = splits", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
        {"bytes above 0x7f compare exactly", "[s]\r\n\xe9=1\r\n", "s", "\xc9", std::nullopt},
    };
    for (const auto& c : cases) {
        Document d = Document::parse(c.bytes);
        auto v = d.get(c.section, c.key);
        // Presence is compared first and ends the test on a mismatch, so inside the `if` both
        // optionals are known to hold a value.
        ASSERT_EQ(v.has_value(), c.expected.has_value()) << c.name;
        if (v) {
            EXPECT_EQ(std::string(*v), *c.expected) << c.name;
        }
        // Parsing loses nothing: BOM, mixed line ends, comments and lines that are no key must
        // come back byte for byte. Writes depend on it, since they put the whole document back.
        EXPECT_EQ(d.serialize(), c.bytes) << c.name;
    }
}

TEST(IniDocument, ListsShowEveryNameAsWritten)
{
    Document d =
        Document::parse("x=1\r\n[Tax Table]\r\nKey1=1\r\nkey2=2\r\nKEY1=3\r\nnovalue\r\n[ TAX TABLE ]\r\nkey3=x\r\n"
                        "['Odd]Name] x\r\n[empty]\r\n");
    // Sections of the same name are listed separately and not merged, each as it is spelled, with
    // the blanks inside the brackets removed.
    EXPECT_EQ(join(d.sectionNames()), "Tax Table|TAX TABLE|'Odd|empty|");
    // Only the first section of that name is listed, so key3 is absent. Duplicate keys stay,
    // "novalue" has no "=", and x=1 stands before any header.
    EXPECT_EQ(join(d.keyNames("tax table")), "Key1|key2|KEY1|");
    EXPECT_EQ(join(d.keyNames("empty")), "");
    EXPECT_EQ(join(d.keyNames("missing")), "");
    // An empty section and a missing one both give an empty key list; hasSection is what tells
    // them apart.
    EXPECT_TRUE(d.hasSection("EMPTY"));
}

// One write and its outcome. `key` and `value` are null where the operation does not use them, and
// for refused rows `after` repeats `before`.
struct WriteCase {
    const char* name;
    std::string before;
    char op;  // s = set, k = remove key, S = remove section
    const char* section;
    const char* key;
    const char* value;
    W result;
    std::string after;
};

TEST(IniDocument, Writes)
{
    // The WorkDir line ends in LF alone while the others end in CR LF, so the rows can show that a
    // replaced line keeps its own end. The blank line before [OTHER] shows that a new key goes
    // above it, not below.
    const std::string K = "; K\r\n[SYSTEM INFO]\r\nINIDIR=C:\\o\\\r\nWorkDir = C:\\o\\DATA\n\r\n[OTHER]\r\nx=1\r\n";
    // A replaced line keeps the old key spelling but loses the blanks around "=": "WorkDir = ..."
    // becomes "WorkDir=...". Removing a section takes its header, keys and blank lines and leaves
    // the comments. Line breaks are refused because "1\nINIDIR=C:\e" would read back as a second
    // key, INIDIR. Tabs at the edge of a name are refused because lines are trimmed of tabs but
    // lookup names are not, so such a key could not be found again.
    const WriteCase cases[] = {
        {"existing key keeps its spelling and line end", K, 's', "system info", "WORKDIR", "C:\\n\\DATA", W::Changed,
         "; K\r\n[SYSTEM INFO]\r\nINIDIR=C:\\o\\\r\nWorkDir=C:\\n\\DATA\n\r\n[OTHER]\r\nx=1\r\n"},
        {"new key after the last non-blank line", K, 's', "SYSTEM INFO", "MTWORKDIR", "C:\\n\\TEMP", W::Changed,
         "; K\r\n[SYSTEM INFO]\r\nINIDIR=C:\\o\\\r\nWorkDir = C:\\o\\DATA\nMTWORKDIR=C:\\n\\TEMP\r\n\r\n"
         "[OTHER]\r\nx=1\r\n"},
        {"new section right after the last line", K, 's', "NEW", "k", "v", W::Changed, K + "[NEW]\r\nk=v\r\n"},
        {"new section in an empty file", "", 's', "s", "k", "v", W::Changed, "[s]\r\nk=v\r\n"},
        {"new section after a BOM only", "\xEF\xBB\xBF", 's', "s", "k", "v", W::Changed, "\xEF\xBB\xBF[s]\r\nk=v\r\n"},
        {"missing last line end is added", "[a]\r\nx=1", 's', "a", "y", "2", W::Changed, "[a]\r\nx=1\r\ny=2\r\n"},
        {"missing last line end before a new section", "[a]\nx=1", 's', "b", "y", "2", W::Changed,
         "[a]\nx=1\r\n[b]\r\ny=2\r\n"},
        {"replaced last line gets CR LF", "[a]\r\nx=1", 's', "a", "x", "2", W::Changed, "[a]\r\nx=2\r\n"},
        {"replaced line keeps a bare CR", "[a]\rx=1\r", 's', "a", "x", "2", W::Changed, "[a]\rx=2\r"},
        {"empty section gets the key after its header", "[a]\r\n\r\n[b]\r\n", 's', "A", "k", "v", W::Changed,
         "[a]\r\nk=v\r\n\r\n[b]\r\n"},
        {"only the first duplicate key changes", "[a]\r\nk=1\r\nK=2\r\n", 's', "a", "k", "3", W::Changed,
         "[a]\r\nk=3\r\nK=2\r\n"},
        {"only the first duplicate section is used", "[a]\r\n[A]\r\nk=1\r\n", 's', "a", "k", "2", W::Changed,
         "[a]\r\nk=2\r\n[A]\r\nk=1\r\n"},
        {"value verbatim, names trimmed", "[a]\r\n", 's', " a ", " k ", " \"q\" ;x", W::Changed,
         "[a]\r\nk= \"q\" ;x\r\n"},
        {"same text again changes nothing", "[a]\r\nk=v\r\n", 's', "a", "k", "v", W::Unchanged, "[a]\r\nk=v\r\n"},
        {"empty value", "[a]\r\nk=v\r\n", 's', "a", "k", "", W::Changed, "[a]\r\nk=\r\n"},
        {"remove the first key line", "[a]\r\nk=1\r\nk=2\r\n", 'k', "a", "K", nullptr, W::Changed, "[a]\r\nk=2\r\n"},
        {"remove a missing key", "[a]\r\nk=1\r\n", 'k', "a", "z", nullptr, W::Unchanged, "[a]\r\nk=1\r\n"},
        {"remove a section up to the next header", "[a]\r\nk=1\r\n\r\n[b]\r\nj=2\r\n", 'S', "A", nullptr, nullptr,
         W::Changed, "[b]\r\nj=2\r\n"},
        {"remove a section keeps its comments", "[a]\r\n; note\r\nk=1\r\n;k2=2\r\n[b]\r\nj=2\r\n", 'S', "a", nullptr,
         nullptr, W::Changed, "; note\r\n;k2=2\r\n[b]\r\nj=2\r\n"},
        {"remove a leading section keeps the BOM", "\xEF\xBB\xBF[a]\r\nk=1\r\n[b]\r\n", 'S', "a", nullptr, nullptr,
         W::Changed, "\xEF\xBB\xBF[b]\r\n"},
        {"remove a missing section", "[a]\r\n", 'S', "b", nullptr, nullptr, W::Unchanged, "[a]\r\n"},
        {"refused: LF in a value", K, 's', "OTHER", "x", "1\nINIDIR=C:\\e", W::Refused, K},
        {"refused: CR in a value", K, 's', "OTHER", "x", "1\r", W::Refused, K},
        {"refused: = in a key", K, 's', "OTHER", "a=b", "1", W::Refused, K},
        {"refused: key starting with [", K, 's', "OTHER", "[x]", "1", W::Refused, K},
        {"refused: key starting with ;", K, 's', "OTHER", " ;x", "1", W::Refused, K},
        {"refused: ] in a section", K, 's', "a]b", "x", "1", W::Refused, K},
        {"refused: LF in a section", K, 's', "a\n[b", "x", "1", W::Refused, K},
        {"refused: blank key", K, 's', "OTHER", " \t", "1", W::Refused, K},
        {"refused: tab at a key's edge", K, 's', "OTHER", "x\t", "1", W::Refused, K},
        {"refused: tab at a section's edge", K, 's', " \tOTHER", "x", "1", W::Refused, K},
        {"refused: blank section", K, 's', "", "x", "1", W::Refused, K},
        {"refused: remove with LF in a key", K, 'k', "OTHER", "x\n", nullptr, W::Refused, K},
    };
    for (const auto& c : cases) {
        Document d = Document::parse(c.before);
        // Only 's' and 'k' are tested; any other letter removes the section, so a new operation
        // needs its own branch here.
        W r = c.op == 's'   ? d.set(c.section, c.key, c.value)
              : c.op == 'k' ? d.removeKey(c.section, c.key)
                            : d.removeSection(c.section);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(d.serialize(), c.after) << c.name;
        // What a write leaves must read back the same after a fresh parse.
        Document again = Document::parse(d.serialize());
        // Section removals carry a null key, which must not reach get, so only sets that were
        // accepted are compared.
        if (c.op == 's' && r != W::Refused) {
            // The fresh parse is compared with the edited document and not with the value passed
            // in, because reading trims blanks: ' "q" ;x' is stored verbatim but read as '"q" ;x'.
            EXPECT_EQ(again.get(c.section, c.key), d.get(c.section, c.key)) << c.name;
        }
    }
}

TEST(IniDocument, NulInAValueIsRefused)
{
    Document d = Document::parse("[a]\r\n");
    // The explicit length 3 is needed to get the NUL into the value; without it the view would end
    // after "x" and the write would be accepted.
    EXPECT_EQ(d.set("a", "k", std::string_view("x\0y", 3)), W::Refused);
    EXPECT_EQ(d.serialize(), "[a]\r\n");
}

TEST(IniDocument, CopiesAndMovesKeepLookupsValid)
{
    Document a = Document::parse("[s]\r\nk=v\r\n");
    Document b = a;
    // `a` is given up here and not used again. Lookups in `b` and `c` must work on their own text:
    // had they kept pointing at the source, the change to `b` below could show in `c` or read
    // freed memory.
    Document c = std::move(a);
    b.set("s", "k", "w");
    EXPECT_EQ(*c.get("s", "k"), "v");
    EXPECT_EQ(*b.get("s", "k"), "w");
}

// A value counts as absent when it is empty or begins with upper-case NULL. It is a prefix test,
// so "NULLABLE" counts, while a leading blank, lower case or the three letters "NUL" do not.
TEST(IniDocument, AbsentRule)
{
    EXPECT_TRUE(plat::ini::absent(""));
    EXPECT_TRUE(plat::ini::absent("NULL"));
    EXPECT_TRUE(plat::ini::absent("NULLABLE"));
    EXPECT_FALSE(plat::ini::absent("null"));
    EXPECT_FALSE(plat::ini::absent(" NULL"));
    EXPECT_FALSE(plat::ini::absent("NUL"));
}

}  // namespace
