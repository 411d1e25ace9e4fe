/*
 * Pins down the text, conversion and bit-array helpers with table-driven cases: which characters
 * each text test accepts, how hex, decimal and float text becomes 64-bit values, how values print
 * back as padded hex, and how byte order, sign extension and bit indexing act on u64 values.
 * Several cases fix edge behaviour, such as wrapping past 64 bits and ignoring trailing text.
 */
#include "core/base/values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "core/base/bits.h"

namespace {

// One text with whether isHex, isDec and isFloat should accept it, as 1 or 0.
struct TextCase {
    const char* text;
    int hex, dec, flt;
};

TEST(TextTests, AcceptOnlyTheirCharacters) {
    // Empty text fails all three. Signs and dots pass only isFloat, in any order, so isFloat
    // checks characters rather than number syntax. "3e8" and "1e5" are hex only, and prefixes,
    // spaces and plus signs fail all three.
    const TextCase cases[] = {
        {"", 0, 0, 0},     {"0", 1, 1, 1},        {"3e8", 1, 0, 0},  {"DEADbeef", 1, 0, 0},
        {"12G4", 0, 0, 0}, {"-5", 0, 0, 1},       {"1.5", 0, 0, 1},  {"..--", 0, 0, 1},
        {"+1", 0, 0, 0},   {" 1", 0, 0, 0},       {"0x10", 0, 0, 0}, {"1e5", 1, 0, 0},
        {"0042", 1, 1, 1}, {"\xC3\xA9", 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isHex(c.text), c.hex) << c.text;
        EXPECT_EQ(isDec(c.text), c.dec) << c.text;
        EXPECT_EQ(isFloat(c.text), c.flt) << c.text;
    }
}

TEST(TextTests, FilterHexCharAndCaseInsensitiveCompare) {
    EXPECT_EQ(FilterHexChar('a'), 'a');
    EXPECT_EQ(FilterHexChar('F'), 'F');
    EXPECT_EQ(FilterHexChar('9'), '9');
    // Any character that is not a hex digit becomes 0, while digits come back unchanged in their
    // case.
    EXPECT_EQ(FilterHexChar('g'), 0);
    EXPECT_EQ(FilterHexChar(' '), 0);
    // StringCompareCI gives 0 for text that is equal when case is ignored and 1 for any
    // difference, including a prefix, so it gives no ordering.
    EXPECT_EQ(StringCompareCI("Project64.exe", "PROJECT64.EXE"), 0);
    EXPECT_EQ(StringCompareCI("", ""), 0);
    EXPECT_EQ(StringCompareCI("pcsx.exe", "pcsx.ex"), 1);
    EXPECT_EQ(StringCompareCI("pcsx.ex", "pcsx.exe"), 1);
    EXPECT_EQ(StringCompareCI("nemu64.exe", "nemu65.exe"), 1);
}

TEST(TextValues, HexReadsAtMostSixteenDigits) {
    EXPECT_EQ(HexTextValue("3e8"), 1000u);
    EXPECT_EQ(HexTextValue("FFFFFFFFFFFFFFFF"), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(HexTextValue("0000000000000001"), 1u);
    // Only the first 16 characters are looked at, as a 16-character box would give them.
    EXPECT_EQ(HexTextValue("123456789ABCDEF0Z"), 0x123456789ABCDEF0ull);
    // A bad character in the part that is read gives 0, not a partial value.
    EXPECT_EQ(HexTextValue("12G4"), 0u);
    EXPECT_EQ(HexTextValue(""), 0u);
}

TEST(TextValues, DecimalReadsDigitsOnly) {
    EXPECT_EQ(DecTextValue("0042"), 42u);
    // A sign or a letter anywhere makes the whole text 0.
    EXPECT_EQ(DecTextValue("-5"), 0u);
    EXPECT_EQ(DecTextValue("12a"), 0u);
    EXPECT_EQ(DecTextValue(""), 0u);
    EXPECT_EQ(DecTextValue("18446744073709551615"), std::numeric_limits<u64>::max());
    EXPECT_EQ(DecTextValue("9223372036854775808"), 0x8000000000000000ull);
    // Past 64 bits the reading wraps around instead of failing.
    EXPECT_EQ(DecTextValue("18446744073709551616"), 0u);
}

TEST(TextValues, FloatTextGivesBitPatterns) {
    struct Case {
        const char* text;
        u32 size;
        u64 bits;
    };
    // Size 4 gives the float pattern and size 8 the double pattern, and 0.1 shows that the two
    // roundings differ. Only a leading number is read, so "1-2" stops at the minus and gives 1.0,
    // while "1e5" and text with no leading number give 0.
    const Case cases[] = {
        {"1.5", 4, 0x3FC00000},
        {"1.5", 8, 0x3FF8000000000000},
        {"-2", 4, 0xC0000000},
        {"-2", 8, 0xC000000000000000},
        {"0", 4, 0},
        {"100", 4, 0x42C80000},
        {".5", 4, 0x3F000000},
        {"-.5", 8, 0xBFE0000000000000},
        {"0.1", 8, 0x3FB999999999999A},
        {"0.1", 4, 0x3DCCCCCD},
        {"1.5.3", 4, 0x3FC00000},  // a leading number is read, the rest ignored
        {"1-2", 8, 0x3FF0000000000000},
        {".", 4, 0},
        {"-", 8, 0},
        {"--1", 4, 0},
        {"1e5", 4, 0},
        {"abc", 8, 0},
        {"", 4, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatTextValue(c.text, c.size), c.bits) << c.text << " size " << c.size;
    }
}

TEST(TextValues, HexTextPadsToTheBoxWidth) {
    EXPECT_EQ(HexText(0x3B0A0000, 8), "3B0A0000");
    EXPECT_EQ(HexText(0x10, 8), "00000010");
    // The width is a minimum, so 6 digits print even though 2 were asked for.
    EXPECT_EQ(HexText(0xabcdef, 2), "ABCDEF");  // never cut
    EXPECT_EQ(HexText(0xFFFFFFFFFFFFFFFF, 16), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(DecTextU(0xFFFFFFFFFFFFFFFF), "18446744073709551615");
    EXPECT_EQ(DecTextU(0), "0");
}

TEST(TextValues, AddressesTakeEightDigitsOrAsManyAsTheyNeed) {
    // Addresses below 2^32 pad to 8 digits, and larger ones print all of their digits without
    // padding to 16.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "00000000"},
        {0x1234, "00001234"},
        {0x80123450, "80123450"},
        {0xFFFFFFFF, "FFFFFFFF"},
        {0x100000000, "100000000"},
        {0x7FFF12345678, "7FFF12345678"},
        {0xFFFFFFFFFFFFFFFF, "FFFFFFFFFFFFFFFF"},
    };
    for (const auto& [address, text] : cases) {
        EXPECT_EQ(AddressText(address), text);
    }
}

TEST(Conversions, FloatAndDoublePatterns) {
    EXPECT_EQ(Float2Hex(1.5f), 0x3FC00000u);
    // The raw IEEE 754 patterns are returned, so negative zero keeps its sign bit and the smallest
    // denormal double is 1.
    EXPECT_EQ(Float2Hex(-0.0f), 0x80000000u);
    EXPECT_EQ(Float2Hex(std::numeric_limits<float>::infinity()), 0x7F800000u);
    EXPECT_EQ(Double2Hex(1.5), 0x3FF8000000000000u);
    EXPECT_EQ(Double2Hex(-0.0), 0x8000000000000000u);
    EXPECT_EQ(Double2Hex(std::numeric_limits<double>::denorm_min()), 1u);
}

TEST(Conversions, PartsCountFromTheMostSignificantEnd) {
    // Index 0 is the most significant part for bytes, halfwords and words alike, so byte 0 of
    // 0x0123456789ABCDEF is 0x01.
    const u64 v = 0x0123456789ABCDEF;
    const u64 bytes[] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    for (u32 i = 0; i < 8; ++i) {
        EXPECT_EQ(ByteFromU64(v, i), bytes[i]) << i;
    }
    const u64 halves[] = {0x0123, 0x4567, 0x89AB, 0xCDEF};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(ShortFromU64(v, i), halves[i]) << i;
    }
    EXPECT_EQ(WordFromU64(v, 0), 0x01234567u);
    EXPECT_EQ(WordFromU64(v, 1), 0x89ABCDEFu);
}

TEST(Conversions, SignExtend) {
    struct Case {
        u64 in;
        u32 size;
        u64 out;
    };
    // Size is in bytes and the sign bit is bit 8*size-1. Higher bits are kept, so 0x1FF at size 1
    // already has 0x100 set and becomes all ones once extended.
    const Case cases[] = {
        {0x80, 1, 0xFFFFFFFFFFFFFF80},
        {0x7F, 1, 0x7F},
        {0x8000, 2, 0xFFFFFFFFFFFF8000},
        {0x7FFF, 2, 0x7FFF},
        {0x80000000, 4, 0xFFFFFFFF80000000},
        {0x7FFFFFFF, 4, 0x7FFFFFFF},
        {0x8000000000000000, 8, 0x8000000000000000},
        {0x1FF, 1, 0xFFFFFFFFFFFFFFFF},  // bits above the value are kept, not cleared
        {0x17F, 1, 0x17F},
        {0x80, 3, 0x80},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignExtend64(c.in, c.size), c.out) << std::hex << c.in << " size " << c.size;
    }
}

