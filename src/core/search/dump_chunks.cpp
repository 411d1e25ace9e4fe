/*
 * Hands out length bytes starting at start. When the whole range lies inside the array, this is a
 * pointer straight into it. Otherwise it is the internal buffer, filled from the array or the
 * file, with every byte past size_ set to zero. The buffer is reused, so each call invalidates the
 * previous pointer. A failed file read records errno, or EIO for an early end, in error_ and
 * leaves the rest zero.
 */
#include "core/search/dump_chunks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

const std::uint8_t* DumpChunks::get(std::uint64_t start, std::size_t length) {
    if (data_ && start + length <= size_) {
        return data_ + start;
    }
    buffer_.resize(length);
    // Example: size_ 1000, start 900, length 256 gives 100 bytes read and 156 zeroed.
    const std::uint64_t available =
        start < size_ ? std::min<std::uint64_t>(size_ - start, length) : 0;
    std::size_t have = 0;
    if (data_) {
        std::memcpy(buffer_.data(), data_ + start, available);
        have = available;
    } else if (fd_ >= 0) {
        while (have < available) {
            const ssize_t n = ::pread(fd_, buffer_.data() + have, available - have,
                                      static_cast<off_t>(start + have));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                // Reaching end of file before size_ is reported as EIO, because the file is
                // shorter than its stated size.
                error_ = n < 0 ? errno : EIO;
                break;
            }
            have += static_cast<std::size_t>(n);
        }
    }
    std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(have), buffer_.end(), 0);
    return buffer_.data();
}
