// The "Now" column's values: read in one piece when the rows lie close, one by one when not.
#include "core/results/now_values.h"

#include <gtest/gtest.h>

#include "support/hook_fixture.h"

namespace {

constexpr std::uint64_t kBase = 0x10000000;

ResultsList::Row At(std::uint32_t offset) {
    return {kBase + offset, offset, {}};
}

TEST(NowValues, CloseRowsAreOneReadFarOnesEachTheirOwn) {
    FakeHook h;
    std::vector<std::uint8_t>& ram = h.memory.map(FakeHook::kPid, kBase, 0x40000);
    h.staticRam(static_cast<std::uint32_t>(kBase), 0x3FFFF);
    ram[0x10] = 0x11;
    ram[0x11] = 0x22;
    ram[0x20] = 0x33;
    ram[0x3FFF0] = 0x44;

    const int before = h.memory.Reads;
    auto now = ReadNowValues(h.ram, {At(0x10), At(0x20)}, false, 2, BYTEORDER_LITTLE);
    EXPECT_EQ(now, (std::vector<std::optional<std::uint64_t>>{0x2211, 0x33}));
    EXPECT_EQ(h.memory.Reads - before, 1);

    now = ReadNowValues(h.ram, {At(0x10), At(0x3FFF0)}, false, 1, BYTEORDER_LITTLE);
    EXPECT_EQ(now, (std::vector<std::optional<std::uint64_t>>{0x11, 0x44}));

    // A process address read as such, and one the process has not mapped.
    now = ReadNowValues(h.ram, {At(0x20), {0x20000000, 0, {}}}, true, 1, BYTEORDER_LITTLE);
    EXPECT_EQ(now, (std::vector<std::optional<std::uint64_t>>{std::nullopt, std::nullopt}));
    h.CurrPreset.FullProcess = 1;
    now = ReadNowValues(h.ram, {At(0x20), {0x20000000, 0, {}}}, true, 1, BYTEORDER_LITTLE);
    EXPECT_EQ(now, (std::vector<std::optional<std::uint64_t>>{0x33, std::nullopt}));
}

}  // namespace