TEST(Conversions, FlipBytes) {
    EXPECT_EQ(FlipBytes(0x11223344, 4), 0x44332211u);
    // Size 8 swaps the bytes within each 32-bit half separately: 0x11223344_55667788 becomes
    // 0x44332211_88776655.
    EXPECT_EQ(FlipBytes(0x1122334455667788, 8), 0x4433221188776655u);
    EXPECT_EQ(FlipBytes(0x1234, 2), 0x3412u);
    EXPECT_EQ(FlipBytes(0xAB, 1), 0xABu);
    // Size 3 is not handled and returns the input unchanged.
    EXPECT_EQ(FlipBytes(0x1122334455667788, 3), 0x1122334455667788u);
    // Size 2 works on the whole value: bits above the halfword move down.
    EXPECT_EQ(FlipBytes(0x551234, 2), 0x5512u | 0x3400u);
}

TEST(Conversions, Hex2ASCII) {
    char out[9];
    std::memset(out, 'x', sizeof out);
    // One character is written per byte, most significant first, followed by a terminator; bytes
    // outside 0x20 to 0x7E become dots.
    Hex2ASCII(0x41424344, 4, out);
    EXPECT_STREQ(out, "ABCD");
    Hex2ASCII(0x00410A42, 4, out);
    EXPECT_STREQ(out, ".A.B");
    Hex2ASCII(0x207E7F1F, 4, out);
    EXPECT_STREQ(out, " ~..");
    Hex2ASCII(0x4142434445464748, 8, out);
    EXPECT_STREQ(out, "ABCDEFGH");
    // Size 1 uses only the lowest byte, 0x42.
    Hex2ASCII(0x4142, 1, out);
    EXPECT_STREQ(out, "B");
}

