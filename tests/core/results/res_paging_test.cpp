#include "core/results/res_paging.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/search/results_list.h"

namespace {

// The first result shown after a key, as the page computes it: the move, then the clamp.
std::optional<std::int64_t> AfterKey(std::int64_t first, ResKey key, bool ctrl, int sel,
                                     std::uint64_t max, std::uint64_t rows) {
    const auto move = ResKeyMove(key, ctrl, sel, rows);
    if (!move) {
        return first;  // the list moves its highlight; the page stays
    }
    return ResPageFirst(first + *move, max, rows);
}

}  // namespace

TEST(ResPaging, KeysMoveThePageAsTheHighlightAllows) {
    struct Case {
        std::int64_t first;
        ResKey key;
        bool ctrl;
        int sel;
        std::uint64_t max;
        std::int64_t shown;
    };
    constexpr std::uint64_t rows = 20;
    const Case cases[] = {
        {0, ResKey::PageDown, false, 0, 1000, 20},
        {40, ResKey::PageUp, false, 5, 1000, 20},
        {5, ResKey::PageUp, false, 5, 1000, 0},  // near the top: the first page
        {0, ResKey::PageUp, false, 0, 1000, 0},
        {5, ResKey::Up, true, 3, 1000, 0},  // Ctrl+Up near the top
        {60, ResKey::Up, true, 3, 1000, 40},
        {10, ResKey::Up, false, 0, 1000, 9},      // Up on the first row scrolls by one
        {10, ResKey::Up, false, 4, 1000, 10},     // elsewhere the highlight moves
        {0, ResKey::Up, false, 0, 1000, 0},       // Up on the first row of the first page
        {10, ResKey::Down, false, 19, 1000, 11},  // Down on the last row scrolls by one
        {10, ResKey::Down, false, 7, 1000, 10},
        {10, ResKey::Down, true, 7, 1000, 30},
        {980, ResKey::PageDown, false, 0, 1000, 980},  // past the end: the last page
        {980, ResKey::Down, false, 19, 1000, 981},     // the last page may run short
        {0, ResKey::PageDown, false, 0, 5, 0},         // fewer results than rows
        {0, ResKey::Down, true, 2, 5, 0},
        {0, ResKey::Up, true, 2, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AfterKey(c.first, c.key, c.ctrl, c.sel, c.max, rows), c.shown)
            << "first " << c.first << " key " << static_cast<int>(c.key) << " ctrl " << c.ctrl
            << " sel " << c.sel << " of " << c.max;
    }
}

TEST(ResPaging, WheelMovesByLinesOrPages) {
    struct Case {
        int delta;
        bool ctrl;
        int lines;
        std::int64_t move;
    };
    const Case cases[] = {
        {120, false, 3, -3}, {-120, false, 3, 3}, {-1, false, 3, 3},
        {960, false, 3, -3}, {120, true, 3, -25}, {-120, true, 3, 25},
        {0, false, 3, 0},    {120, false, 0, 0},  {-240, false, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResWheelMove(c.delta, c.ctrl, c.lines, 25), c.move)
            << c.delta << " " << c.ctrl << " " << c.lines;
    }
    // A wheel turn near the top shows the first page.
    EXPECT_EQ(ResPageFirst(2 + ResWheelMove(120, false, 3, 25), 1000, 25), 0);
    EXPECT_EQ(ResPageFirst(10 + ResWheelMove(120, true, 3, 25), 1000, 25), 0);
}

// The bar spans every result: its ends are the first and the last page, whatever the count, and
// a count beyond an int's range is scaled into it.
TEST(ResPaging, ScrollBarSpansAllResults) {
    struct Case {
        std::uint64_t max;
        int value;
        std::int64_t first;  // the page the thumb at value shows
    };
    constexpr std::uint64_t rows = 20;
    const Case cases[] = {
        {262139, 0, 0},
        {262139, 131000, 131000},
        {262139, 262119, 262119},  // the end: the last page, whole
        {262139, 300000, 262119},
        {5, 0, 0},  // fewer results than rows: one page
        {5, 3, 0},
        {5000000020ull, 0, 0},
        {5000000020ull, INT_MAX, 5000000000ll},
    };
    for (const Case& c : cases) {
        const ResBar bar = ResBarRange(c.max, rows);
        EXPECT_GE(bar.Maximum, 0);
        EXPECT_EQ(ResBarFirst(bar, c.value, c.max, rows), c.first) << c.max << " " << c.value;
        // The thumb goes back to where it was dragged, bar the end of a short list.
        EXPECT_EQ(ResBarFirst(bar, ResBarValue(bar, c.first), c.max, rows), c.first) << c.max;
    }
    const ResBar big = ResBarRange(5000000020ull, rows);
    EXPECT_EQ(big.Unit, 3u);
    EXPECT_EQ(ResBarValue(big, 5000000000ll), big.Maximum);
    EXPECT_EQ(ResBarValue(big, 3000), 1000);
    EXPECT_EQ(ResBarFirst(big, big.Maximum / 2, 5000000020ull, rows),
              std::int64_t{big.Maximum / 2} * 3);
    const ResBar small = ResBarRange(262139, rows);
    EXPECT_EQ(small.Maximum, 262119);
    EXPECT_EQ(small.PageStep, 20);
}
