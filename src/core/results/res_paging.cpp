#include "core/results/res_paging.h"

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
            return sel > 0 ? std::nullopt : std::optional<std::int64_t>(-1);
        case ResKey::Down:
            if (ctrl) {
                return page;
            }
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
