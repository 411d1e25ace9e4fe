/*
 * Checks CountSetBits against a bit-by-bit count for every start offset from 0 to 8 and every
 * length that fits, using a fixed seed so any failure repeats.
 */
#include "core/base/popcount.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Every length and alignment gives the count of the bits one by one.
TEST(Popcount, CountsEveryBitAtAnyLengthAndOffset) {
    std::vector<std::uint8_t> bytes(100);
    std::mt19937 rng(7);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(rng());
    }
    // A full first byte and a last byte with only its top bit set make sure both edges of the
    // buffer are counted.
    bytes[0] = 0xFF;
    bytes[99] = 0x80;
    // Nine start offsets cover each misalignment against an 8-byte word, and length 0 must give 0.
    for (std::size_t start = 0; start < 9; ++start) {
        for (std::size_t length = 0; start + length <= bytes.size(); ++length) {
            std::uint64_t expected = 0;
            for (std::size_t i = start; i < start + length; ++i) {
                for (int bit = 0; bit < 8; ++bit) {
                    expected += (bytes[i] >> bit) & 1;
                }
            }
            ASSERT_EQ(CountSetBits(bytes.data() + start, length), expected)
                << start << "+" << length;
        }
    }
}
