/*
 * Turns keys and wheel messages on the results list into signed moves of the page's first result.
 * It also maps that 64-bit first result onto an int scroll bar. ResBarRange picks a Unit so the
 * last page's first result fits in an int. ResBarValue and ResBarFirst convert between thumb
 * positions and first results using that Unit. They need the same MaxResNum and perPage the bar
 * was built with.
 */
#include "core/results/res_paging.h"

#include <algorithm>
#include <climits>

std::optional<std::int64_t> ResKeyMove(ResKey key, bool ctrl, int sel, std::uint64_t perPage) {
    const auto page = static_cast<std::int64_t>(perPage);
    switch (key) {
        case ResKey::PageUp:
            return -page;
        case ResKey::PageDown:
            return page;
        case ResKey::Up:
            if (ctrl) {
                return -page;
            }
            // Plain Up scrolls by one only from the top row or with no highlight (sel -1).
            // Elsewhere the list moves the highlight itself.
            return sel > 0 ? std::nullopt : std::optional<std::int64_t>(-1);
        case ResKey::Down:
            if (ctrl) {
                return page;
            }
            // Plain Down scrolls only from the bottom row, perPage - 1.
            return sel != page - 1 ? std::nullopt : std::optional<std::int64_t>(1);
    }
    return std::nullopt;
}

std::int64_t ResWheelMove(int delta, bool ctrl, int wheelLines, std::uint64_t perPage) {
    if (delta == 0 || wheelLines == 0) {
        return 0;
    }
    const std::int64_t step = ctrl ? static_cast<std::int64_t>(perPage) : wheelLines;
    // Away from the user goes back towards the first result.
    return delta > 0 ? -step : step;
}

namespace {

std::uint64_t LastPageFirst(std::uint64_t MaxResNum, std::uint64_t perPage) {
    // For example, 250 results with 100 per page give 150; with a page or fewer results the answer
    // is 0.
    return MaxResNum > perPage ? MaxResNum - perPage : 0;
}

}  // namespace

ResBar ResBarRange(std::uint64_t MaxResNum, std::uint64_t perPage) {
    constexpr std::uint64_t kMost = static_cast<std::uint64_t>(INT_MAX);
    const std::uint64_t last = LastPageFirst(MaxResNum, perPage);
    ResBar bar;
    // Example: last = 5,000,000,000 exceeds INT_MAX (2,147,483,647), so Unit = 3, Maximum =
    // ceil(5e9 / 3) = 1,666,666,667, and PageStep = perPage / 3, kept at 1 or more.
    bar.Unit = last <= kMost ? 1 : (last + kMost - 1) / kMost;
    bar.Maximum = static_cast<int>((last + bar.Unit - 1) / bar.Unit);
    bar.PageStep = static_cast<int>(std::clamp<std::uint64_t>(perPage / bar.Unit, 1, kMost));
    return bar;
}

int ResBarValue(const ResBar& bar, std::int64_t first) {
    if (first <= 0) {
        return 0;
    }
    // Rounded up, so any first past 0 moves the thumb off the start; the result is clamped to
    // Maximum.
    const std::uint64_t units = (static_cast<std::uint64_t>(first) + bar.Unit - 1) / bar.Unit;
    return static_cast<int>(
        std::min<std::uint64_t>(units, static_cast<std::uint64_t>(bar.Maximum)));
}

std::int64_t ResBarFirst(const ResBar& bar, int value, std::uint64_t MaxResNum,
                         std::uint64_t perPage) {
    const std::uint64_t last = LastPageFirst(MaxResNum, perPage);
    // The end of the bar maps to last exactly, because value * Unit can differ from last after
    // rounding.
    if (value >= bar.Maximum) {
        return static_cast<std::int64_t>(last);
    }
    if (value <= 0) {
        return 0;
    }
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(value) * bar.Unit, last));
}
