/*
 * Checks the extended filters of a search pass against hand-worked dumps. Each case runs a real
 * CodeSearch through StepFixture with one filter option set and compares the offsets left with the
 * expected ones. Survivors pairs the filter with a search type that keeps everything, so only the
 * filter removes results. The consecutive-result cases use Not Equal instead, so zero padding ends
 * the runs. The last tests check CodeSearchEx's verdicts directly, and the table that maps each
 * option to its ExValue slot.
 */
#include "core/search/filters.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/search/search_fixture.h"
#include "core/search/value_codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs a "Not Equal To <value>" step that keeps everything the filters let through, over a
// dump of 32-bit little-endian words or bytes, and returns the offsets left.
std::vector<std::uint64_t> Survivors(const Bytes& dump, std::uint32_t size, std::uint32_t ex,
                                     std::uint64_t v1 = 0, std::uint64_t v2 = 0, int slot = -1,
                                     unsigned order = 0) {
    SearchData s{};
    s.Type = SEARCH_ACTIVE_BITS_ALL;  // with Value1 0 it keeps every candidate
    s.Size = size;
    s.ExOptions = ex;
    // Slot -1 leaves both ExValue arrays zeroed, for options that take no values. Otherwise v1 and
    // v2 go into the given slot, which has to be the one ExSlot reports for ex.
    if (slot >= 0) {
        s.ExValue1[slot] = v1;
        s.ExValue2[slot] = v2;
    }
    // Padded so every candidate of the dump has a bit; the padding's results are not reported.
    Bytes padded = dump;
    // At least 64 values, so the bit array spans eight whole bytes. Padded values are dropped
    // below by offset, whatever the filters do to them.
    padded.resize(std::max<std::size_t>(dump.size(), 64 * size), 0x01);
    StepFixture f;
    f.setUp(padded, nullptr, size, ACCESSMODE_ARRAY);
    CodeSearch(s, f.RamInfo, order);
    std::vector<std::uint64_t> offsets;
    // setBits gives candidate indices; index times size is the byte offset, and only offsets
    // inside the caller's dump are returned.
    for (std::uint64_t i : f.setBits()) {
        if (i * size < dump.size()) {
            offsets.push_back(i * size);
        }
    }
    // ResultCount has to equal the number of bits actually set, padding included, so the pass's
    // count is checked against its own bit array.
    EXPECT_EQ(f.RamInfo.New.ResultCount, f.setBits().size());
    return offsets;
}

