/*
 * Runs each row of a table of PS2 and PC cheat lines as one engine pass through RunEngineCase. The
 * first digit picks what a line does: 0, 1 and 2 write a byte, halfword or word, 3 increments, 4
 * slides, 5 copies, 6 writes through a pointer, 7 writes serial words, D guards one line, and E
 * skips a counted number of lines. Types 8 to C and F do nothing, and the next line runs. A PC
 * code may carry a 17th digit, as in 000100000, which still writes at 0x100000.
 */
#include <gtest/gtest.h>

#include "core/cheats/engine_case.h"

namespace {

constexpr std::uint32_t PS2 = SYSTEM_PS2;
constexpr std::uint32_t PC = SYSTEM_PC;

// clang-format off
const EngineCase kCases[] = {
    {"write byte", PS2, {"00100000 000000FF"}, false, {}, {{0x100000, {0xFF}}}, 1},
    {"write halfword", PS2, {"10100000 0000FFFF"}, false, {}, {{0x100000, {0xFF, 0xFF}}}, 1},
    {"write word", PS2, {"20100000 12345678"}, false, {}, {{0x100000, {0x78, 0x56, 0x34, 0x12}}},
     1},
    {"pc 17-digit write", PC, {"000100000 000000FF"}, false, {}, {{0x100000, {0xFF}}}, 1},
    {"write past the window", PS2, {"20200000 12345678", "0FFFFFFF 00000001"}, false, {}, {}, 0},
    {"word straddling the edge", PS2, {"201FFFFE 12345678"}, false, {}, {}, 0},

    // Increment / decrement: the first two address digits choose op and width.
    {"add byte", PS2, {"30100005 00100000"}, false, {{0x100000, {0xFE}}}, {{0x100000, {0x03}}}, 1},
    {"subtract byte wraps", PS2, {"30200001 00100000"}, false, {}, {{0x100000, {0xFF}}}, 1},
    {"add halfword", PS2, {"30300102 00100000"}, false, {{0x100000, {0xFF, 0x00}}},
     {{0x100000, {0x01, 0x02}}}, 1},
    {"subtract halfword", PS2, {"30400001 00100000"}, false, {}, {{0x100000, {0xFF, 0xFF}}}, 1},
    {"add word takes the next line", PS2, {"30500000 00100000", "00000064 00000000"}, false,
     {{0x100000, {0x01, 0x00, 0x00, 0x00}}}, {{0x100000, {0x65, 0x00, 0x00, 0x00}}}, 1},
    {"subtract word", PS2, {"30600000 00100000", "10000000 00000000"}, false, {},
     {{0x100000, {0x00, 0x00, 0x00, 0xF0}}}, 1},
    {"add word as last line", PS2, {"30500000 00100000"}, false, {}, {}, 0},
    {"digits 00 do nothing", PS2, {"30000001 00100000"}, false, {}, {}, 0},
    {"digits 07 do nothing", PS2, {"30700001 00100000", "00100001 000000AA"}, false, {},
     {{0x100001, {0xAA}}}, 1},
    {"increment target past the window", PS2, {"30100001 00200000"}, false, {}, {}, 0},

    // Slide.
    {"slide of three words", PS2, {"40100000 00030001", "00000005 00000001"}, false, {},
     {{0x100000, {5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0}}}, 3},
    {"slide step uses the low byte only", PS2, {"40100000 00020101", "00000005 00000000"}, false,
     {}, {{0x100000, {5, 0, 0, 0, 5, 0, 0, 0}}}, 2},
    {"slide running off the window", PS2, {"401FFFF8 00040001", "00000005 00000001"}, false, {},
     {{0x1FFFF8, {5, 0, 0, 0, 6, 0, 0, 0}}}, 2},
    {"slide as last line", PS2, {"40100000 00030001"}, false, {}, {}, 0},

    // Copy.
    {"copy bytes", PS2, {"50100000 00000003", "00180000 00000000"}, false,
     {{0x100000, {1, 2, 3, 4}}}, {{0x180000, {1, 2, 3}}}, 3},
    {"copy at the edge", PS2, {"501FFFFE 00000004", "00100000 00000000"}, false,
     {{0x1FFFFE, {0xAA, 0xBB}}, {0x200000, {0xCC}}}, {{0x100000, {0xAA, 0xBB}}}, 2},
    {"copy of a huge count", PS2, {"501FFFFC FFFFFFFF", "00000010 00000000"}, false,
     {{0x1FFFFC, {1, 2, 3, 4}}}, {{0x10, {1, 2, 3, 4}}}, 4},

    // Pointer write: width code in the second line's address, offset in its value.
    {"pointer byte", PS2, {"60100000 000000AB", "00000001 00000010"}, false,
     {{0x100000, {0x00, 0x00, 0x18, 0x00}}}, {{0x180010, {0xAB}}}, 1},
    {"pointer word", PS2, {"60100000 11223344", "00020001 00000000"}, false,
     {{0x100000, {0x00, 0x00, 0x18, 0x00}}}, {{0x180000, {0x44, 0x33, 0x22, 0x11}}}, 1},
    {"pointer 0", PS2, {"60100000 000000AB", "00000001 00000010"}, false, {}, {}, 0},
    {"pointer beyond 32 MiB", PS2, {"60100000 000000AB", "00000001 00000010"}, false,
     {{0x100000, {0x00, 0x00, 0x00, 0x02}}}, {}, 0},
    {"pointer inside 32 MiB but past the window", PS2, {"60100000 000000AB", "00000001 00000010"},
     false, {{0x100000, {0x00, 0x00, 0x00, 0x01}}}, {}, 0},
    {"pointer width code 3", PS2, {"60100000 000000AB", "00030001 00000010"}, false,
     {{0x100000, {0x00, 0x00, 0x18, 0x00}}}, {}, 0},
    {"pointer unreadable", PS2, {"601FFFFE 000000AB", "00000001 00000010"}, false, {}, {}, 0},
    {"pointer as last line", PS2, {"60100000 000000AB"}, false,
     {{0x100000, {0x00, 0x00, 0x18, 0x00}}}, {}, 0},

    // Serial.
    {"serial", PS2, {"70100000 00000003", "11223344 55667788", "99AABBCC 00000000"}, false, {},
     {{0x100000, {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0xCC, 0xBB, 0xAA, 0x99}}}, 3},
    {"serial at the edge", PS2, {"701FFFF8 00000004", "11223344 55667788", "99AABBCC 00000000"},
     false, {}, {{0x1FFFF8, {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}}}, 2},
    {"serial, then the next line runs", PS2,
     {"70100000 00000001", "11223344 55667788", "00100010 000000EE"}, false, {},
     {{0x100000, {0x44, 0x33, 0x22, 0x11}}, {0x100010, {0xEE}}}, 2},

    // D: 16-bit activator guarding one line.
    {"D holds", PS2, {"D0100000 00000001", "00180000 000000AA", "00180001 000000BB"}, false,
     {{0x100000, {0x01, 0x00}}}, {{0x180000, {0xAA, 0xBB}}}, 2},
    {"D fails", PS2, {"D0100000 00000001", "00180000 000000AA", "00180001 000000BB"}, false,
     {{0x100000, {0x01, 0x01}}}, {{0x180001, {0xBB}}}, 1},
    {"D not equal", PS2, {"D0100000 00100001", "00100010 000000AA"}, false,
     {{0x100000, {0x02, 0x00}}}, {{0x100010, {0xAA}}}, 1},
    {"D less and greater", PS2, {"D0100000 00200003", "D0100000 00300001", "00100010 000000AA"},
     false, {{0x100000, {0x02, 0x00}}}, {{0x100010, {0xAA}}}, 1},
    {"D mode above 3 never holds", PS2, {"D0100000 00400001", "00100010 000000AA"}, false,
     {{0x100000, {0x02, 0x00}}}, {}, 0},
    {"D chain skips to the guarded line", PS2,
     {"D0100000 00000005", "D0100000 00000002", "00100010 000000AA", "00100011 000000BB"}, false,
     {{0x100000, {0x02, 0x00}}}, {{0x100011, {0xBB}}}, 1},

    // E: counted skip, with the PS2 and the PC layouts.
    {"ps2 E fails, skips two", PS2,
     {"E0020001 00100000", "00100010 00000001", "00100011 00000002", "00100012 00000003"}, false,
     {}, {{0x100012, {0x03}}}, 1},
    {"ps2 E holds", PS2,
     {"E0020001 00100000", "00100010 00000001", "00100011 00000002", "00100012 00000003"}, false,
     {{0x100000, {0x01, 0x00}}}, {{0x100010, {1, 2, 3}}}, 3},
    {"ps2 E mode greater", PS2, {"E0010001 30100000", "00100010 00000001"}, false,
     {{0x100000, {0x02, 0x00}}}, {{0x100010, {0x01}}}, 1},
    {"ps2 E skip past the end", PS2, {"E0FF0001 00100000", "00100010 00000001"}, false, {}, {}, 0},
    {"pc E fails, skips two", PC,
     {"E0200010 00100000", "00100010 00000001", "00100011 00000002", "00100012 00000003"}, false,
     {}, {{0x100012, {0x03}}}, 1},
    {"pc E holds", PC, {"E0200010 00100000", "00100010 00000001", "00100011 00000002"}, false,
     {{0x100000, {0x01, 0x00}}}, {{0x100010, {1, 2}}}, 2},
    {"pc E mode in the last address digit", PC, {"E0100011 00100000", "00100010 00000001"}, false,
     {{0x100000, {0x01, 0x00}}}, {}, 0},

    {"unused types go on", PS2,
     {"80100000 00000001", "90100000 00000001", "A0100000 00000001", "B0100000 00000001",
      "C0100000 00000001", "F0100000 00000001", "00100000 000000FF"},
     false, {}, {{0x100000, {0xFF}}}, 1},
};
// clang-format on

class EnginePS2 : public ::testing::TestWithParam<EngineCase> {};

// In the pointer rows the word at 0x100000 is 0x00180000. The second line's upper address half
// 0000 picks a byte write and its value 0x10 is the offset, so 0xAB lands at 0x180010, while 0002
// picks a word. A pointer of 0, one of 0x02000000 or more, or one whose target passes the window
// writes nothing.
TEST_P(EnginePS2, RamAfterOnePass) {
    RunEngineCase(GetParam());
}

// D compares the halfword at its address with the value's low half, using the value's third digit
// as the mode: 0 equal, 1 not equal, 2 less, 3 greater, and above 3 never holds. PS2 E keeps its
// skip count and compare value in the address and its target and mode in the value, as in E0020001
// 00100000. PC E keeps count, value and mode all in the address, so E0200010 means count 02, value
// 0x001 and mode 0.
INSTANTIATE_TEST_SUITE_P(Lines, EnginePS2, ::testing::ValuesIn(kCases));

}  // namespace
