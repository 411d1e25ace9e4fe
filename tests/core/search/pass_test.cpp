/*
 * Tests the search pass: how GetSearchValues reads candidate values in each byte order and size,
 * how CodeSearch reports progress, cancels and fails on a short read, and the rule for the length
 * of the candidate bit array. Most of all, it checks that every search type agrees with a
 * reference that works one candidate at a time. RefLoad and RefKeep restate the byte orders and
 * comparison rules directly. The randomized test runs each type, size, order, option pair and
 * access mode against them, bit by bit. StepFixture supplies the dumps, the optional old dump and
 * the bit array each pass reads and writes.
 */
#include "core/search/pass.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <filesystem>
#include <random>

#include "core/search/filters.h"
#include "core/search/search_fixture.h"
#include "core/search/search_params.h"
#include "core/search/value_codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Only the fields these tests vary are set; everything else stays zero, so no extended filter
// applies unless ex sets one.
SearchData Search(std::uint32_t type, std::uint32_t size, std::uint64_t v1 = 0,
                  std::uint64_t v2 = 0, std::uint32_t ex = 0) {
    SearchData s{};
    s.Type = type;
    s.Size = size;
    s.Value1 = v1;
    s.Value2 = v2;
    s.ExOptions = ex;
    return s;
}

TEST(GetSearchValues, EveryOrderAndSizeInBothModes) {
    // Each case runs under access modes 1 and 2, with the same bytes as both old and new dump, so
    // both outputs must match.
    const Bytes dump{1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        unsigned order, size;
        std::uint64_t offset, expected;
    };
    // Order 0 is little-endian and order 2 big-endian. Order 1 reads size 1 at p^3, size 2 at p^2,
    // and swaps the 32-bit halves of size 8; for example, offset 1 at size 1 reads byte 2, giving
    // 0x03. Order 3 and size 3 fail, and both outputs are 0.
    const Case cases[] = {
        {0, 1, 0, 0x01},
        {0, 2, 0, 0x0201},
        {0, 4, 0, 0x04030201},
        {0, 8, 0, 0x0807060504030201},  // a true little-endian 64-bit value
        {1, 1, 0, 0x04},
        {1, 2, 0, 0x0403},
        {1, 4, 0, 0x04030201},
        {1, 8, 0, 0x0403020108070605},
        {1, 1, 1, 0x03},
        {2, 1, 0, 0x01},
        {2, 2, 0, 0x0102},
        {2, 4, 0, 0x01020304},
        {2, 8, 0, 0x0102030405060708},
        {0, 4, 6, 0x00000807},  // bytes past the end read as 0
        {3, 4, 0, 0},
        {0, 3, 0, 0},
    };
    for (std::uint32_t mode : {1u, 2u}) {
        StepFixture f;
        f.setUp(dump, &dump, 1, mode);
        for (const Case& c : cases) {
            // Outputs start at 99 so a failed read is seen to write 0 rather than leave them as
            // they were.
            std::uint64_t n = 99, o = 99;
            const std::uint64_t ok = GetSearchValues(f.RamInfo, &n, &o, c.offset, c.size, c.order);
            EXPECT_EQ(ok, c.order <= 2 && c.size != 3 ? 1u : 0u);
            EXPECT_EQ(n, c.expected)
                << "mode " << mode << " order " << c.order << " size " << c.size;
            EXPECT_EQ(o, c.expected);
        }
    }
    Bytes high{0, 0, 0, 0x80};
    StepFixture f;
    f.setUp(high, nullptr, 4, ACCESSMODE_FILE);
    // With no old dump, o keeps its 77. n gets the high-bit value unsigned, not sign-extended to
    // 64 bits.
    std::uint64_t n = 0, o = 77;
    GetSearchValues(f.RamInfo, &n, &o, 0, 4, 0);
    EXPECT_EQ(n, 0x80000000u);
    EXPECT_EQ(o, 77u);  // no old dump: left alone
}