// Packs each word little-endian, so 0x80123456 becomes the bytes 56 34 12 80.
Bytes Words(std::initializer_list<std::uint32_t> words) {
    Bytes d;
    for (std::uint32_t w : words) {
        for (int i = 0; i < 4; ++i)
            d.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    return d;
}

using Offsets = std::vector<std::uint64_t>;

TEST(ExtendedFilters, ValueRanges) {
    const Bytes d{5, 7, 10, 6, 9, 4, 11, 8};
    // Both filters remove the end values 5 and 10. Ignoring in-range values keeps only 4 and 11 at
    // offsets 5 and 6. Ignoring out-of-range values keeps only the values strictly between, 7, 6,
    // 9 and 8.
    EXPECT_EQ(Survivors(d, 1, EXS_IGNORE_IN_RANGE, 5, 10, 5), (Offsets{5, 6}));
    EXPECT_EQ(Survivors(d, 1, EXS_IGNORE_OUT_OF_RANGE, 5, 10, 6), (Offsets{1, 3, 4, 7}));
    EXPECT_EQ(Survivors(d, 1, EXS_IGNORE_VALUE, 7, 0, 4), (Offsets{0, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Survivors(Bytes{0, 1, 0, 2, 0, 0, 0, 0}, 1, EXS_IGNORE_ZERO), (Offsets{1, 3}));
    EXPECT_EQ(Survivors(Bytes{0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}, 2, EXS_IGNORE_ALL_ONES),
              (Offsets{2, 4, 6}));  // 0xFFFF goes, 0x00FF stays
}

TEST(ExtendedFilters, AddressRangeAndHalfwordPositions) {
    const Bytes d(0x300, 1);
    // Given 0x100..0x200, the survivors run from 0x101 to 0x1FF, so neither end address is kept:
    // 0xFF offsets in all.
    const auto inside = Survivors(d, 1, EXS_ADDRESS_RANGE, 0x100, 0x200, 17);
    ASSERT_EQ(inside.size(), 0xFFu);
    EXPECT_EQ(inside.front(), 0x101u);
    EXPECT_EQ(inside.back(), 0x1FFu);
    const Bytes sixteen(16, 1);
    // Over sixteen bytes at size 2, the upper exclusion removes the halfwords at offsets 0, 4, 8
    // and 12, and the lower exclusion removes those at 2, 6, 10 and 14.
    EXPECT_EQ(Survivors(sixteen, 2, EXS_EXCLUDE_16BIT_UPPER), (Offsets{2, 6, 10, 14}));
    EXPECT_EQ(Survivors(sixteen, 2, EXS_EXCLUDE_16BIT_LOWER), (Offsets{0, 4, 8, 12}));
    // At size 4 the halfword exclusion removes none of the four words.
    EXPECT_EQ(Survivors(sixteen, 4, EXS_EXCLUDE_16BIT_UPPER).size(), 4u);
}

TEST(ExtendedFilters, N64PointersAndAlignedParts) {
    const Bytes d = Words({0x80123456, 0x80800000, 0x12345678, 0});
    // Only the word at offset 0 is removed; 0x80800000 at offset 4 stays even though it also has
    // 0x80 as its top byte.
    EXPECT_EQ(Survivors(d, 4, EXS_IGNORE_N64_POINTERS), (Offsets{4, 8, 12}));
    // At size 1 every byte of a word holding a pointer goes.
    EXPECT_EQ(Survivors(d, 1, EXS_IGNORE_N64_POINTERS).size(), 12u);
    // All four bytes of the word at offset 0 go, leaving 16 - 4 = 12 bytes, and the first survivor
    // is 4.
    EXPECT_EQ(Survivors(d, 1, EXS_IGNORE_N64_POINTERS).front(), 4u);
    // Size 8 looks at both words of its block.
    EXPECT_EQ(Survivors(d, 8, EXS_IGNORE_N64_POINTERS), (Offsets{8}));

    // 0x34 occurs at byte 1 (56 34 12 80) and at byte 10 (78 56 34 12), so two of the sixteen
    // bytes go.
    EXPECT_EQ(Survivors(d, 1, EXS_PART_OF_8BIT_VALUE, 0x34, 0, 8).size(), 14u);
    // Only the aligned halfword at offsets 10-11 matches 0x1234. The unaligned 34 12 at offsets
    // 1-2 stays.
    EXPECT_EQ(Survivors(d, 1, EXS_PART_OF_16BIT_VALUE, 0x1234, 0, 9),
              (Offsets{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15}));
    // The word 0x12345678 fills offsets 8-11, so both halfwords at 8 and 10 go.
    EXPECT_EQ(Survivors(d, 2, EXS_PART_OF_32BIT_VALUE, 0x12345678, 0, 10),
              (Offsets{0, 2, 4, 6, 12, 14}));
    // Little-endian, the 64-bit value is the word 0x80123456 at offset 0 followed by 0x80800000 at
    // offset 4, so both of those words go.
    EXPECT_EQ(Survivors(d, 4, EXS_PART_OF_64BIT_VALUE, 0x8080000080123456, 0, 11),
              (Offsets{8, 12}));
    // Both words starting with 0x80 lie within the range and go; 0x12345678 and 0 stay.
    EXPECT_EQ(Survivors(d, 4, EXS_PART_OF_32BIT_RANGE, 0x80000000, 0x80FFFFFF, 14),
              (Offsets{8, 12}));
    // Four bytes lie in 0x70..0x80 with both ends included: the 0x80s at offsets 3, 6 and 7 and
    // the 0x78 at offset 8.
    EXPECT_EQ(Survivors(d, 1, EXS_PART_OF_8BIT_RANGE, 0x70, 0x80, 12).size(), 12u);
    // The halfwords are 3456 8012 0000 8080 5678 1234 0000 0000. Only 0x8012 at offset 2 and
    // 0x8080 at offset 6 fall in range.
    EXPECT_EQ(Survivors(d, 2, EXS_PART_OF_16BIT_RANGE, 0x8000, 0x80FF, 13),
              (Offsets{0, 4, 8, 10, 12, 14}));
    // Both 8-byte blocks, 0x8080000080123456 (the top end itself) and 0x12345678, lie in the
    // range, so nothing is left.
    EXPECT_EQ(Survivors(d, 8, EXS_PART_OF_64BIT_RANGE, 0, 0x8080000080123456, 15), (Offsets{}));
}

TEST(ExtendedFilters, WordSwappedPiecesFollowTheConsole) {
    // A big-endian console's 16-bit 0x1234 at console address 0 lies at bytes 2-3 here.
    const Bytes d{0, 0, 0x34, 0x12, 0, 0, 0, 0};
    // Under order 1 the halfword candidate at offset 0 reads bytes 2-3, so offset 0 is the one
    // removed and offset 2 stays.
    EXPECT_EQ(Survivors(d, 2, EXS_PART_OF_16BIT_VALUE, 0x1234, 0, 9, 1), (Offsets{2, 4, 6}));
}

TEST(ExtendedFilters, FilterWinsOverOrEqual) {
    SearchData s{};
    s.Size = 1;
    s.ExOptions = EXS_OR_EQUAL | EXS_IGNORE_ZERO;
    const Bytes block(8, 0);
    // Zero values are equal too, yet Ignore Zero removes them, so the filter decides before Or
    // Equal To can keep them.
    EXPECT_EQ(CodeSearchEx(0, 0, 0, s, block.data(), 0), ExVerdict::Remove);
    EXPECT_EQ(CodeSearchEx(0, 5, 5, s, block.data(), 0), ExVerdict::Keep);
    // Equal nonzero values are kept at once. Differing values get Test, which leaves the decision
    // to the search type.
    EXPECT_EQ(CodeSearchEx(0, 5, 6, s, block.data(), 0), ExVerdict::Test);
}

TEST(ConsecutiveResults, RunsAndMatchingValues) {
    const Bytes aabb{0xA, 0xA, 0xB, 0xB, 0xC, 0xD, 0xE, 0xF};
    struct Case {
        const char* what;
        std::uint32_t ex;
        std::uint64_t count;
        Offsets left;
    };
    // Values are A A B B C D E F. Matching 2 removes the equal pairs; matching 3 finds no run that
    // long. Excluding 8 removes the whole eight-value run, and 9 is longer than any run. Including
    // matching 1 keeps only the equal pairs.
    const Case cases[] = {
        {"matching, 2", EXS_EXCLUDE_CONSECUTIVE_MATCHING, 2, {4, 5, 6, 7}},
        {"matching, 3", EXS_EXCLUDE_CONSECUTIVE_MATCHING, 3, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"exclude 8", EXS_EXCLUDE_CONSECUTIVE, 8, {}},
        {"exclude 9", EXS_EXCLUDE_CONSECUTIVE, 9, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"include 0", EXS_INCLUDE_CONSECUTIVE, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"include matching 1", EXS_INCLUDE_CONSECUTIVE_MATCHING, 1, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // Zeros after the eight values are no results, so the runs end there.
        Bytes dump = aabb;
        dump.resize(64, 0);
        SearchData s{};
        s.Type = SEARCH_NOT_EQUAL_VALUE;
        s.Size = 1;
        s.ExOptions = c.ex;
        // Slot 16 is where ExSlot puts every consecutive-result option; the run length goes in
        // ExValue1.
        s.ExValue1[16] = c.count;
        StepFixture f;
        f.setUp(dump, nullptr, 1, ACCESSMODE_ARRAY);
        CodeSearch(s, f.RamInfo, 0);
        EXPECT_EQ(f.setBits(), c.left) << c.what;
        EXPECT_EQ(f.RamInfo.New.ResultCount, c.left.size()) << c.what;
    }
    // Lone results go with "Include Only" 1; the gap splits the runs.
    SearchData s{};
    s.Type = SEARCH_NOT_EQUAL_VALUE;  // removes the zeros
    s.Size = 1;
    s.ExOptions = EXS_INCLUDE_CONSECUTIVE;
    s.ExValue1[16] = 1;
    StepFixture f;
    Bytes lone{1, 0, 1, 1, 0, 1, 0, 0};
    lone.resize(64, 0);
    // File access mode this time. After Not Equal removes the zeros, results 0 and 5 stand alone
    // and go, and the run at 2-3 stays.
    f.setUp(lone, nullptr, 1, ACCESSMODE_FILE);
    CodeSearch(s, f.RamInfo, 0);
    EXPECT_EQ(f.setBits(), (Offsets{2, 3}));
    EXPECT_EQ(f.RamInfo.New.ResultCount, 2u);
}

TEST(ExtendedOptions, SlotsAndStore) {
    // ExSlot gives an option's index into ExValue1 and ExValue2, or -1 for options that carry no
    // value.
    EXPECT_EQ(ExSlot(EXS_IGNORE_VALUE), 4);
    EXPECT_EQ(ExSlot(EXS_PART_OF_64BIT_RANGE), 15);
    EXPECT_EQ(ExSlot(EXS_INCLUDE_CONSECUTIVE_MATCHING), 16);
    EXPECT_EQ(ExSlot(EXS_ADDRESS_RANGE), 17);
    EXPECT_EQ(ExSlot(EXS_SIGNED), -1);
    EXPECT_EQ(ExSlot(EXS_IGNORE_N64_POINTERS), -1);
    SearchData s{};
    SetExValues(&s, EXS_IGNORE_IN_RANGE, 5, 10);
    // Setting an option without a slot stores nothing, so reading it back gives 0.
    SetExValues(&s, EXS_SIGNED, 1, 2);
    EXPECT_EQ(GetExSearchValue(s.ExValue1, EXS_IGNORE_IN_RANGE), 5u);
    EXPECT_EQ(GetExSearchValue(s.ExValue2, EXS_IGNORE_IN_RANGE), 10u);
    EXPECT_EQ(GetExSearchValue(s.ExValue1, EXS_SIGNED), 0u);
    EXPECT_EQ(kSearchTypes.size(), 25u);
    EXPECT_EQ(kExOptions.size(), 23u);
    EXPECT_EQ(kExOptions[20].Text,
              "Include Only results within specified address range (set search area)");
}

}  // namespace
