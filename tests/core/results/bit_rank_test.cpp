// Results found by rank in a bit array on disk, without loading it: the same positions as a
// walk through every bit, at any place in any block.
#include "core/results/bit_rank.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "support/temp_dir.h"

namespace {

// Bytes before the bit array in the file, passed as its offset to Build and Adopt.
constexpr std::uint64_t kHeader = 540;

// The reference answer: the index of every set bit below limit, taking each byte's least
// significant bit first.
std::vector<std::uint64_t> Walk(const std::vector<std::uint8_t>& bits, std::uint64_t limit) {
    std::vector<std::uint64_t> set;
    for (std::uint64_t i = 0; i < bits.size() * 8 && i < limit; ++i) {
        if ((bits[i / 8] >> (i % 8)) & 1) {
            set.push_back(i);
        }
    }
    return set;
}

TEST(BitRank, SelectsAsAWalkThroughEveryBitDoes) {
    TempDir dir;
    std::mt19937_64 random(12);
    // Dense blocks, empty blocks and a sparse tail, over five blocks and a part.
    std::vector<std::uint8_t> bits(5 * BitRank::kBlock + 1234, 0);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const std::size_t block = i / BitRank::kBlock;
        // Blocks 0 and 3 are random, blocks 1, 2 and 4 stay empty, and block 5 (the 1234-byte
        // tail) gets one bit in about one byte of 50.
        if (block == 0 || block == 3) {
            bits[i] = static_cast<std::uint8_t>(random());
        } else if (block == 5 && random() % 50 == 0) {
            bits[i] = static_cast<std::uint8_t>(1u << (random() % 8));
        }
    }
    // The header is filled with 0xEE, so any read that strays before the array shows up as wrong
    // positions.
    std::vector<std::uint8_t> file(kHeader + bits.size(), 0xEE);
    std::copy(bits.begin(), bits.end(), file.begin() + kHeader);
    const std::string path = dir.file("search1.bin");
    WriteBytes(path, file);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The limits are the whole array, all but its last five bits, a thousand bits, and 77 bits
    // into block 3.
    for (const std::uint64_t limit : {bits.size() * 8, bits.size() * 8 - 5, std::uint64_t{1000},
                                      3 * BitRank::kBlock * 8 + 77}) {
        BitRank rank;
        ASSERT_TRUE(rank.Build(fd, kHeader, bits.size(), limit));
        const auto all = Walk(bits, limit);
        EXPECT_EQ(rank.Indexed(), all.size()) << limit;
        // Total counts every set bit in the array whatever the limit, while Indexed stops at
        // limit.
        EXPECT_EQ(rank.Total(), Walk(bits, ~std::uint64_t{0}).size()) << limit;
        // Starts at and past the last result must give short or empty pages. The guard keeps
        // all.size() - 40 from wrapping when there are fewer than 40 results.
        const std::uint64_t firsts[] = {0,
                                        1,
                                        all.size() / 3,
                                        all.size() / 2 + 7,
                                        all.size() > 40 ? all.size() - 40 : 0,
                                        all.size() - 1,
                                        all.size(),
                                        all.size() + 10};
        // The same index from counts kept from before (a rank file), and from counts made in
        // memory.
        BitRank adopted, counted;
        // Before() hands over the per-block counts rank made, as a saved rank file would supply
        // them.
        ASSERT_TRUE(adopted.Adopt(fd, kHeader, bits.size(), limit, rank.Before(), rank.Total()));
        std::uint64_t total = 0;
        // CountBlocks counts each block from the bytes in memory and sets total to their sum.
        auto counts = BitRank::CountBlocks(bits.data(), bits.size(), total);
        ASSERT_TRUE(counted.Adopt(fd, kHeader, bits.size(), limit, std::move(counts), total));
        EXPECT_EQ(adopted.Indexed(), all.size()) << limit;
        EXPECT_EQ(counted.Indexed(), all.size()) << limit;
        for (const std::uint64_t first : firsts) {
            const auto got = rank.Select(first, 100);
            std::vector<std::uint64_t> want;
            for (std::uint64_t k = first; k < all.size() && k < first + 100; ++k) {
                want.push_back(all[k]);
            }
            EXPECT_EQ(got, want) << "limit " << limit << " first " << first;
            EXPECT_EQ(adopted.Select(first, 100), want) << "limit " << limit << " first " << first;
            EXPECT_EQ(counted.Select(first, 100), want) << "limit " << limit << " first " << first;
        }
        // A page that runs over several blocks, through the empty ones.
        const std::uint64_t lastOfFirstBlock =
            Walk(std::vector<std::uint8_t>(bits.begin(), bits.begin() + BitRank::kBlock), limit)
                .size();
        if (lastOfFirstBlock > 2 && all.size() > lastOfFirstBlock + 3) {
            const auto got = rank.Select(lastOfFirstBlock - 2, 5);
            EXPECT_EQ(got, std::vector<std::uint64_t>(all.begin() + lastOfFirstBlock - 2,
                                                      all.begin() + lastOfFirstBlock + 3));
        }
    }
    ::close(fd);
}

TEST(BitRank, AnUnreadableFileBuildsNothing) {
    BitRank rank;
    // A descriptor of -1 cannot be read, so Build fails and leaves an index that selects nothing.
    EXPECT_FALSE(rank.Build(-1, kHeader, 100, 800));
    EXPECT_EQ(rank.Indexed(), 0u);
    EXPECT_TRUE(rank.Select(0, 10).empty());
}

// Counts that no bit array of that length could have are refused, so Select never looks outside
// the array.
TEST(BitRank, CountsThatCannotBeTheBitsAreRefused) {
    // Two full blocks and 10 bytes make three blocks, so valid counts have three entries.
    constexpr std::uint64_t kLength = 2 * BitRank::kBlock + 10;
    struct Case {
        const char* what;
        std::vector<std::uint64_t> before;
        std::uint64_t total;
    };
    // The rules: one count per block, starting at 0 and never falling, each rise at most kBlock *
    // 8 bits. The total is at least the last count and at most 10 * 8 bits above it.
    const Case cases[] = {
        {"too few blocks", {0, 5}, 9},
        {"too many blocks", {0, 5, 6, 7}, 9},
        {"not from 0", {1, 5, 6}, 9},
        {"falling", {0, 5, 4}, 9},
        {"more than a block holds", {0, BitRank::kBlock * 8 + 1, BitRank::kBlock * 8 + 2}, 9},
        {"a total below the counts", {0, 5, 6}, 5},
        {"more than the last block holds", {0, 5, 6}, 6 + 10 * 8 + 1},
    };
    for (const Case& k : cases) {
        BitRank rank;
        EXPECT_FALSE(rank.Adopt(-1, kHeader, kLength, kLength * 8, k.before, k.total)) << k.what;
        EXPECT_TRUE(rank.Select(0, 10).empty()) << k.what;
    }
    BitRank rank;
    // 6 + 80 is the most the last ten bytes can add, and Adopt accepts it even with descriptor -1.
    EXPECT_TRUE(rank.Adopt(-1, kHeader, kLength, kLength * 8, {0, 5, 6}, 6 + 10 * 8));
}

}  // namespace
