/*
 * Table-driven checks of two address helpers. FlipAddress moves a byte or halfword to where
 * word-swapped RAM (order 1) keeps it. GetSystemAddressMask turns a system number and access size
 * into the prefix shown before RAM offsets.
 */
#include "core/hook/ram_address.h"

#include <gtest/gtest.h>

namespace {

TEST(RamAddress, FlipOnlyForWordSwappedRam) {
    struct Case {
        std::uint64_t address;
        std::uint32_t size, order;
        std::uint64_t expected;
    };
    // Worked: with order 1, size 1 gives 0x101 ^ 3 = 0x102, and size 2 flips only bit 1, so 0x102
    // becomes 0x100. Sizes 4 and 8, and orders 0 and 2, keep the address, and bits above 32 are
    // never touched.
    const Case cases[] = {
        {0x100, 1, 1, 0x103},
        {0x101, 1, 1, 0x102},
        {0x102, 2, 1, 0x100},
        {0x100, 2, 1, 0x102},
        {0x100, 4, 1, 0x100},
        {0x100, 8, 1, 0x100},
        {0x100, 1, 0, 0x100},
        {0x101, 2, 0, 0x101},
        {0x100, 1, 2, 0x100},
        {0x102, 2, 2, 0x102},
        {0x7FFF00000101, 1, 1, 0x7FFF00000102},
        {0x100000002, 2, 1, 0x100000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlipAddress(c.address, c.size, c.order), c.expected)
            << std::hex << c.address << " size " << c.size << " order " << c.order;
    }
}

// Systems 0, 4 and 64 give no prefix. System 2 gives 0x30000000 for access sizes 0 and 1, and
// 0x80000000 for sizes 2 and 4.
TEST(RamAddress, SystemPrefixes) {
    EXPECT_EQ(GetSystemAddressMask(1, 4), 0x80000000u);
    EXPECT_EQ(GetSystemAddressMask(2, 1), 0x30000000u);
    EXPECT_EQ(GetSystemAddressMask(2, 0), 0x30000000u);
    EXPECT_EQ(GetSystemAddressMask(2, 2), 0x80000000u);
    EXPECT_EQ(GetSystemAddressMask(2, 4), 0x80000000u);
    EXPECT_EQ(GetSystemAddressMask(8, 1), 0x02000000u);
    EXPECT_EQ(GetSystemAddressMask(16, 1), 0x03000000u);
    EXPECT_EQ(GetSystemAddressMask(32, 4), 0x02000000u);
    EXPECT_EQ(GetSystemAddressMask(0, 4), 0u);
    EXPECT_EQ(GetSystemAddressMask(4, 4), 0u);
    EXPECT_EQ(GetSystemAddressMask(64, 4), 0u);
}

}  // namespace
