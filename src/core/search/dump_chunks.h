#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A dump read a block at a time, from memory or from its file, with every byte past the dump's
// end reading as 0, so the candidates at the very end never read beyond a buffer.
class DumpChunks {
  public:
    static DumpChunks Array(const std::uint8_t* data, std::uint64_t size) {
        return DumpChunks(data, -1, size);
    }
    static DumpChunks File(int fd, std::uint64_t size) { return DumpChunks(nullptr, fd, size); }
    static DumpChunks Zeros() { return DumpChunks(nullptr, -1, 0); }

    // length bytes from start; valid until the next call. A file that cannot be read gives
    // zeros and remembers the error.
    const std::uint8_t* get(std::uint64_t start, std::size_t length);
    int error() const { return error_; }

  private:
    DumpChunks(const std::uint8_t* data, int fd, std::uint64_t size)
        : data_(data), fd_(fd), size_(size) {}

    const std::uint8_t* data_;
    int fd_;
    std::uint64_t size_;
    std::vector<std::uint8_t> buffer_;
    int error_ = 0;
};
