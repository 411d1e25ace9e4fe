/*
 * Indexes a bit array stored in a file so that the k-th set bit is found by reading one 64 KiB
 * block. Build reads the bytes a piece at a time, recording in before_ the running count of set
 * bits at the start of each block and counting separately those below limit. Adopt accepts counts
 * made earlier, checks them, and rereads only the block holding limit. Select binary-searches
 * before_ for the block holding the wanted rank and scans it word by word. The fd must stay open;
 * Select checks each block it reads against its stored count.
 */
#include "core/results/bit_rank.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "core/base/popcount.h"

namespace {

// Reads length bytes at offset; false (errno set) unless all of them came.
bool ReadAt(int fd, std::uint8_t* buffer, std::uint64_t length, std::uint64_t offset) {
    // pread may return fewer bytes than asked, so the loop continues from where it stopped; an
    // interrupted call is retried.
    while (length > 0) {
        const ssize_t n = ::pread(fd, buffer, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ended early; errno is then unset, so EIO is reported.
        if (n <= 0) {
            errno = n < 0 ? errno : EIO;
            return false;
        }
        buffer += n;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
    return true;
}

// Set bits of bytes whose bit positions start at first, below limit.
std::uint64_t CountBelow(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t first,
                         std::uint64_t limit) {
    // Bits are numbered byte * 8 plus their place in the byte, least significant first, matching
    // the mask below.
    if (limit <= first) {
        return 0;
    }
    // Example: first 0, limit 20, length 4: whole is 2 bytes (16 bits), rest is 4, and the low 4
    // bits of byte 2 are added.
    const std::uint64_t whole = std::min(length, (limit - first) / 8);
    std::uint64_t count = CountSetBits(bytes, whole);
    const std::uint64_t rest = limit - first - whole * 8;
    // rest reaches 8 or more only when length capped whole, and then no byte is left to count.
    if (whole < length && rest > 0 && rest < 8) {
        count += static_cast<std::uint64_t>(
            std::popcount(static_cast<unsigned>(bytes[whole] & ((1u << rest) - 1))));
    }
    return count;
}

}  // namespace

// The fd is forgotten, not closed; it belongs to the caller.
void BitRank::clear() {
    fd_ = -1;
    offset_ = length_ = limit_ = indexed_ = total_ = 0;
    before_.clear();
}

std::vector<std::uint64_t> BitRank::CountBlocks(const std::uint8_t* bits, std::uint64_t length,
                                                std::uint64_t& total) {
    std::vector<std::uint64_t> before;
    before.reserve(length / kBlock + 1);
    total = 0;
    // One entry per block, the partial last one included: 70000 bytes give 2 entries, 0 and the
    // set bits of the first 65536 bytes.
    for (std::uint64_t at = 0; at < length; at += kBlock) {
        before.push_back(total);
        total += CountSetBits(bits + at, std::min(kBlock, length - at));
    }
    return before;
}

bool BitRank::Build(int fd, std::uint64_t offset, std::uint64_t length, std::uint64_t limit) {
    clear();
    // A piece is a whole number of blocks, so every block lies inside one buffer fill.
    constexpr std::uint64_t kPiece = 16 * kBlock;  // 1 MiB read at a time
    std::vector<std::uint8_t> buffer(std::min(kPiece, length));
    std::vector<std::uint64_t> before;
    before.reserve(length / kBlock + 1);
    std::uint64_t indexed = 0, total = 0;
    for (std::uint64_t at = 0; at < length; at += kPiece) {
        const std::uint64_t piece = std::min(kPiece, length - at);
        // The members are assigned only after every read succeeds, so a failed Build leaves the
        // cleared, empty index.
        if (!ReadAt(fd, buffer.data(), piece, offset + at)) {
            return false;
        }
        for (std::uint64_t b = 0; b < piece; b += kBlock) {
            const std::uint64_t bytes = std::min(kBlock, piece - b);
            before.push_back(total);
            const std::uint64_t all = CountSetBits(buffer.data() + b, bytes);
            // A block wholly below limit counts all its bits; one wholly past it gets 0 from
            // CountBelow.
            const std::uint64_t below =
                (at + b + bytes) * 8 <= limit
                    ? all
                    : CountBelow(buffer.data() + b, bytes, (at + b) * 8, limit);
            indexed += below;
            total += all;
        }
    }
    fd_ = fd;
    offset_ = offset;
    length_ = length;
    limit_ = limit;
    indexed_ = indexed;
    total_ = total;
    before_ = std::move(before);
    return true;
}

bool BitRank::Adopt(int fd, std::uint64_t offset, std::uint64_t length, std::uint64_t limit,
                    std::vector<std::uint64_t> before, std::uint64_t total) {
    clear();
    const std::uint64_t blocks = (length + kBlock - 1) / kBlock;
    // There must be one count per block, rounding up, and the first must be 0.
    if (before.size() != blocks || (blocks > 0 && before[0] != 0)) {
        return false;
    }
    // Counts that could not come from these bits would send Select outside the array.
    for (std::uint64_t b = 0; b < blocks; ++b) {
        // Each step must not decrease and must fit the block's bits; the last block steps to
        // total. A final block of 100 bytes allows at most 800.
        const std::uint64_t next = b + 1 < blocks ? before[b + 1] : total;
        const std::uint64_t bytes = std::min(kBlock, length - b * kBlock);
        if (next < before[b] || next - before[b] > bytes * 8) {
            return false;
        }
    }
    // An empty array must have a zero total.
    if (blocks == 0 && total != 0) {
        return false;
    }
    std::uint64_t indexed = total;
    // When limit is at or past the array's end, every set bit is below it and nothing is read.
    if (limit < length * 8) {
        // The block holding limit: bit 600000 is byte 75000, which is in block 1.
        const std::uint64_t b = limit / 8 / kBlock;
        const std::uint64_t bytes = std::min(kBlock, length - b * kBlock);
        std::vector<std::uint8_t> buffer(bytes);
        if (!ReadAt(fd, buffer.data(), bytes, offset + b * kBlock)) {
            return false;
        }
        const std::uint64_t next = b + 1 < blocks ? before[b + 1] : total;
        // The reread block must match its stored step, so counts from other bits are refused here.
        if (CountSetBits(buffer.data(), bytes) != next - before[b]) {
            return false;
        }
        indexed = before[b] + CountBelow(buffer.data(), bytes, b * kBlock * 8, limit);
    }
    fd_ = fd;
    offset_ = offset;
    length_ = length;
    limit_ = limit;
    indexed_ = indexed;
    total_ = total;
    before_ = std::move(before);
    return true;
}

std::vector<std::uint64_t> BitRank::Select(std::uint64_t first, std::uint64_t n) const {
    std::vector<std::uint64_t> found;
    // A first at or past the indexed count gives nothing.
    if (first >= indexed_ || n == 0) {
        return found;
    }
    n = std::min(n, indexed_ - first);
    found.reserve(n);
    // The last block with fewer set bits before it than first holds the first one wanted.
    auto block = static_cast<std::uint64_t>(
        std::upper_bound(before_.begin(), before_.end(), first) - before_.begin() - 1);
    std::uint64_t skip = first - before_[block];
    // Eight spare bytes let the last 8-byte read of a partial block stay inside the buffer.
    std::vector<std::uint8_t> buffer(kBlock + 8, 0);
    for (; block < before_.size() && found.size() < n; ++block) {
        const std::uint64_t start = block * kBlock;
        const std::uint64_t bytes = std::min(kBlock, length_ - start);
        const std::uint64_t count =
            (block + 1 < before_.size() ? before_[block + 1] : total_) - before_[block];
        if (count == 0) {
            continue;  // a page after a long gap reads no empty block
        }
        if (!ReadAt(fd_, buffer.data(), bytes, offset_ + start)) {
            break;
        }
        if (CountSetBits(buffer.data(), bytes) != count) {
            break;  // the file changed since it was counted: no row from a wrong place
        }
        // Bytes past a short block are zeroed again, so no bits left from an earlier block are
        // read.
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(bytes), buffer.end(), 0);
        for (std::uint64_t w = 0; w < bytes && found.size() < n; w += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, buffer.data() + w, 8);
            const auto ones = static_cast<std::uint64_t>(std::popcount(word));
            // Whole words are skipped while skip still covers all their set bits.
            if (ones <= skip) {
                skip -= ones;
                continue;
            }
            // word &= word - 1 clears the lowest set bit; countr_zero gives that bit's place in
            // the word.
            for (; word != 0 && found.size() < n; word &= word - 1) {
                const std::uint64_t bit = (start + w) * 8 + std::countr_zero(word);
                // Bits come in rising order, so the first one at or past limit ends the search.
                if (bit >= limit_) {
                    return found;
                }
                if (skip > 0) {
                    --skip;
                    continue;
                }
                found.push_back(bit);
            }
        }
    }
    return found;
}