TEST(CodeSearch, KnownValueNewChain) {
    Bytes dump(16, 0);
    dump[3] = 100;
    dump[9] = 100;
    for (std::uint32_t mode : {1u, 2u}) {
        StepFixture f;
        f.setUp(dump, nullptr, 1, mode);
        EXPECT_EQ(CodeSearch(Search(SEARCH_KNOWN, 1, 100), f.RamInfo, 0), 1);
        EXPECT_EQ(f.setBits(), (std::vector<std::uint64_t>{3, 9}));
        EXPECT_EQ(f.RamInfo.New.ResultCount, 2u);
    }
}

TEST(CodeSearch, ProgressOncePerMiBAndCancel) {
    StepFixture f;
    const Bytes dump(4 * 0x100000 + 1, 0);
    f.setUp(dump, nullptr, 1, ACCESSMODE_ARRAY);
    int steps = 0;
    PassControl control{[&] { ++steps; }, nullptr, {}};
    EXPECT_EQ(CodeSearch(Search(SEARCH_KNOWN, 1, 0), f.RamInfo, 0, control), 1);
    // 4 MiB plus one byte means five started MiB, so five progress calls.
    EXPECT_EQ(steps, 5);

    std::atomic<bool> cancel{false};
    steps = 0;
    // The flag is set during the second progress call; the pass then returns 0 without a third
    // call.
    PassControl cancelling{[&] { cancel = ++steps == 2; }, &cancel, {}};
    f.setUp(dump, nullptr, 1, ACCESSMODE_ARRAY);
    EXPECT_EQ(CodeSearch(Search(SEARCH_KNOWN, 1, 0), f.RamInfo, 0, cancelling), 0);
    EXPECT_EQ(steps, 2);

    // An empty dump is still a successful pass, with no progress calls and no results.
    f.setUp(Bytes{}, nullptr, 1, ACCESSMODE_ARRAY);
    steps = 0;
    EXPECT_EQ(CodeSearch(Search(SEARCH_KNOWN, 1, 0), f.RamInfo, 0, control), 1);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(f.RamInfo.New.ResultCount, 0u);
}

TEST(CodeSearch, EveryWholeCandidateHasABit) {
    // 100 bytes at size 8: 12 whole candidates and 4 bytes over.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bits;
        std::uint32_t results;
    };
    const Case cases[] = {
        {"a new chain", AllCandidates(100, 8), 12},
        {"an earlier version's 1-byte array", {0xFF}, 8},
    };
    // 100 / 8 gives 12 candidates, 8 bits in 0xFF and 4 in 0x0F. 0x1007 candidates need 0x201
    // bytes, with 7 bits in the last one (0x7F). 64 / 4 = 16 bits fill exactly two bytes.
    EXPECT_EQ(AllCandidates(100, 8), (Bytes{0xFF, 0x0F}));
    EXPECT_EQ(AllCandidates(0x1007, 1).size(), 0x201u);
    EXPECT_EQ(AllCandidates(0x1007, 1).back(), 0x7F);
    EXPECT_EQ(AllCandidates(64, 4), (Bytes{0xFF, 0xFF}));
    for (const Case& k : cases) {
        StepFixture f;
        // The one-byte array marks only eight of the twelve candidates, and the pass counts just
        // those eight.
        f.setUp(Bytes(100, 0), nullptr, 8, ACCESSMODE_ARRAY, &k.bits);
        EXPECT_EQ(CodeSearch(Search(SEARCH_KNOWN, 8, 0), f.RamInfo, 0), 1) << k.what;
        EXPECT_EQ(f.RamInfo.New.ResultCount, k.results) << k.what;
    }
}

