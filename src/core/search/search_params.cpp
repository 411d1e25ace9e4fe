#include "core/search/search_params.h"

#include <bit>

int ExSlot(std::uint64_t flag) {
    if (flag >= EXS_IGNORE_VALUE && flag <= EXS_PART_OF_64BIT_RANGE && std::has_single_bit(flag) &&
        flag != EXS_IGNORE_N64_POINTERS) {
        return std::countr_zero(flag);
    }
    if (flag == EXS_EXCLUDE_CONSECUTIVE || flag == EXS_EXCLUDE_CONSECUTIVE_MATCHING ||
        flag == EXS_INCLUDE_CONSECUTIVE || flag == EXS_INCLUDE_CONSECUTIVE_MATCHING) {
        return 16;
    }
    if (flag == EXS_ADDRESS_RANGE) {
        return 17;
    }
    return -1;
}

int SetExValues(SearchData* search, std::uint64_t flag, std::uint64_t value1,
                std::uint64_t value2) {
    const int slot = ExSlot(flag);
    if (slot >= 0) {
        search->ExValue1[slot] = value1;
        search->ExValue2[slot] = value2;
    }
    return 0;
}

std::uint64_t GetExSearchValue(const std::uint64_t* values, std::uint64_t flag) {
    const int slot = ExSlot(flag);
    return slot >= 0 ? values[slot] : 0;
}