TEST(BitArrays, SetGetAndCount) {
    std::vector<u8> bits(4, 0);
    // Bit n lives in byte n/8 at position n%8, counting from the least significant bit. Any
    // nonzero value such as 7 sets it to 1, so bit 9 gives byte 1 the value 0x02.
    SetBitFlag(bits.data(), 0, 1);
    SetBitFlag(bits.data(), 9, 7);
    SetBitFlag(bits.data(), 31, 1);
    EXPECT_EQ(bits[0], 0x01);
    EXPECT_EQ(bits[1], 0x02);
    EXPECT_EQ(bits[3], 0x80);
    EXPECT_EQ(GetBitFlag(bits.data(), 9), 1);
    EXPECT_EQ(GetBitFlag(bits.data(), 8), 0);
    SetBitFlag(bits.data(), 9, 0);
    EXPECT_EQ(bits[1], 0x00);
    EXPECT_EQ(GetBitFlag(bits.data(), 31), 1);

    EXPECT_EQ(BitCount(0), 0u);
    EXPECT_EQ(BitCount(~u64{0}), 64u);
    EXPECT_EQ(BitCount(0x8000000000000001), 2u);
}

TEST(BitArrays, IndexBeyondTwoGigabits) {
    // A full-process dump can hold more than 2^31 one-byte candidates.
    const u64 n = (u64{1} << 31) + 5;
    std::vector<u8> bits(n / 8 + 1, 0);
    SetBitFlag(bits.data(), n, 1);
    EXPECT_EQ(bits[n / 8], 1u << 5);
    EXPECT_EQ(GetBitFlag(bits.data(), n), 1);
}

}  // namespace
