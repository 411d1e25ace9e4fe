// The Search page's texts read into a request.
#include "core/chain/value_input.h"

#include <gtest/gtest.h>

#include "core/chain/search_chain.h"

namespace {

// These are the Input Type values passed to ReadSearchTexts; with kHex, the first box "10" reads
// as 0x10 and the second box "20" as 0x20.
constexpr std::uint32_t kDecimal = 0, kHex = 1;

TEST(ValueInput, BoxesReadInTheBaseTheyAreTypedIn) {
    // Each case gives the search type, the Input Type, the first box's text, whether Signed is
    // ticked, the expected Value1 and Value2, and the expected refusal text.
    struct Case {
        std::uint32_t type;
        std::uint32_t inputType;
        const char* value1;
        bool isSigned;
        std::uint64_t expect1, expect2;  // with refusal empty
        const char* refusal;
    };
    // At the default width of one byte, "-5" signed becomes 256 - 5 = 251 = 0xFB, the same byte
    // that unsigned "251" gives. "*9" keeps 0x09, and Value2 clears the starred nibble's bits.
    // Only SEARCH_IN_RANGE takes "20" from the second box. SEARCH_EQUAL ignores the first box, so
    // "not read" brings no refusal.
    const Case cases[] = {
        {SEARCH_KNOWN, kDecimal, "-5", true, 0xFB, 0, ""},
        {SEARCH_KNOWN, kDecimal, "-5", false, 0, 0,
         "A negative number needs the \"Signed\" option. (CMD_CS_SEARCH)"},
        {SEARCH_KNOWN, kDecimal, "251", false, 251, 0, ""},
        {SEARCH_KNOWN, kDecimal, "300", false, 0, 0, "\"300\" is no 1-byte value (0 to 255)"},
        {SEARCH_EQUAL_BITS, kDecimal, "F9", false, 0xF9, 0, ""},  // bit patterns: hexadecimal
        {SEARCH_KNOWN_WILDCARDS, kDecimal, "*9", false, 0x09, ~std::uint64_t{0xF0}, ""},
        {SEARCH_IN_RANGE, kHex, "10", false, 0x10, 0x20, ""},
        {SEARCH_EQUAL, kDecimal, "not read", false, 0, 0, ""},
        {SEARCH_KNOWN, kDecimal, "", false, 0, 0, ""},  // an empty box: 0
        {SEARCH_KNOWN_WILDCARDS, kHex, "", false, 0, ~std::uint64_t{0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value1);
        // Every case shares the second box "20", so any Value2 other than 0 comes from the range
        // or wildcard handling.
        SearchTexts texts{c.value1, "20", {}};
        if (c.isSigned) {
            // The Signed option's cells are "-"; its edit limit is 0 below, so they are never read
            // as numbers.
            texts.Ticked.push_back({EXS_SIGNED, "-", "-"});
        }
        SearchChoices choices;
        choices.Type = c.type;
        const std::string refusal = ReadSearchTexts(texts, c.inputType, choices);
        EXPECT_EQ(refusal, c.refusal);
        if (refusal.empty()) {
            EXPECT_EQ(choices.Value1, c.expect1);
            EXPECT_EQ(choices.Value2, c.expect2);
            // Each ticked option is carried into the choices, including Signed.
            EXPECT_EQ(choices.Ticked.size(), texts.Ticked.size());
        }
    }
}

// The option cells are hexadecimal at the option's width, whatever the Input Type.
TEST(ValueInput, OptionCellsAtTheirWidth) {
    // The cells are typed in hexadecimal even though kDecimal is passed below.
    SearchTexts texts{"1", "0", {}};
    texts.Ticked.push_back({EXS_IGNORE_IN_RANGE, "1F", "FFFF"});
    texts.Ticked.push_back({EXS_INCLUDE_CONSECUTIVE, "10", "-"});
    texts.Ticked.push_back({EXS_ADDRESS_RANGE, "1000", "2000"});
    SearchChoices choices;
    choices.Type = SEARCH_KNOWN;
    // At a 2-byte width a cell takes up to 4 hex digits, so "FFFF" fits.
    choices.Size = 2;
    ASSERT_EQ(ReadSearchTexts(texts, kDecimal, choices), "");
    ASSERT_EQ(choices.Ticked.size(), 3u);
    EXPECT_EQ(choices.Ticked[0].Value1, 0x1Fu);
    EXPECT_EQ(choices.Ticked[0].Value2, 0xFFFFu);
    EXPECT_EQ(choices.Ticked[1].Value1, 0x10u);
    EXPECT_EQ(choices.Ticked[2].Value2, 0x2000u);

    // At 1 byte "FFFF" has more than 2 digits, and the refusal names the option whose cell failed.
    choices.Size = 1;
    EXPECT_EQ(ReadSearchTexts(texts, kDecimal, choices),
              "\"FFFF\" is no 1-byte value (up to 2 hexadecimal digits) for option \"Ignore "
              "results that are in a specified value range\"");
}

TEST(ValueInput, EditorLimitsFollowTheOptionsWidth) {
    struct Case {
        std::uint32_t flag, size;
        int limit;
    };
    // An option's limit is twice the value width in hex digits (4 bytes gives 8), except where the
    // option fixes its own width: 16-bit range 4, 64-bit value 16, address range 8. Signed takes
    // no cells at all.
    const Case cases[] = {
        {EXS_IGNORE_VALUE, 4, 8},
        {EXS_IGNORE_OUT_OF_RANGE, 2, 4},
        {EXS_PART_OF_16BIT_RANGE, 8, 4},
        {EXS_PART_OF_64BIT_VALUE, 1, 16},
        {EXS_EXCLUDE_CONSECUTIVE, 8, 4},
        {EXS_ADDRESS_RANGE, 1, 8},
        {EXS_SIGNED, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExEditLimit(c.flag, c.size), c.limit) << c.flag;
    }
}

}  // namespace