TEST(CodeSearch, ADumpFileThatCannotBeReadFailsThePass) {
    struct Case {
        const char* what;
        bool old;
    };
    for (const Case& k : {Case{"new", false}, Case{"old", true}}) {
        StepFixture f;
        const Bytes dump(0x300000, 0);
        f.setUp(dump, &dump, 1, ACCESSMODE_FILE);
        // The file ends a MiB before the size its header gives.
        std::filesystem::resize_file(f.dir.file(k.old ? "old.bin" : "new.bin"), 0x200000);
        PassFault fault;
        // A short read fails the pass with -1. PassFault records whether the old dump was the one
        // that failed, and EIO as the error.
        EXPECT_EQ(CodeSearch(Search(SEARCH_EQUAL, 1, 0), f.RamInfo, 0, {}, &fault), -1) << k.what;
        EXPECT_EQ(fault.OldDump, k.old) << k.what;
        EXPECT_EQ(fault.Error, EIO) << k.what;
    }
}

// Straight from the rules, one candidate at a time, with its own reading of the bytes.
std::uint64_t RefLoad(const Bytes& d, std::uint64_t p, unsigned size, unsigned order) {
    // Bytes past the end read as 0, the same as in GetSearchValues.
    auto b = [&](std::uint64_t x) -> std::uint64_t { return x < d.size() ? d[x] : 0; };
    auto le = [&](std::uint64_t at, unsigned n) {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i)
            v |= b(at + i) << (8 * i);
        return v;
    };
    if (order == 2) {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < size; ++i)
            v = (v << 8) | b(p + i);
        return v;
    }
    // Size 4 under order 1 falls through to plain little-endian, as the {1, 4, 0, 0x04030201} case
    // expects.
    if (order == 1) {
        if (size == 1)
            return b(p ^ 3);
        if (size == 2)
            return le(p ^ 2, 2);
        if (size == 8)
            return (le(p, 4) << 32) | le(p + 4, 4);
    }
    return le(p, size);
}

// Sign-extends a size-byte value to 64 bits; for example, 0xFE at size 1 becomes
// 0xFFFFFFFFFFFFFFFE.
std::uint64_t Sx(std::uint64_t v, unsigned size) {
    if (size == 8)
        return v;
    const std::uint64_t sign = std::uint64_t{1} << (8 * size - 1);
    return (v & sign) ? v | ~((sign << 1) - 1) : v;
}

// Or Equal To keeps unchanged values before any type check. Signed sign-extends n, o, v1 and v2,
// so comparisons are signed. o + v1 and o - v1 wrap in 64 bits, not at the value size.
bool RefKeep(const SearchData& s, std::uint64_t n, std::uint64_t o) {
    const bool sg = s.ExOptions & EXS_SIGNED;
    if ((s.ExOptions & EXS_OR_EQUAL) && n == o)
        return true;
    std::uint64_t v1 = s.Value1, v2 = s.Value2;
    if (sg) {
        n = Sx(n, s.Size), o = Sx(o, s.Size), v1 = Sx(v1, s.Size), v2 = Sx(v2, s.Size);
    }
    auto lt = [&](std::uint64_t a, std::uint64_t b) {
        return sg ? static_cast<std::int64_t>(a) < static_cast<std::int64_t>(b) : a < b;
    };
    auto le = [&](std::uint64_t a, std::uint64_t b) { return a == b || lt(a, b); };
    // Counts bits over all 64 bits, so under Signed the size-1 value 0x80 becomes
    // 0xFFFFFFFFFFFFFF80 and has 57 bits set.
    auto bits = [](std::uint64_t v) { return static_cast<std::uint64_t>(std::popcount(v)); };
    switch (s.Type) {
        case 0x1:
            return n == v1;
        case 0x2:
            return (n & v2) == v1;
        case 0x4:
            return lt(o, n);
        case 0x8:
            return n == o + v1;
        case 0x10:
            return le(o + v1, n);
        case 0x20:
            return lt(o, n) && le(n, o + v1);
        case 0x40:
            return lt(n, o);
        case 0x80:
            // With o 0 and v1 1, o - v1 is 0xFFFFFFFFFFFFFFFF, so n 0xFF at size 1 does not match.
            return n == o - v1;
        case 0x100:
            return le(n, o - v1);
        case 0x200:
            return lt(n, o) && le(o - v1, n);
        case 0x400:
            return n == o;
        case 0x800:
            return bits(n) == v1;
        case 0x1000:
            return n != o;
        case 0x2000:
            return n != v1;
        case 0x4000:
            return n == o - v1 || n == o + v1;
        case 0x8000:
            return le(n, o - v1) || le(o + v1, n);
        case 0x10000:
            return le(o - v1, n) && le(n, o + v1) && n != o;
        case 0x20000:
            return bits(n) != v1;
        case 0x40000:
            return bits(n ^ o) == v1;
        case 0x80000:
            return lt(v1, n) && lt(n, v2);
        case 0x100000:
            return le(n, v1) || le(v2, n);
        case 0x200000:
            return (n & v1) != 0;
        case 0x400000:
            return (n & v1) == v1;
        // Type codes not listed keep every candidate.
        default:
            return true;
    }
}

