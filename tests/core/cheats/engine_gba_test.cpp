/*
 * Runs each row of a table of Game Boy Advance and DS cheat lines as one engine pass through
 * RunEngineCase, which compares every RAM byte, the count of writes and the bounds of each write.
 * GBA addresses lose their region digits, so 02001234 and 03001234 both reach offset 0x1234.
 * Writes that would end past the window are dropped. In the conditional pointer rows, the word at
 * A, such as 0x02100000, is cut to 0x100000 and the second line's address 0x10 is added, so the
 * byte lands at 0x100010. A pointer cut to 0 writes nothing.
 */
#include <gtest/gtest.h>

#include "core/cheats/engine_case.h"

namespace {

// IRAM rows get the 0x7FFF window from TestWindow and GBA rows get 0x3FFFF, so offset 0x8000 from
// 03008000 is past the first window while 0x1234 fits either.
constexpr std::uint32_t GBA = SYSTEM_GBA_WRAM;
constexpr std::uint32_t IRAM = SYSTEM_GBA_IRAM;
constexpr std::uint32_t NDS = SYSTEM_NDS;

// clang-format off
const EngineCase kCases[] = {
    // Gameboy Advance: the region digits are dropped, so 02 and 03 reach the same offset.
    {"gba 02 region byte", GBA, {"02001234 000000FF"}, false, {}, {{0x1234, {0xFF}}}, 1},
    {"gba 03 region byte", GBA, {"03001234 000000FF"}, false, {}, {{0x1234, {0xFF}}}, 1},
    {"gba word", GBA, {"22001234 12345678"}, false, {}, {{0x1234, {0x78, 0x56, 0x34, 0x12}}}, 1},
    {"gba halfword", IRAM, {"13001234 0000ABCD"}, false, {}, {{0x1234, {0xCD, 0xAB}}}, 1},
    {"gba past the window", GBA, {"02050000 000000FF", "2203FFFE 12345678"}, false, {}, {}, 0},
    {"iram past its window", IRAM, {"03008000 000000FF"}, false, {}, {}, 0},
    {"gba D holds", GBA, {"D2001234 00000005", "02000010 00000011"}, false,
     {{0x1234, {0x05, 0x00}}}, {{0x10, {0x11}}}, 1},
    {"gba D fails", GBA, {"D2001234 00000005", "02000010 00000011", "02000011 00000022"}, false,
     {{0x1234, {0x05, 0x01}}}, {{0x11, {0x22}}}, 1},
    {"gba two D, first fails", GBA,
     {"D2001234 00000005", "D2001236 00000000", "02000010 00000011", "02000011 00000022"}, false,
     {}, {{0x11, {0x22}}}, 1},
    {"gba E fails, skips three", GBA,
     {"E00312AB 02001234", "02000010 00000001", "02000011 00000002", "02000012 00000003",
      "02000013 00000004"},
     false, {}, {{0x13, {0x04}}}, 1},
    {"gba E holds", GBA, {"E00112AB 02001234", "02000010 00000001"}, false,
     {{0x1234, {0xAB, 0x12}}}, {{0x10, {0x01}}}, 1},
    {"gba E skip past the end", GBA, {"E0FF12AB 02001234", "02000010 00000001"}, false, {}, {}, 0},
    {"gba other types do nothing", GBA,
     {"32001234 000000FF", "62001234 000000FF", "02000010 00000001"}, false, {}, {{0x10, {0x01}}},
     1},

    // Gameboy DS.
    {"nds byte", NDS, {"02123456 000000FF"}, false, {}, {{0x123456, {0xFF}}}, 1},
    {"nds past the window", NDS, {"223FFFFE 12345678"}, false, {}, {}, 0},
    {"nds D byte fails, skips two", NDS,
     {"D2100000 02010005", "00000010 00000001", "00000011 00000002", "00000012 00000003"}, false,
     {{0x100000, {0x04, 0x00}}}, {{0x12, {0x03}}}, 1},
    {"nds D byte holds", NDS, {"D2100000 02010005", "00000010 00000001"}, false,
     {{0x100000, {0x05, 0x01}}}, {{0x10, {0x01}}}, 1},
    {"nds D 16 bits", NDS, {"D2100000 01000005", "00000010 00000001"}, false,
     {{0x100000, {0x05, 0x01}}}, {}, 0},
    {"nds D greater", NDS, {"D2100000 01300004", "00000010 00000001"}, false,
     {{0x100000, {0x05, 0x00}}}, {{0x10, {0x01}}}, 1},

    // Conditional pointer write: pointer and condition both at A, write at O + pointer.
    {"nds pointer holds", NDS, {"60000100 000000AB", "00000010 00320000"}, false,
     {{0x100, {0x00, 0x00, 0x10, 0x02}}}, {{0x100010, {0xAB}}}, 1},
    {"nds pointer halfword", NDS, {"60000100 0000ABCD", "00000010 01320000"}, false,
     {{0x100, {0x00, 0x00, 0x10, 0x02}}}, {{0x100010, {0xCD, 0xAB}}}, 1},
    {"nds pointer condition fails", NDS, {"60000100 000000AB", "00000010 00020000"}, false,
     {{0x100, {0x00, 0x00, 0x10, 0x02}}}, {}, 0},
    {"nds pointer reduced to 0", NDS, {"60000100 000000AB", "00000010 00320000"}, false,
     {{0x100, {0x00, 0x00, 0x00, 0x02}}}, {}, 0},
    {"nds pointer offset too far", NDS, {"60000100 000000AB", "003FFFFF 00320000"}, false,
     {{0x100, {0x00, 0x00, 0x10, 0x02}}}, {}, 0},
    {"nds pointer write code 3", NDS, {"60000100 000000AB", "00000010 03320000"}, false,
     {{0x100, {0x00, 0x00, 0x10, 0x02}}}, {}, 0},
    {"nds pointer compare code 4", NDS, {"60000100 000000AB", "00000010 00340000"}, false,
     {{0x100, {0x00, 0x00, 0x10, 0x02}}}, {}, 0},
    {"nds pointer unreadable", NDS, {"63FFFFFE 000000AB", "00000010 00320000"}, false, {}, {}, 0},
    {"nds pointer as last line", NDS, {"60000100 000000AB"}, false,
     {{0x100, {0x00, 0x00, 0x10, 0x02}}}, {}, 0},
};
// clang-format on

class EngineGBA : public ::testing::TestWithParam<EngineCase> {};

// In the "gba D fails" row, the halfword at 0x1234 reads 0x0105 rather than 5, so the line writing
// 0x10 is skipped and only the one writing 0x11 runs. An E line such as E00312AB skips the 03
// lines after it when the halfword at its target differs from 0x12AB.
TEST_P(EngineGBA, RamAfterOnePass) {
    RunEngineCase(GetParam());
}

// Each kCases row becomes one test, and PrintTo names it in failures.
INSTANTIATE_TEST_SUITE_P(Lines, EngineGBA, ::testing::ValuesIn(kCases));

}  // namespace
