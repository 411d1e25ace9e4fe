/*
 * Runs each row of a table of Nintendo 64 and PS1 cheat lines as one engine pass through
 * RunEngineCase, which compares every RAM byte, the write count when one is given, and the bounds
 * of each write. The rows cover plain writes and the button gate, arithmetic, patch, serial,
 * pointer and copy lines, activators, and unknown types. In these rows the type's 0x08 bit gates a
 * line on the button, so 88, 0A, 78, C8 and 89 act only while it is held. A line that would read
 * or write past the window does nothing. A line that needs a following line also does nothing when
 * it comes last.
 */
#include <gtest/gtest.h>

#include "core/cheats/engine_case.h"

namespace {

// As a worked trace, "80123456 0063" stores 0x63 at 0x123455, and "81123456 1234" stores 34 12 at
// 0x123454. PS1 rows have no flip, so type 80 there writes the halfword 63 00 at 0x123456. In
// arithmetic rows, type 10 adds to a halfword, so 0xFFFF plus 1 wraps to 0; 02 ANDs a byte, and 14
// XORs a halfword.
constexpr std::uint32_t N64 = SYSTEM_N64;
constexpr std::uint32_t PSX = SYSTEM_PSX;

// Nintendo 64 RAM is held as little-endian words: a byte at a sits at a ^ 3, a halfword at a ^ 2.
// clang-format off
const EngineCase kCases[] = {
    // Writes, their widths and the button gate.
    {"n64 80 byte, flipped", N64, {"80123456 0063"}, false, {}, {{0x123455, {0x63}}}, 1},
    {"n64 88 button up", N64, {"88123456 0063"}, false, {}, {}, 0},
    {"n64 88 button down", N64, {"88123456 0063"}, true, {}, {{0x123455, {0x63}}}, 1},
    {"n64 30 byte", N64, {"30123456 0063"}, false, {}, {{0x123455, {0x63}}}, 1},
    {"n64 81 halfword", N64, {"81123456 1234"}, false, {}, {{0x123454, {0x34, 0x12}}}, 1},
    {"n64 A2 word", N64, {"A2123454 AABBCCDD"}, false, {}, {{0x123454, {0xDD, 0xCC, 0xBB, 0xAA}}}},
    {"psx 80 halfword", PSX, {"80123456 0063"}, false, {}, {{0x123456, {0x63, 0x00}}}, 1},
    {"psx 30 byte", PSX, {"30123456 0063"}, false, {}, {{0x123456, {0x63}}}, 1},
    {"psx 82 four bytes", PSX, {"82123456 11223344"}, false, {},
     {{0x123456, {0x44, 0x33, 0x22, 0x11}}}, 1},
    {"psx 8A button down", PSX, {"8A123456 11223344"}, true, {},
     {{0x123456, {0x44, 0x33, 0x22, 0x11}}}, 1},
    {"n64 write past the window", N64, {"81800000 1234", "82FFFFFE 12345678"}, false, {}, {}, 0},
    {"n64 word straddling the edge", N64, {"827FFFFE 12345678"}, false, {}, {}, 0},

    // Arithmetic: width from the high digit, op from the low three bits.
    {"psx 10 add wraps", PSX, {"10123456 0001"}, false, {{0x123456, {0xFF, 0xFF}}},
     {{0x123456, {0x00, 0x00}}}},
    {"psx 21 subtract word", PSX, {"21123456 0001"}, false, {},
     {{0x123456, {0xFF, 0xFF, 0xFF, 0xFF}}}},
    {"n64 00 add byte, flipped", N64, {"00123456 0001"}, false, {{0x123455, {0x41}}},
     {{0x123455, {0x42}}}},
    {"n64 02 and", N64, {"02123456 000F"}, false, {{0x123455, {0xF3}}}, {{0x123455, {0x03}}}},
    {"n64 03 or", N64, {"03123456 00F0"}, false, {{0x123455, {0x03}}}, {{0x123455, {0xF3}}}},
    {"n64 14 xor halfword", N64, {"14123456 FFFF"}, false, {{0x123454, {0x0F, 0xF0}}},
     {{0x123454, {0xF0, 0x0F}}}},
    {"n64 0A gated and, button up", N64, {"0A123456 0000"}, false, {{0x123455, {0x55}}}, {}, 0},
    {"n64 0A gated and, button down", N64, {"0A123456 0000"}, true, {{0x123455, {0x55}}},
     {{0x123455, {0x00}}}},
    {"n64 arithmetic past the window", N64, {"20FFFFFC 0001"}, false, {}, {}, 0},

    // Patch: count, step and increment from the patch line, the write from the next.
    {"psx patch of 81", PSX, {"50000302 0001", "81100000 0005"}, false, {},
     {{0x100000, {5, 0, 6, 0, 7, 0}}}, 3},
    {"psx patch of 80 writes bytes", PSX, {"50000302 0001", "80100000 0005"}, false, {},
     {{0x100000, {5, 0, 6, 0, 7}}}, 3},
    {"psx patch refuses 00, which runs alone", PSX, {"50000302 0001", "00100000 0005"}, false,
     {{0x100000, {0x01}}}, {{0x100000, {0x06}}}, 1},
    {"n64 patch, flipped", N64, {"50000201 0001", "80100000 0041"}, false, {},
     {{0x100003, {0x41}}, {0x100002, {0x42}}}, 2},
    {"patch of a gated line, button up", PSX, {"50000302 0001", "89100000 0005"}, false, {}, {}, 0},
    {"patch of a gated line, button down", PSX, {"50000302 0001", "89100000 0005"}, true, {},
     {{0x100000, {5, 0, 6, 0, 7, 0}}}, 3},
    {"patch as last line", PSX, {"50000302 0001"}, false, {}, {}, 0},
    {"patch running off the window", PSX, {"50000402 0001", "811FFFFC 0005"}, false, {},
     {{0x1FFFFC, {5, 0, 6, 0}}}, 2},

    // Serial: each data line gives its first eight digits and its value as words.
    {"serial of three words", N64, {"60100000 00000003", "80200000 00000011", "80200001 00000022"},
     false, {},
     {{0x100000, {0x00, 0x00, 0x20, 0x80, 0x11, 0x00, 0x00, 0x00, 0x01, 0x00, 0x20, 0x80}}}, 3},
    {"serial, then the next line runs", N64,
     {"60100000 00000002", "11223344 55667788", "80200000 0011"}, false, {},
     {{0x100000, {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}}, {0x200003, {0x11}}}, 3},
    {"serial at the edge of RAM", N64,
     {"607FFFF8 00000004", "11223344 55667788", "99AABBCC DDEEFF00"}, false, {},
     {{0x7FFFF8, {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}}}, 2},
    {"serial with too few lines", PSX, {"60100000 00000010", "11223344 0055"}, false, {},
     {{0x100000, {0x44, 0x33, 0x22, 0x11, 0x55, 0, 0, 0}}}, 2},

    // Pointer: 4 bytes at A, top byte 80 or 70, inside RAM, offset in the value's upper half.
    {"n64 pointer 80", N64, {"70100000 00100063"}, false, {{0x100000, {0x00, 0x10, 0x20, 0x80}}},
     {{0x201013, {0x63}}}, 1},
    {"n64 pointer 70, halfword", N64, {"71100000 00041234"}, false,
     {{0x100000, {0x00, 0x10, 0x20, 0x70}}}, {{0x201006, {0x34, 0x12}}}, 1},
    {"n64 pointer gated, button up", N64, {"78100000 00100063"}, false,
     {{0x100000, {0x00, 0x10, 0x20, 0x80}}}, {}, 0},
    {"n64 pointer without 80", N64, {"70100000 00100063"}, false,
     {{0x100000, {0x00, 0x10, 0x20, 0x00}}}, {}, 0},
    {"n64 pointer beyond 8 MiB", N64, {"70100000 00100063"}, false,
     {{0x100000, {0x00, 0x00, 0x90, 0x80}}}, {}, 0},
    {"psx pointer beyond 2 MiB", PSX, {"70100000 0063"}, false,
     {{0x100000, {0x00, 0x00, 0x20, 0x80}}}, {}, 0},
    {"psx pointer inside", PSX, {"70100000 0063"}, false, {{0x100000, {0x10, 0x00, 0x1F, 0x80}}},
     {{0x1F0010, {0x63}}}, 1},
    {"pointer unreadable", N64, {"70FFFFFC 00000063"}, false, {}, {}, 0},
    {"pointer plus offset past the window", PSX, {"71100000 FFFF0063"}, false,
     {{0x100000, {0xFF, 0xFF, 0x1F, 0x80}}}, {}, 0},

    // Copy: V bytes from A to the next line's address.
    {"n64 copy, flipped both ways", N64, {"C2100000 0004", "00200000 0000"}, false,
     {{0x100000, {0x11, 0x22, 0x33, 0x44}}}, {{0x200000, {0x11, 0x22, 0x33, 0x44}}}, 4},
    {"copy gated, button up: the next line runs alone", N64, {"C8100000 0004", "00200000 0001"},
     false, {{0x100000, {0x11, 0x22, 0x33, 0x44}}}, {{0x200003, {0x01}}}, 1},
    {"copy as last line", PSX, {"C2100000 0004"}, false, {{0x100000, {0x11}}}, {}, 0},
    {"copy source at the edge", PSX, {"C21FFFFE 0004", "00100000 0000"}, false,
     {{0x1FFFFE, {0xAA, 0xBB}}, {0x200000, {0xCC, 0xDD}}}, {{0x100000, {0xAA, 0xBB}}}, 2},
    {"copy target at the edge", PSX, {"C2100000 0004", "001FFFFE 0000"}, false,
     {{0x100000, {1, 2, 3, 4}}}, {{0x1FFFFE, {1, 2}}}, 2},
    {"copy of a huge count ends at the edge", PSX, {"C21FFFF0 FFFFFFFF", "00000000 0000"}, false,
     {{0x1FFFF0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}},
     {{0x000000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}}, 16},

    // Activators guard the next line that is not an activator.
    {"n64 D0 holds", N64, {"D0123456 0001", "80100000 0001", "80100001 0002"}, false,
     {{0x123455, {0x01}}}, {{0x100003, {0x01}}, {0x100002, {0x02}}}, 2},
    {"n64 D0 fails", N64, {"D0123456 0001", "80100000 0001", "80100001 0002"}, false,
     {{0x123455, {0x02}}}, {{0x100002, {0x02}}}, 1},
    {"n64 D0 and D1 both hold", N64, {"D0123456 0001", "D1123458 0203", "80100000 0001"}, false,
     {{0x123455, {0x01}}, {0x12345A, {0x03, 0x02}}}, {{0x100003, {0x01}}}, 1},
    {"n64 D0 holds, D1 fails", N64,
     {"D0123456 0001", "D1123458 0203", "80100000 0001", "80100001 0002"}, false,
     {{0x123455, {0x01}}}, {{0x100002, {0x02}}}, 1},
    {"n64 D0 fails before D1", N64,
     {"D0123456 0001", "D1123458 0000", "80100000 0001", "80100001 0002"}, false, {},
     {{0x100002, {0x02}}}, 1},
    {"n64 D2 compares 4 bytes, not equal", N64, {"D2123454 00000105", "80100000 0001"}, false,
     {{0x123454, {0x05, 0x01, 0x00, 0x00}}}, {}, 0},
    {"n64 D3 compares 8 bytes, not equal", N64, {"D3123450 0000", "80100000 0001"}, false,
     {{0x123457, {0x01}}}, {{0x100003, {0x01}}}, 1},
    {"n64 E0 less than", N64, {"E0123456 0010", "80100000 0001"}, false, {{0x123455, {0x0F}}},
     {{0x100003, {0x01}}}, 1},
    {"n64 E0 not less", N64, {"E0123456 0010", "80100000 0001"}, false, {{0x123455, {0x10}}}, {},
     0},
    {"n64 E2 greater, 4 bytes", N64, {"E2123454 00000100", "80100000 0001"}, false,
     {{0x123454, {0x01, 0x01, 0x00, 0x00}}}, {{0x100003, {0x01}}}, 1},
    {"psx D0 equal, 16 bits", PSX, {"D0123456 0102", "80100000 0001"}, false,
     {{0x123456, {0x02, 0x01}}}, {{0x100000, {0x01, 0x00}}}, 1},
    {"psx E0 equal, 8 bits", PSX, {"E0123456 0002", "80100000 0001"}, false,
     {{0x123456, {0x02, 0x01}}}, {{0x100000, {0x01, 0x00}}}, 1},
    {"psx D1 not equal fails", PSX, {"D1123456 0102", "80100000 0001"}, false,
     {{0x123456, {0x02, 0x01}}}, {}, 0},
    {"psx D2 less than", PSX, {"D2123456 0102", "80100000 0001"}, false, {{0x123456, {0x01, 0x01}}},
     {{0x100000, {0x01, 0x00}}}, 1},
    {"psx E3 greater than, 8 bits", PSX, {"E3123456 0001", "80100000 0001"}, false,
     {{0x123456, {0x02, 0xFF}}}, {{0x100000, {0x01, 0x00}}}, 1},
    {"activator read past the window fails", N64,
     {"D0FFFFFF 0000", "80100000 0001", "80100001 0002"}, false, {}, {{0x100002, {0x02}}}, 1},
    {"failing activator as last line", N64, {"80100000 0001", "D0123456 0001"}, false, {},
     {{0x100003, {0x01}}}, 1},
    {"failing activator before only activators", N64,
     {"D0123456 0001", "D0123456 0000", "E0123456 0001"}, false, {}, {}, 0},
    {"activator passes over D-digit non-activators", N64,
     {"D0123456 0001", "D8100000 0001", "80100000 0001", "80100001 0002"}, false, {},
     {{0x100002, {0x02}}}, 1},

    {"unknown types do nothing and go on", N64, {"40100000 0001", "F0100000 0001", "80100000 0001"},
     false, {}, {{0x100003, {0x01}}}, 1},
};
// clang-format on

class EngineN64 : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineN64, RamAfterOnePass) {
    RunEngineCase(GetParam());
}

// Copy rows stop at the window: C21FFFF0 with count FFFFFFFF copies only the 16 bytes up to
// 0x1FFFFF. In the activator rows a failing D or E line skips one guarded line. In "n64 D0 holds,
// D1 fails", for example, the 80100000 line is skipped and 80100001 still writes 0x02.
INSTANTIATE_TEST_SUITE_P(Lines, EngineN64, ::testing::ValuesIn(kCases));

}  // namespace
