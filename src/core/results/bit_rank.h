#pragma once

#include <cstdint>
#include <vector>

// The set bits of a bit array in a file, found by rank without holding the array: the count of
// set bits before each 64 KiB block, so the k-th set bit costs reading one block, whatever k.
class BitRank {
  public:
    static constexpr std::uint64_t kBlock = 64 << 10;  // bytes

    // The set bits before each block of bits[0, length), and all of them in total.
    static std::vector<std::uint64_t> CountBlocks(const std::uint8_t* bits, std::uint64_t length,
                                                  std::uint64_t& total);

    // Indexes bytes [offset, offset + length) of the file fd, which must stay open while the
    // index is used. Bits at or past limit are counted in Total() only. False (errno set) when
    // the file cannot be read whole.
    bool Build(int fd, std::uint64_t offset, std::uint64_t length, std::uint64_t limit);
    // The same from counts made before (CountBlocks, Before()), reading only the block that holds
    // limit. False when they cannot be those of length bytes, or that block cannot be read.
    bool Adopt(int fd, std::uint64_t offset, std::uint64_t length, std::uint64_t limit,
               std::vector<std::uint64_t> before, std::uint64_t total);
    void clear();

    std::uint64_t Indexed() const { return indexed_; }  // set bits below limit
    std::uint64_t Total() const { return total_; }      // every set bit
    const std::vector<std::uint64_t>& Before() const { return before_; }

    // The positions of set bits number first .. first + n - 1 below limit (fewer at the end, when
    // the file can no longer be read, or from a block whose bits no longer match its count).
    std::vector<std::uint64_t> Select(std::uint64_t first, std::uint64_t n) const;

  private:
    int fd_ = -1;
    std::uint64_t offset_ = 0, length_ = 0, limit_ = 0;
    std::uint64_t indexed_ = 0, total_ = 0;
    std::vector<std::uint64_t> before_;  // set bits before each block
};
