// The pages a later step reads and saves: every byte of every candidate, and no page without one.
#include "core/hook/candidate_pages.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One bit per candidate, with candidate i at bit i%8 of byte i/8. For example, Bits(0x4000,
// {0x400}) gives 0x800 bytes with 0x01 at byte 0x80.
std::vector<std::uint8_t> Bits(std::uint64_t candidates, std::initializer_list<std::uint64_t> set) {
    std::vector<std::uint8_t> bits((candidates + 7) / 8, 0);
    for (std::uint64_t i : set) {
        bits[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    return bits;
}

// One page at a time, from each candidate's own bytes.
std::vector<ByteRun> Reference(const std::vector<std::uint8_t>& bits, std::uint32_t size,
                               std::uint64_t dumpSize) {
    // Rounded up so that a partial last page counts: a dumpSize of 0x10001 gives 17 pages.
    std::vector<bool> page((dumpSize + 4095) / 4096, false);
    // The loop stops at the first candidate whose bytes would pass dumpSize, so bits past the
    // whole candidates are ignored. With size 4 and 0x10001 bytes, the last candidate counted is
    // 0x3FFF.
    for (std::uint64_t i = 0; i < bits.size() * 8 && (i + 1) * size <= dumpSize; ++i) {
        if ((bits[i / 8] >> (i % 8)) & 1) {
            // Every byte of the candidate marks its page, so a value that crosses a page boundary
            // marks both pages.
            for (std::uint64_t b = i * size; b < (i + 1) * size; ++b) {
                page[b / 4096] = true;
            }
        }
    }
    std::vector<ByteRun> runs;
    for (std::uint64_t p = 0; p < page.size(); ++p) {
        if (!page[p]) {
            continue;
        }
        // The last page ends at dumpSize and not at a 4096 boundary: page 16 of a 0x10001-byte
        // dump is {0x10000, 0x10001}.
        const std::uint64_t start = p * 4096, end = std::min(dumpSize, start + 4096);
        // Neighbouring pages merge into one run; a page after a gap starts a new run.
        if (!runs.empty() && runs.back().End == start) {
            runs.back().End = end;
        } else {
            runs.push_back({start, end});
        }
    }
    return runs;
}

TEST(CandidatePages, Cases) {
    struct Case {
        const char* what;
        std::uint32_t size;
        std::uint64_t dumpSize;
        std::vector<std::uint8_t> bits;
        std::vector<ByteRun> runs;
    };
    // Worked case: 4-byte candidate 0x7FF covers bytes 0x1FFC to 0x1FFF, all on page 1, so the run
    // is {0x1000, 0x2000}. The odd 1-byte case sets 0x1FFF and 0x2000 on two adjacent pages, which
    // merge into {0x1000, 0x3000}.
    const Case cases[] = {
        {"no candidate left", 4, 0x10001, Bits(0x4000, {}), {}},
        {"one value inside a page", 4, 0x10001, Bits(0x4000, {0x400}), {{0x1000, 0x2000}}},
        {"4-byte value at a page end", 4, 0x10001, Bits(0x4000, {0x7FF}), {{0x1000, 0x2000}}},
        {"2-byte value at a page end", 2, 0x10001, Bits(0x8000, {0x7FF}), {{0x0, 0x1000}}},
        {"8-byte value at 0xFF8", 8, 0x10001, Bits(0x2000, {0x1FF}), {{0x0, 0x1000}}},
        {"odd 1-byte offsets at a page end",
         1,
         0x10001,
         Bits(0x10001, {0x1FFF, 0x2000}),
         {{0x1000, 0x3000}}},
        {"far apart", 1, 0x10001, Bits(0x10001, {0x10, 0x9000}), {{0x0, 0x1000}, {0x9000, 0xA000}}},
        {"the last byte of an odd-sized dump",
         1,
         0x10001,
         Bits(0x10001, {0x10000}),
         {{0x10000, 0x10001}}},
        {"bits past the whole candidates", 4, 0x10001, Bits(0x4008, {0x4000, 0x4007}), {}},
        {"every candidate", 1, 0x10001, std::vector<std::uint8_t>(0x2001, 0xFF), {{0x0, 0x10001}}},
        {"a shorter bit array", 1, 0x10001, Bits(0x800, {0x7FF}), {{0x0, 0x1000}}},
    };
    // Both the function and the reference must give the written-out runs, so the reference is
    // checked here before the random test relies on it.
    for (const Case& c : cases) {
        EXPECT_EQ(CandidatePages(c.bits.data(), c.bits.size(), c.size, c.dumpSize), c.runs)
            << c.what;
        EXPECT_EQ(Reference(c.bits, c.size, c.dumpSize), c.runs) << c.what << " (reference)";
    }
}

TEST(CandidatePages, MatchTheCandidatesPageByPage) {
    // A fixed seed makes the random cases the same on every run.
    std::mt19937_64 random(17);
    for (std::uint32_t size : {1u, 2u, 4u, 8u}) {
        for (int density : {1, 40, 2000, 60000}) {  // candidates in a million
            // A size that is not a multiple of 4096 keeps a partial last page in play.
            const std::uint64_t dumpSize = 0x40000 + random() % 5000;
            // The count rounds up to whole bytes, so up to seven bits beyond the last whole
            // candidate can be set, and these must be ignored.
            std::vector<std::uint8_t> bits((dumpSize / size + 7) / 8);
            for (std::uint64_t i = 0; i < bits.size() * 8; ++i) {
                // density counts candidates per million: 1 gives almost empty pages, and 60000
                // sets about 6% of the bits.
                if (random() % 1000000 < static_cast<std::uint64_t>(density)) {
                    bits[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
                }
            }
            const auto runs = CandidatePages(bits.data(), bits.size(), size, dumpSize);
            EXPECT_EQ(runs, Reference(bits, size, dumpSize)) << size << " " << density;
        }
    }
}

}  // namespace
