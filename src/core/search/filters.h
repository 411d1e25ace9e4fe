#pragma once

#include <cstdint>

#include "core/search/search_params.h"

enum class ExVerdict {
    Test,    // go on with the type test
    Remove,  // a filter matched: clear the candidate's bit
    Keep,    // "Or Equal To" and N = O: stays a result without the type test
};

// The per-candidate extended filters, in their fixed order, on raw values. block points at the
// 8 bytes of the new dump around the candidate (offset rounded down to a multiple of 8), read
// in byteOrder to get the aligned halfwords, words and the 64-bit block value.
ExVerdict CodeSearchEx(std::uint64_t offset, std::uint64_t n, std::uint64_t o,
                       const SearchData& search, const std::uint8_t* block, unsigned byteOrder);

// Whether any per-candidate filter or "Or Equal To" is ticked.
inline bool HasCandidateFilters(std::uint32_t exOptions) {
    return (exOptions & ~(EXS_SIGNED | EXS_CONSECUTIVE_MASK)) != 0;
}
