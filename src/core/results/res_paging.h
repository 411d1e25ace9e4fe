#pragma once

#include <cstdint>
#include <optional>

// How keys and the wheel move the first result of the results page. The page keeps its
// highlight on the same screen row while the results scroll under it.

enum class ResKey { PageUp, PageDown, Up, Down };

// The change of the first result for a key on the results list, or nothing when the key goes on
// to the list (the highlight moves inside the page). sel is the highlighted row, -1 for none.
std::optional<std::int64_t> ResKeyMove(ResKey key, bool ctrl, int sel, std::uint64_t perPage);

// The change of the first result for one wheel message, whatever the size of its delta; 0 when
// the message moves nothing.
std::int64_t ResWheelMove(int delta, bool ctrl, int wheelLines, std::uint64_t perPage);

// The results scroll bar: an int range over the first result of the page. Beyond what an int
// counts, each step of the bar stands for Unit results.
struct ResBar {
    int Maximum = 0;  // the last page's first result, in units
    int PageStep = 1;
    std::uint64_t Unit = 1;
};

ResBar ResBarRange(std::uint64_t MaxResNum, std::uint64_t perPage);
// Where the thumb stands for a page that starts at first.
int ResBarValue(const ResBar& bar, std::int64_t first);
// The first result of the page the thumb at value stands for; its end is the last page.
std::int64_t ResBarFirst(const ResBar& bar, int value, std::uint64_t MaxResNum,
                         std::uint64_t perPage);