TEST(CodeSearch, MatchesTheReferenceForEveryCombination) {
    std::mt19937_64 rng(7);
    // Bytes come only from these values, so equal values, values at the sign boundary and
    // wrap-around come up often.
    const std::uint8_t alphabet[] = {0, 1, 2, 3, 0x7F, 0x80, 0xFE, 0xFF};
    auto randomBytes = [&](std::size_t n) {
        Bytes d(n);
        for (auto& b : d)
            b = alphabet[rng() % std::size(alphabet)];
        return d;
    };
    auto randomValue = [&](unsigned size) {
        Bytes raw = randomBytes(8);
        std::uint64_t v = 0;
        std::memcpy(&v, raw.data(), 8);
        // Each value is masked to size bytes, unless the size is 8.
        return size == 8 ? v : v & ((std::uint64_t{1} << (8 * size)) - 1);
    };
    int checked = 0;
    for (const TypeChoice& type : kSearchTypes) {
        for (unsigned size : {1u, 2u, 4u, 8u}) {
            for (unsigned order : {0u, 1u, 2u}) {
                for (std::uint32_t ex : {0u, 1u, 2u, 3u}) {  // "Signed", "Or Equal To"
                    for (std::uint32_t mode : {1u, 2u}) {
                        // Dense bit arrays and sparse ones, which take other paths.
                        const bool sparse = rng() % 2 == 0;
                        const std::size_t length = (sparse ? 600 : 61) + rng() % 12;
                        const Bytes nw = randomBytes(length), od = randomBytes(length);
                        Bytes bits = randomBytes(BitArrayLength(length, size));
                        for (auto& b : bits) {
                            // In a sparse array about one bit byte in 64 is random, and the rest
                            // are zero.
                            b = sparse && rng() % 64 ? 0 : static_cast<std::uint8_t>(rng());
                        }
                        // One run in four has no old dump, and the reference then uses 0 for o.
                        const bool withOld = rng() % 4 != 0;
                        StepFixture f;
                        f.setUp(nw, withOld ? &od : nullptr, size, mode, &bits);
                        const SearchData s =
                            Search(type.Type, size, randomValue(size), randomValue(size), ex);
                        ASSERT_EQ(CodeSearch(s, f.RamInfo, order), 1);
                        std::uint32_t count = 0;
                        // A bit must end set only if it was set before and RefKeep keeps its
                        // candidate; cleared bits must stay cleared. Bits past the dump read their
                        // values as zeros.
                        for (std::uint64_t i = 0; i < bits.size() * 8; ++i) {
                            bool bit = (bits[i / 8] >> (i % 8)) & 1;
                            if (bit) {
                                const std::uint64_t n = RefLoad(nw, i * size, size, order);
                                const std::uint64_t o =
                                    withOld ? RefLoad(od, i * size, size, order) : 0;
                                bit = RefKeep(s, n, o);
                            }
                            count += bit;
                            ASSERT_EQ(((f.RamInfo.Results[i / 8] >> (i % 8)) & 1) != 0, bit)
                                << type.Text << " size " << size << " order " << order << " ex "
                                << ex << " mode " << mode << " candidate " << i;
                        }
                        ASSERT_EQ(f.RamInfo.New.ResultCount, count);
                        ++checked;
                    }
                }
            }
        }
    }
    // 25 types × 4 sizes × 3 orders × 4 option sets × 2 modes gives 2400 passes.
    EXPECT_EQ(checked, 25 * 4 * 3 * 4 * 2);
}

