/*
 * Tests how typed text becomes a search value: ReadValueText reads a string in a chosen notation
 * at a value size of 1, 2, 4 or 8 bytes, ReadWildcardText reads hexadecimal with * digits into a
 * value and a mask, and ReadOptionValue reads an option's value at the option's own width. Each
 * read returns a value and a problem text, and the tables probe the edges of each size. A refusal
 * leaves the value 0 and names the range or form the text missed, so the expected messages are
 * checked word for word.
 */
#include "core/search/value_text.h"

#include <gtest/gtest.h>

#include "core/search/search_params.h"

namespace {

constexpr ValueNotation kDec = ValueNotation::Decimal, kHex = ValueNotation::Hexadecimal,
                        kFloat = ValueNotation::Float, kTyped = ValueNotation::Typed;

TEST(ValueText, EachNotationAtEachSize) {
    struct Case {
        ValueNotation notation;
        std::uint32_t size;
        bool isSigned;
        const char* text;
        std::uint64_t value;  // 0 with problem set
        const char* problem;
    };
    // Signed negatives come back as two's complement in the value's width, so -128 at one byte is
    // 0x80; a negative without the Signed flag gets its own message rather than a range.
    // Hexadecimal takes no sign even when signed, floats refuse exponents such as 1e5, and -100 as
    // a float is 0xC2C80000. The typed notation reads a negative even with isSigned false, so -1
    // at one byte is 0xFF, and takes a point only at 4 or 8 bytes.
    const Case cases[] = {
        // Decimal: the size's largest value and one more, the smallest negative and one less.
        {kDec, 1, false, "255", 0xFF, nullptr},
        {kDec, 1, false, "256", 0, "\"256\" is no 1-byte value (0 to 255)"},
        {kDec, 1, true, "-128", 0x80, nullptr},
        {kDec, 1, true, "-129", 0, "\"-129\" is no 1-byte value (0 to 255, -128 to -1)"},
        {kDec, 1, false, "-1", 0, "A negative number needs the \"Signed\" option. (CMD_CS_SEARCH)"},
        {kDec, 2, false, "65535", 0xFFFF, nullptr},
        {kDec, 2, false, "65536", 0, "\"65536\" is no 2-byte value (0 to 65535)"},
        {kDec, 4, true, "-2147483648", 0x80000000, nullptr},
        {kDec, 4, true, "-2147483649", 0,
         "\"-2147483649\" is no 4-byte value (0 to 4294967295, -2147483648 to -1)"},
        {kDec, 8, false, "18446744073709551615", ~std::uint64_t{0}, nullptr},
        {kDec, 8, false, "18446744073709551616", 0,
         "\"18446744073709551616\" is no 8-byte value (0 to 18446744073709551615)"},
        {kDec, 8, true, "-9223372036854775808", 0x8000000000000000, nullptr},
        {kDec, 1, false, "0x10", 0, "\"0x10\" is no 1-byte value (0 to 255)"},
        {kDec, 1, false, "", 0, "\"\" is no 1-byte value (0 to 255)"},
        {kDec, 1, true, "-", 0, "\"-\" is no 1-byte value (0 to 255, -128 to -1)"},
        // Hexadecimal: as many digits as the size holds, 0x or not.
        {kHex, 1, false, "fF", 0xFF, nullptr},
        {kHex, 1, false, "1FF", 0, "\"1FF\" is no 1-byte value (up to 2 hexadecimal digits)"},
        {kHex, 2, false, "0x1234", 0x1234, nullptr},
        {kHex, 8, false, "FFFFFFFFFFFFFFFF", ~std::uint64_t{0}, nullptr},
        {kHex, 8, false, "10000000000000000", 0,
         "\"10000000000000000\" is no 8-byte value (up to 16 hexadecimal digits)"},
        {kHex, 4, true, "-5", 0, "\"-5\" is no 4-byte value (up to 8 hexadecimal digits)"},
        {kHex, 2, false, "", 0, "\"\" is no 2-byte value (up to 4 hexadecimal digits)"},
        // Float: a float at 4 bytes, a double at 8, nothing at 1 or 2.
        {kFloat, 4, false, "1.5", 0x3FC00000, nullptr},
        {kFloat, 4, false, "-100", 0xC2C80000, nullptr},
        {kFloat, 8, false, "0.5", 0x3FE0000000000000, nullptr},
        {kFloat, 1, false, "1.5", 0,
         "\"1.5\" is no 1-byte value (a float takes 4 bytes, a double 8)"},
        {kFloat, 2, false, "7", 0, "\"7\" is no 2-byte value (a float takes 4 bytes, a double 8)"},
        {kFloat, 4, false, "1.5-2", 0,
         "\"1.5-2\" is no 4-byte value (a float: digits with at most one point, a minus sign "
         "before them)"},
        {kFloat, 8, false, ".", 0,
         "\".\" is no 8-byte value (a double: digits with at most one point, a minus sign before "
         "them)"},
        {kFloat, 4, false, "1e5", 0,
         "\"1e5\" is no 4-byte value (a float: digits with at most one point, a minus sign before "
         "them)"},
        // The command line's own: decimal and negative alike, 0x, a point for a float or double.
        {kTyped, 1, false, "-1", 0xFF, nullptr},
        {kTyped, 1, false, "300", 0,
         "\"300\" is no 1-byte value (0 to 255, -128 to -1, or 0x and up to 2 hexadecimal "
         "digits)"},
        {kTyped, 1, false, "0xFF", 0xFF, nullptr},
        {kTyped, 1, false, "0x100", 0,
         "\"0x100\" is no 1-byte value (0 to 255, -128 to -1, or 0x and up to 2 hexadecimal "
         "digits)"},
        {kTyped, 2, false, "1.5", 0,
         "\"1.5\" is no 2-byte value (0 to 65535, -32768 to -1, or 0x and up to 4 hexadecimal "
         "digits)"},
        {kTyped, 4, false, "1.5", 0x3FC00000, nullptr},
        {kTyped, 8, false, "-0.5", 0xBFE0000000000000, nullptr},
        {kTyped, 8, false, "-9223372036854775809", 0,
         "\"-9223372036854775809\" is no 8-byte value (0 to 18446744073709551615, "
         "-9223372036854775808 to -1, or 0x and up to 16 hexadecimal digits, or a number with a "
         "point)"},
        {kTyped, 4, false, "x7", 0,
         "\"x7\" is no 4-byte value (0 to 4294967295, -2147483648 to -1, or 0x and up to 8 "
         "hexadecimal digits, or a number with a point)"},
        {kTyped, 1, false, "", 0,
         "\"\" is no 1-byte value (0 to 255, -128 to -1, or 0x and up to 2 hexadecimal digits)"},
    };
    for (const Case& c : cases) {
        // The trace names the text, size and notation, so a failing row among many can be found.
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.size) + " bytes, notation " +
                     std::to_string(static_cast<int>(c.notation)));
        // The braces build the read settings: notation, value size and whether negatives are
        // allowed.
        const ValueRead read = ReadValueText(c.text, {c.notation, c.size, c.isSigned});
        EXPECT_EQ(read.Value, c.value);
        EXPECT_EQ(read.Problem, c.problem ? c.problem : "");
    }
}

