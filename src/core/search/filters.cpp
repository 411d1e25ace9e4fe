/*
 * Applies the extended per-candidate filters to one candidate's new value n and old value o. The
 * verdict is to drop the candidate, keep it without the type test, or go on to the type test.
 * Value filters compare n with entries of ExValue1 and ExValue2. The "part of" filters look at the
 * aligned halfwords, words and 64-bit value of the 8-byte block around the candidate, which Cover
 * decodes once. Checks run in a fixed order, and the first one that matches decides.
 */
#include "core/search/filters.h"

#include "core/search/value_codec.h"

namespace {

bool InRange(std::uint64_t v, std::uint64_t low, std::uint64_t high) {
    return low <= v && v <= high;
}

// The aligned pieces of the 8-byte block that a candidate covers, each read at its own place in
// the console's order.
struct Pieces {
    // All four halfwords at block offsets 0, 2, 4 and 6; firstHalf and halfCount select the ones
    // the candidate overlaps.
    std::uint64_t half[4];
    unsigned firstHalf, halfCount;
    std::uint64_t word[2];
    unsigned firstWord, wordCount;
    std::uint64_t block;
};

Pieces Cover(const std::uint8_t* block, std::uint64_t offset, unsigned size, unsigned order) {
    Pieces p{};
    // at is the candidate's byte position inside its 8-byte block.
    const unsigned at = static_cast<unsigned>(offset & 7);
    for (unsigned k = 0; k < 4; ++k) {
        p.half[k] = LoadValue(block, 2 * k, 2, order);
    }
    for (unsigned k = 0; k < 2; ++k) {
        p.word[k] = LoadValue(block, 4 * k, 4, order);
    }
    p.block = LoadValue(block, 0, 8, order);
    // Examples: size 1 at offset 5 covers half 2 and word 1; size 2 at offset 6 covers half 3
    // only; size 4 at offset 4 covers halves 2 and 3 and word 1; size 8 covers all halves and both
    // words.
    if (size <= 2) {
        p.firstHalf = at / 2;
        p.halfCount = 1;
    } else if (size == 4) {
        p.firstHalf = 2 * (at / 4);
        p.halfCount = 2;
    } else {
        p.firstHalf = 0;
        p.halfCount = 4;
    }
    p.firstWord = size == 8 ? 0 : at / 4;
    p.wordCount = size == 8 ? 2 : 1;
    return p;
}

template <typename Pred>
bool AnyHalf(const Pieces& p, Pred pred) {
    for (unsigned k = p.firstHalf; k < p.firstHalf + p.halfCount; ++k) {
        if (pred(p.half[k])) {
            return true;
        }
    }
    return false;
}

template <typename Pred>
bool AnyWord(const Pieces& p, Pred pred) {
    for (unsigned k = p.firstWord; k < p.firstWord + p.wordCount; ++k) {
        if (pred(p.word[k])) {
            return true;
        }
    }
    return false;
}

// This tests the low size bytes of the decoded value n, in numeric order, not the raw bytes of the
// block.
template <typename Pred>
bool AnyByte(std::uint64_t n, unsigned size, Pred pred) {
    for (unsigned i = 0; i < size; ++i) {
        if (pred((n >> (8 * i)) & 0xFF)) {
            return true;
        }
    }
    return false;
}

}  // namespace

ExVerdict CodeSearchEx(std::uint64_t offset, std::uint64_t n, std::uint64_t o,
                       const SearchData& search, const std::uint8_t* block, unsigned byteOrder) {
    const std::uint32_t x = search.ExOptions;
    if (x == 0) {
        return ExVerdict::Test;
    }
    const unsigned size = search.Size;
    const auto* v1 = search.ExValue1;
    const auto* v2 = search.ExValue2;
    // The bounds themselves are removed too: only offsets strictly between v1[17] and v2[17]
    // survive.
    if (x & EXS_ADDRESS_RANGE && (offset <= v1[17] || offset >= v2[17])) {
        return ExVerdict::Remove;
    }
    if (x & EXS_IGNORE_ZERO && n == 0) {
        return ExVerdict::Remove;
    }
    // For example, size 2 gives 0xFFFF. Size 8 is handled separately to avoid a 64-bit shift.
    const std::uint64_t allOnes =
        size >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1;
    if (x & EXS_IGNORE_ALL_ONES && n == allOnes) {
        return ExVerdict::Remove;
    }
    if (x & EXS_IGNORE_VALUE && n == v1[4]) {
        return ExVerdict::Remove;
    }
    if (x & EXS_IGNORE_IN_RANGE && InRange(n, v1[5], v2[5])) {
        return ExVerdict::Remove;
    }
    // Unlike the in-range test above, whose bounds count as inside, this removes values equal to
    // either bound.
    if (x & EXS_IGNORE_OUT_OF_RANGE && (n <= v1[6] || n >= v2[6])) {
        return ExVerdict::Remove;
    }
    if (x & 0xFF80) {
        const Pieces p = Cover(block, offset, size, byteOrder);
        if (x & EXS_IGNORE_N64_POINTERS &&
            AnyWord(p, [](std::uint64_t w) { return InRange(w, 0x80000000, 0x807FFFFF); })) {
            return ExVerdict::Remove;
        }
        if (x & EXS_PART_OF_8BIT_VALUE &&
            AnyByte(n, size, [&](std::uint64_t b) { return b == v1[8]; })) {
            return ExVerdict::Remove;
        }
        if (x & EXS_PART_OF_16BIT_VALUE &&
            AnyHalf(p, [&](std::uint64_t h) { return h == v1[9]; })) {
            return ExVerdict::Remove;
        }
        if (x & EXS_PART_OF_32BIT_VALUE &&
            AnyWord(p, [&](std::uint64_t w) { return w == v1[10]; })) {
            return ExVerdict::Remove;
        }
        if (x & EXS_PART_OF_64BIT_VALUE && p.block == v1[11]) {
            return ExVerdict::Remove;
        }
        if (x & EXS_PART_OF_8BIT_RANGE &&
            AnyByte(n, size, [&](std::uint64_t b) { return InRange(b, v1[12], v2[12]); })) {
            return ExVerdict::Remove;
        }
        if (x & EXS_PART_OF_16BIT_RANGE &&
            AnyHalf(p, [&](std::uint64_t h) { return InRange(h, v1[13], v2[13]); })) {
            return ExVerdict::Remove;
        }
        if (x & EXS_PART_OF_32BIT_RANGE &&
            AnyWord(p, [&](std::uint64_t w) { return InRange(w, v1[14], v2[14]); })) {
            return ExVerdict::Remove;
        }
        if (x & EXS_PART_OF_64BIT_RANGE && InRange(p.block, v1[15], v2[15])) {
            return ExVerdict::Remove;
        }
    }
    // For halfword candidates, the first test drops those at a multiple of 4 and the second drops
    // those at 2 mod 4.
    if (x & EXS_EXCLUDE_16BIT_UPPER && size == 2 && offset % 4 == 0) {
        return ExVerdict::Remove;
    }
    if (x & EXS_EXCLUDE_16BIT_LOWER && size == 2 && offset % 4 != 0) {
        return ExVerdict::Remove;
    }
    // "Or Equal To" is checked last, so any filter above that matches removes the candidate even
    // when n equals o.
    if (x & EXS_OR_EQUAL && n == o) {
        return ExVerdict::Keep;
    }
    return ExVerdict::Test;
}
