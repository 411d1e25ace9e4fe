#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "core/search/search_params.h"

// Whole-vector versions of the commonest tests, for 64 candidates at a time: SSE2 compares 16
// bytes at once where the scalar loop looks at one value. Only for values whose bytes lie in the
// PC's order (or where the order cannot matter), and for lanes of 1, 2 or 4 bytes.
namespace simd {

enum class Op { None, Eq, Ne, EqValue, NeValue, Gt, Lt };

template <std::uint32_t Type>
inline constexpr Op kOpOf = Type == SEARCH_EQUAL             ? Op::Eq
                            : Type == SEARCH_NOT_EQUAL       ? Op::Ne
                            : Type == SEARCH_KNOWN           ? Op::EqValue
                            : Type == SEARCH_NOT_EQUAL_VALUE ? Op::NeValue
                            : Type == SEARCH_GREATER         ? Op::Gt
                            : Type == SEARCH_LESS            ? Op::Lt
                                                             : Op::None;

template <unsigned Size, unsigned Order, std::uint32_t Type>
inline constexpr bool kUsable = kOpOf<Type> != Op::None&& Size <= 4 &&
                                (Order == 0 ||
                                 (Order == 2 && (kOpOf<Type> == Op::Eq || kOpOf<Type> == Op::Ne)));

template <unsigned Size>
struct Lanes;
template <>
struct Lanes<1> {
    static __m128i eq(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
    static __m128i gt(__m128i a, __m128i b) { return _mm_cmpgt_epi8(a, b); }
    static __m128i broadcast(std::uint64_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
};
template <>
struct Lanes<2> {
    static __m128i eq(__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); }
    static __m128i gt(__m128i a, __m128i b) { return _mm_cmpgt_epi16(a, b); }
    static __m128i broadcast(std::uint64_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
};
template <>
struct Lanes<4> {
    static __m128i eq(__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); }
    static __m128i gt(__m128i a, __m128i b) { return _mm_cmpgt_epi32(a, b); }
    static __m128i broadcast(std::uint64_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
};

// Whether a typed value can stand in a lane: the scalar test compares all 64 bits.
template <unsigned Size, bool Signed>
inline bool FitsLane(std::uint64_t v) {
    const std::uint64_t low = v & ((std::uint64_t{1} << (8 * Size)) - 1);
    const std::uint64_t sign = std::uint64_t{1} << (8 * Size - 1);
    const std::uint64_t extended = (Signed && (low & sign)) ? low | ~((sign << 1) - 1) : low;
    return extended == v;
}

template <unsigned Size, Op K, bool Signed>
inline __m128i Keep(__m128i n, __m128i o, __m128i v) {
    using L = Lanes<Size>;
    const __m128i ones = _mm_set1_epi32(-1);
    if constexpr (K == Op::Eq) {
        return L::eq(n, o);
    } else if constexpr (K == Op::Ne) {
        return _mm_xor_si128(L::eq(n, o), ones);
    } else if constexpr (K == Op::EqValue) {
        return L::eq(n, v);
    } else if constexpr (K == Op::NeValue) {
        return _mm_xor_si128(L::eq(n, v), ones);
    } else {
        // Unsigned order: flip the sign bits and compare signed.
        const __m128i flip =
            Signed ? _mm_setzero_si128() : L::broadcast(std::uint64_t{1} << (8 * Size - 1));
        const __m128i a = _mm_xor_si128(n, flip), b = _mm_xor_si128(o, flip);
        return K == Op::Gt ? L::gt(a, b) : L::gt(b, a);
    }
}

inline __m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Bit j of the result is set when candidate j of the 64 starting at nw/od passes.
template <unsigned Size, std::uint32_t Type, bool Signed>
inline std::uint64_t Mask64(const std::uint8_t* nw, const std::uint8_t* od, __m128i v) {
    constexpr Op K = kOpOf<Type>;
    std::uint64_t mask = 0;
    if constexpr (Size == 1) {
        for (unsigned i = 0; i < 4; ++i) {
            const __m128i k = Keep<1, K, Signed>(Load(nw + 16 * i), Load(od + 16 * i), v);
            mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(k))} << (16 * i);
        }
    } else if constexpr (Size == 2) {
        for (unsigned i = 0; i < 4; ++i) {
            const __m128i a = Keep<2, K, Signed>(Load(nw + 32 * i), Load(od + 32 * i), v);
            const __m128i b = Keep<2, K, Signed>(Load(nw + 32 * i + 16), Load(od + 32 * i + 16), v);
            const int bits = _mm_movemask_epi8(_mm_packs_epi16(a, b));
            mask |= std::uint64_t{static_cast<std::uint16_t>(bits)} << (16 * i);
        }
    } else {
        for (unsigned i = 0; i < 16; ++i) {
            const __m128i k = Keep<4, K, Signed>(Load(nw + 16 * i), Load(od + 16 * i), v);
            mask |= std::uint64_t{static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(k)))}
                    << (4 * i);
        }
    }
    return mask;
}

}  // namespace simd
