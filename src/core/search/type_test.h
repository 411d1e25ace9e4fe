/*
 * Decides whether one candidate's new value n, old value o and typed values v1 and v2 satisfy a
 * search type. PassesType holds one branch per type, picked at compile time. WithType turns a
 * run-time type into that compile-time constant by folding over kTestedTypes, so a loop written
 * inside f is compiled once per type. PassesTypeTest joins the two for single calls.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

#include "core/search/search_params.h"

// The test a candidate must pass to stay a result, on values already sign-extended when Signed.
// Sums and differences wrap around at 64 bits.
template <std::uint32_t Type, bool Signed>
inline bool PassesType(std::uint64_t n, std::uint64_t o, std::uint64_t v1, std::uint64_t v2) {
    using Cmp = std::conditional_t<Signed, std::int64_t, std::uint64_t>;
    // When Signed, order comparisons treat the 64-bit values as signed, so 0xFFFFFFFFFFFFFFFF is
    // -1 and below 0; otherwise it is the greatest value.
    const auto lt = [](std::uint64_t a, std::uint64_t b) {
        return static_cast<Cmp>(a) < static_cast<Cmp>(b);
    };
    const auto le = [](std::uint64_t a, std::uint64_t b) {
        return static_cast<Cmp>(a) <= static_cast<Cmp>(b);
    };
    if constexpr (Type == SEARCH_KNOWN) {
        return n == v1;
    } else if constexpr (Type == SEARCH_KNOWN_WILDCARDS) {
        // v2 is the mask of the digits that are not wildcards: with v1 0x10 and mask 0xF0, n 0x1A
        // passes.
        return (n & v2) == v1;
    } else if constexpr (Type == SEARCH_GREATER) {
        return lt(o, n);
    } else if constexpr (Type == SEARCH_GREATER_BY) {
        return n == o + v1;
    } else if constexpr (Type == SEARCH_GREATER_BY_LEAST) {
        // With o 10 and v1 5, n passes from 15 up.
        return le(o + v1, n);
    } else if constexpr (Type == SEARCH_GREATER_BY_MOST) {
        // The strict lt keeps n equal to o out, so a change of 0 does not pass.
        return lt(o, n) && le(n, o + v1);
    } else if constexpr (Type == SEARCH_LESS) {
        return lt(n, o);
    } else if constexpr (Type == SEARCH_LESS_BY) {
        return n == o - v1;
    } else if constexpr (Type == SEARCH_LESS_BY_LEAST) {
        return le(n, o - v1);
    } else if constexpr (Type == SEARCH_LESS_BY_MOST) {
        return lt(n, o) && le(o - v1, n);
    } else if constexpr (Type == SEARCH_EQUAL) {
        return n == o;
    } else if constexpr (Type == SEARCH_EQUAL_BITS) {
        return static_cast<std::uint64_t>(std::popcount(n)) == v1;
    } else if constexpr (Type == SEARCH_NOT_EQUAL) {
        return n != o;
    } else if constexpr (Type == SEARCH_NOT_EQUAL_VALUE) {
        return n != v1;
    } else if constexpr (Type == SEARCH_NOT_EQUAL_BY) {
        // Passes a change of exactly v1 in either direction: o 10 and v1 3 keep 7 and 13.
        return n == o - v1 || n == o + v1;
    } else if constexpr (Type == SEARCH_NOT_EQUAL_BY_LEAST) {
        return le(n, o - v1) || le(o + v1, n);
    } else if constexpr (Type == SEARCH_NOT_EQUAL_BY_MOST) {
        return le(o - v1, n) && le(n, o + v1) && n != o;
    } else if constexpr (Type == SEARCH_NOT_EQUAL_BITS) {
        return static_cast<std::uint64_t>(std::popcount(n)) != v1;
    } else if constexpr (Type == SEARCH_NOT_EQUAL_BY_BITS) {
        return static_cast<std::uint64_t>(std::popcount(n ^ o)) == v1;
    } else if constexpr (Type == SEARCH_IN_RANGE) {
        // Both bounds are exclusive: v1 3 and v2 7 keep 4 to 6, and SEARCH_NOT_IN_RANGE keeps
        // exactly the rest.
        return lt(v1, n) && lt(n, v2);
    } else if constexpr (Type == SEARCH_NOT_IN_RANGE) {
        return le(n, v1) || le(v2, n);
    } else if constexpr (Type == SEARCH_ACTIVE_BITS_ANY) {
        return (n & v1) != 0;
    } else if constexpr (Type == SEARCH_ACTIVE_BITS_ALL) {
        return (n & v1) == v1;
    } else {
        return true;  // a type without a test removes nothing
    }
}

// The types WithType dispatches on. SEARCH_INITIAL_DUMP, SEARCH_I_FORGOT and any other value fall
// to 0, whose PassesType passes everything.
inline constexpr std::uint32_t kTestedTypes[] = {
    SEARCH_KNOWN,
    SEARCH_KNOWN_WILDCARDS,
    SEARCH_GREATER,
    SEARCH_GREATER_BY,
    SEARCH_GREATER_BY_LEAST,
    SEARCH_GREATER_BY_MOST,
    SEARCH_LESS,
    SEARCH_LESS_BY,
    SEARCH_LESS_BY_LEAST,
    SEARCH_LESS_BY_MOST,
    SEARCH_EQUAL,
    SEARCH_EQUAL_BITS,
    SEARCH_NOT_EQUAL,
    SEARCH_NOT_EQUAL_VALUE,
    SEARCH_NOT_EQUAL_BY,
    SEARCH_NOT_EQUAL_BY_LEAST,
    SEARCH_NOT_EQUAL_BY_MOST,
    SEARCH_NOT_EQUAL_BITS,
    SEARCH_NOT_EQUAL_BY_BITS,
    SEARCH_IN_RANGE,
    SEARCH_NOT_IN_RANGE,
    SEARCH_ACTIVE_BITS_ANY,
    SEARCH_ACTIVE_BITS_ALL,
};

template <typename F, std::size_t... I>
inline auto WithTypeImpl(std::uint32_t type, F& f, std::index_sequence<I...>) {
    // The result has the type f returns for type 0, and the call for the matched type is assigned
    // into it.
    decltype(f(std::integral_constant<std::uint32_t, 0>{})) result{};
    // The || fold stops at the first matching entry, so f runs at most once here.
    const bool tested =
        ((type == kTestedTypes[I]
              ? (result = f(std::integral_constant<std::uint32_t, kTestedTypes[I]>{}), true)
              : false) ||
         ...);
    // An unlisted type still calls f once, with 0.
    if (!tested) {
        result = f(std::integral_constant<std::uint32_t, 0>{});
    }
    return result;
}

// Calls f with the type as a compile-time constant, once per pass rather than per candidate;
// types without a test map to 0.
template <typename F>
inline auto WithType(std::uint32_t type, F&& f) {
    return WithTypeImpl(type, f, std::make_index_sequence<std::size(kTestedTypes)>{});
}

// The same test chosen at run time, for paths that are not hot.
inline bool PassesTypeTest(std::uint32_t type, bool isSigned, std::uint64_t n, std::uint64_t o,
                           std::uint64_t v1, std::uint64_t v2) {
    // decltype(t)::value is the chosen type constant, and isSigned picks one of the two
    // instantiations made for each type.
    return WithType(type, [&](auto t) {
        return isSigned ? PassesType<decltype(t)::value, true>(n, o, v1, v2)
                        : PassesType<decltype(t)::value, false>(n, o, v1, v2);
    });
}
