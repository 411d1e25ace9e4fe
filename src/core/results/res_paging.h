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
