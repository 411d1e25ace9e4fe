/*
 * Maps search types and extended options to their table rows and answers what each needs. It
 * reports how many values an option takes, at what width, and which ExValue1/ExValue2 slot holds
 * them. Each lookup is a linear scan of kSearchTypes or kExOptions, so an entry absent from a
 * table gets the empty default.
 */
#include "core/search/search_params.h"

#include <bit>

// Single-bit options from EXS_IGNORE_VALUE to EXS_PART_OF_64BIT_RANGE take the index of their bit,
// so 0x10 is slot 4 and 0x8000 slot 15. The four consecutive options share slot 16, since
// CheckTickedOptions lets only one of them be ticked.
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

// A flag without a slot changes nothing; the result is 0 in every case.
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

const TypeChoice& SearchTypeRow(std::uint32_t type) {
    static constexpr TypeChoice kNone{"", 0, 0};
    for (const TypeChoice& row : kSearchTypes) {
        if (row.Type == type) {
            return row;
        }
    }
    return kNone;
}

// Only the four rows marked ComparesEarlier (Greater Than, Less Than, Equal To, Not Equal To) are
// refused, and only when compareTo is 0.
std::string_view CompareRefusal(std::uint32_t type, std::uint32_t compareTo) {
    if (SearchTypeRow(type).ComparesEarlier && compareTo == 0) {
        return "You can't compare without an initial dump, asshole.";
    }
    return {};
}

const ExOptionRow* FindExOption(std::uint32_t flag) {
    for (const ExOptionRow& row : kExOptions) {
        if (row.Flag == flag) {
            return &row;
        }
    }
    return nullptr;
}

int ExValueCount(std::uint32_t flag) {
    const ExOptionRow* row = FindExOption(flag);
    return row == nullptr || row->Values == ExValues::None ? 0
           : row->Values == ExValues::One                  ? 1
                                                           : 2;
}

std::uint32_t ExValueSize(std::uint32_t flag, std::uint32_t size) {
    const ExOptionRow* row = FindExOption(flag);
    return row != nullptr && row->Width != 0 ? row->Width : size;
}

// The mask comes from the table's Consecutive column, 0xF0000; ticking 0x10000 and 0x40000 counts
// 2 and is refused.
std::string CheckTickedOptions(std::uint32_t ticked) {
    if (std::popcount(ticked & EXS_CONSECUTIVE_MASK) > 1) {
        return "Only 1 Consecutive/Matching Results option can be used at a time.";
    }
    return {};
}
