// Result mapping.
#include <gtest/gtest.h>

#include <utility>

#include "results/results.h"

// The high byte decides, so 0x01FF gives 40 just as 0x0100 does. Words with no result of their
// own, such as 0x0600 or 0xFFFF, end up as 50.
TEST(Results, MapLinkResult)
{
    const std::pair<std::uint16_t, int> cases[] = {
        {0x0000, 0},  {0x0001, 37}, {0x0002, 38}, {0x0003, 50}, {0x0100, 40}, {0x0200, 31}, {0x0300, 32}, {0x0400, 33},
        {0x0500, 34}, {0x0600, 50}, {0x0F00, 50}, {0x1000, 36}, {0x10FF, 36}, {0x1100, 50}, {0x01FF, 40}, {0xFFFF, 50}};
    for (auto [status, result] : cases)
        EXPECT_EQ(engine::MapLinkResult(status), result) << std::hex << status;
}

// Outcomes 70, 71 and 77 pass through unchanged.
TEST(Results, ConnectResult)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 41}, {2, 35}, {0x1000, 36}, {70, 70}, {71, 71}, {77, 77}};
    for (auto [outcome, result] : cases)
        EXPECT_EQ(engine::ConnectResult(outcome), result) << outcome;
}
