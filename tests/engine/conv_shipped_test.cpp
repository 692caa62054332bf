// Every shipped record converts random register records (D areas zero, sign
// nibbles 0 or D) to the text form and back without a change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <cctype>

#include "plat/path.h"

#include "conv_fixture.h"

namespace {

// Bytes of one record of a compiled expression and which of them are D bytes.
void recordShape(const std::string& expr, std::string* mask, bool* grouped)
{
    std::size_t pos = 0;
    *grouped = false;
    auto count = [&] {
        int v = 0;
        while (pos < expr.size() && std::isdigit(static_cast<unsigned char>(expr[pos])))
            v = v * 10 + (expr[pos++] - '0');
        return v;
    };
    while (pos < expr.size()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(expr[pos])));
        if (std::isdigit(static_cast<unsigned char>(c))) {
            count();
            pos += 2;
            *grouped = true;
        } else if (c == 'B') {
            pos = expr.find(')', pos) + 1;
            *mask += 'v';
        } else if (c == 'S') {
            // A signed field ends in its sign nibble.
            ++pos;
            const auto n = static_cast<std::size_t>(count());
            *mask += std::string(n - 1, 'v') + 's';
        } else if (c == 'N' || c == 'T' || c == 'D') {
            ++pos;
            *mask += std::string(static_cast<std::size_t>(count()), c == 'D' ? 'd' : 'v');
        } else {
            ++pos;
        }
    }
}

TEST(ConvShipped, RandomRecordsRoundTrip)
{
    const char* install = std::getenv("KV_INSTALL_DIR");
    ASSERT_NE(install, nullptr);
    ASSERT_EQ(engine::LoadConversionTables(plat::toWindows(std::string(install) + "/Communicator")).step, 0);
    std::mt19937 rnd(517);
    for (int textConv : {1, 0}) {
        convtest::Scratch s(textConv);
        const auto& tables = engine::Tables();
        for (const auto* table : {&tables.Field, &tables.Ram}) {
            for (const auto& rec : table->Records) {
                if (rec.Id == 0xFFFF)
                    continue;
                s.eng.DataId = rec.Id;
                // Set afresh for each call: choosing a PLU record puts field 4 back to 0x30.
                auto setFds = [&] {
                    s.eng.FdsRecord.fill(0);
                    for (int k = 0; k < 80; ++k)
                        s.eng.FdsRecord[static_cast<std::size_t>(9 + k)] = rec.Pattern[static_cast<std::size_t>(k)];
                };
                setFds();
                std::string expr, mask;
                bool grouped = false;
                ASSERT_EQ(s.eng.BuildExpression(&expr), 0);
                recordShape(expr, &mask, &grouped);
                std::string reg;
                for (int r = 0; r < (grouped ? 5 : 1); ++r)
                    for (char m : mask) {
                        // Text fields through the code tables only round-trip for
                        // codes both tables leave alone.
                        int byte = m == 'd' ? 0 : static_cast<int>(rnd() % 256);
                        if (textConv == 0)
                            byte = m == 'd' ? 0 : 0x20 + static_cast<int>(rnd() % 0x3B);
                        // The sign nibble of a signed field is 0 (+) or D (-).
                        if (m == 's')
                            byte = (byte & 0xF0) | (rnd() % 2 ? 0x0D : 0x00);
                        char hex[3];
                        std::snprintf(hex, sizeof hex, "%02X", byte);
                        reg += hex;
                    }
                std::string text, back;
                setFds();
                ASSERT_EQ(s.convert(rec.Id, 0, reg, &text), 0) << std::hex << rec.Id;
                setFds();
                ASSERT_EQ(s.convert(rec.Id, 1, text, &back), 0) << std::hex << rec.Id;
                EXPECT_EQ(back, reg) << std::hex << rec.Id << " TextConv " << textConv;
            }
        }
    }
}

}  // namespace