TEST(ValueText, WildcardsClearTheirDigitsInTheMask) {
    struct Case {
        const char* text;
        std::uint32_t size;
        std::uint64_t value, mask;
        const char* problem;
    };
    // Each * clears its digit's four bits in a mask that otherwise stays all ones, even above the
    // value size: in *A*3 the first and third digits clear 0xF000 and 0x00F0, leaving value
    // 0x0A03. A refused text gives value 0 and an all-ones mask.
    const Case cases[] = {
        {"1*", 1, 0x10, ~std::uint64_t{0xF}, nullptr},
        {"*A*3", 2, 0x0A03, ~std::uint64_t{0xF0F0}, nullptr},
        {"0x7f", 1, 0x7F, ~std::uint64_t{0}, nullptr},
        {"1*G", 1, 0, ~std::uint64_t{0},
         "\"1*G\" is no 1-byte hexadecimal value with wildcards (up to 2 digits or *)"},
        {"12345", 2, 0, ~std::uint64_t{0},
         "\"12345\" is no 2-byte hexadecimal value with wildcards (up to 4 digits or *)"},
        {"", 4, 0, ~std::uint64_t{0},
         "\"\" is no 4-byte hexadecimal value with wildcards (up to 8 digits or *)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const WildcardRead read = ReadWildcardText(c.text, c.size);
        EXPECT_EQ(read.Value, c.value);
        EXPECT_EQ(read.Mask, c.mask);
        EXPECT_EQ(read.Problem, c.problem ? c.problem : "");
    }
}

// An option's values are read at its own width, whatever the search's size, and a refusal
// names it.
TEST(ValueText, OptionValuesAtTheirWidth) {
    EXPECT_EQ(ReadOptionValue("0x1FF", EXS_IGNORE_VALUE, {kTyped, 2}).Value, 0x1FFu);
    // The 8-bit option reads at one byte though the search is 8 bytes wide, and its refusal ends
    // with the option's name.
    EXPECT_EQ(ReadOptionValue("0x1FF", EXS_PART_OF_8BIT_VALUE, {kTyped, 8}).Problem,
              "\"0x1FF\" is no 1-byte value (0 to 255, -128 to -1, or 0x and up to 2 hexadecimal "
              "digits) for option \"Ignore any result that's part of a specified 8-Bit value\"");
    // Include Consecutive takes four hexadecimal digits though the search is 1 byte wide.
    EXPECT_EQ(ReadOptionValue("FFFF", EXS_INCLUDE_CONSECUTIVE, {kHex, 1}).Value, 0xFFFFu);
}

}  // namespace