TEST(CodeSearch, SemanticsExamples) {
    struct Case {
        const char* what;
        std::uint32_t type, size, ex;
        std::uint64_t v1, v2, o, n;
        bool kept;
    };
    // In-range excludes both ends and Not In Range includes them. Signed at-least: from 0xFE (-2),
    // plus 3 gives 1, so 0x01 is kept and 0xFF (-1) is not.
    const Case cases[] = {
        {"known 0x80000000", SEARCH_KNOWN, 4, 0, 0x80000000, 0, 0, 0x80000000, true},
        {"known signed", SEARCH_KNOWN, 4, EXS_SIGNED, 0x80000000, 0, 0, 0x80000000, true},
        {"greater unchanged", SEARCH_GREATER, 4, 0, 0, 0, 5, 5, false},
        {"greater or equal", SEARCH_GREATER, 4, EXS_OR_EQUAL, 0, 0, 5, 5, true},
        {"in-range 5", SEARCH_IN_RANGE, 4, 0, 5, 10, 0, 5, false},
        {"in-range 6", SEARCH_IN_RANGE, 4, 0, 5, 10, 0, 6, true},
        {"in-range 10", SEARCH_IN_RANGE, 4, 0, 5, 10, 0, 10, false},
        {"not in-range 5", SEARCH_NOT_IN_RANGE, 4, 0, 5, 10, 0, 5, true},
        {"not in-range 9", SEARCH_NOT_IN_RANGE, 4, 0, 5, 10, 0, 9, false},
        {"by at least signed 1", SEARCH_GREATER_BY_LEAST, 1, EXS_SIGNED, 3, 0, 0xFE, 0x01, true},
        {"by at least signed -1", SEARCH_GREATER_BY_LEAST, 1, EXS_SIGNED, 3, 0, 0xFE, 0xFF, false},
        {"less by 1 from 0", SEARCH_LESS_BY, 1, 0, 1, 0, 0, 0xFF, false},
        {"active all 0", SEARCH_ACTIVE_BITS_ALL, 4, 0, 0, 0, 0, 0x1234, true},
        {"active any 0", SEARCH_ACTIVE_BITS_ANY, 4, 0, 0, 0, 0, 0x1234, false},
        {"by 0 bits unchanged", SEARCH_NOT_EQUAL_BY_BITS, 4, 0, 0, 0, 7, 7, true},
        {"by 0 bits changed", SEARCH_NOT_EQUAL_BY_BITS, 4, 0, 0, 0, 7, 6, false},
        {"signed bit count", SEARCH_EQUAL_BITS, 1, EXS_SIGNED, 57, 0, 0, 0x80, true},
        {"wildcard 1*", SEARCH_KNOWN_WILDCARDS, 2, 0, 0x10, ~std::uint64_t{0xF}, 0, 0x1F, true},
        {"wildcard 1* no", SEARCH_KNOWN_WILDCARDS, 2, 0, 0x10, ~std::uint64_t{0xF}, 0, 0x20, false},
    };
    for (const Case& c : cases) {
        Bytes nw(8, 0), od(8, 0);
        // Each value is written at the start of its zeroed 8-byte dump. The one-bit array makes
        // candidate 0 the only candidate, so bit 0 of Results[0] is the verdict.
        StoreValue(nw.data(), 0, c.size, 0, c.n);
        StoreValue(od.data(), 0, c.size, 0, c.o);
        StepFixture f;
        const Bytes one{1};
        f.setUp(nw, &od, c.size, ACCESSMODE_ARRAY, &one);
        CodeSearch(Search(c.type, c.size, c.v1, c.v2, c.ex), f.RamInfo, 0);
        EXPECT_EQ(f.RamInfo.Results[0] & 1, c.kept ? 1 : 0) << c.what;
    }
}

}  // namespace
