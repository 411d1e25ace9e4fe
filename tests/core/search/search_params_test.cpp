/*
 * Checks that CheckTickedOptions accepts option sets with one consecutive or matching option or
 * none, and refuses Exclude Consecutive paired with each of the other three.
 */
#include "core/search/search_params.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchParams, OneConsecutiveOptionAtATime) {
    EXPECT_EQ(CheckTickedOptions(0), "");
    EXPECT_EQ(CheckTickedOptions(EXS_SIGNED | EXS_EXCLUDE_CONSECUTIVE | EXS_ADDRESS_RANGE), "");
    for (std::uint32_t other : {EXS_EXCLUDE_CONSECUTIVE_MATCHING, EXS_INCLUDE_CONSECUTIVE,
                                EXS_INCLUDE_CONSECUTIVE_MATCHING}) {
        EXPECT_EQ(CheckTickedOptions(EXS_EXCLUDE_CONSECUTIVE | other | EXS_SIGNED),
                  "Only 1 Consecutive/Matching Results option can be used at a time.");
    }
    EXPECT_EQ(EXS_CONSECUTIVE_MASK, 0xF0000u);  // the group, from the table
}

}  // namespace
