#pragma once

// The practice target's RAM as the benchmarks search it: random, with 1 % of its aligned 4-byte
// words kKnown (a tenth of those, the survivors, become kSurvivor when a chain narrows) and about
// 10,000 others kFew, whatever its size.
#include <sys/types.h>
#include <sys/uio.h>

#include <algorithm>
#include <cstdint>
#include <vector>

constexpr std::uint64_t kRam = 0x10000000;  // where the practice target maps its RAM
constexpr std::uint32_t kKnown = 1000, kSurvivor = 1001, kFew = 7777;

inline std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

// Offsets into the RAM of the 0.1 % that survive the chain's second step.
using Offsets = std::vector<std::uint32_t>;

// Random RAM with the marked words; what it wrote.
struct Marks {
    Offsets survivors;
    std::uint64_t known = 0, few = 0;
};

inline Marks FillMarked(pid_t pid, std::size_t size) {
    Marks m;
    const std::uint64_t words = size / 4;
    // About 10,000 words of kFew, whatever the size.
    const std::uint64_t fewBelow = (std::uint64_t{10000} << 24) / words;
    std::vector<std::uint32_t> piece((16 << 20) / 4);
    for (std::uint64_t first = 0; first < words; first += piece.size()) {
        const std::uint64_t n = std::min<std::uint64_t>(piece.size(), words - first);
        for (std::uint64_t k = 0; k < n; ++k) {
            const std::uint64_t r = SplitMix(first + k);
            auto value = static_cast<std::uint32_t>(r >> 32);
            if (r % 100 == 0) {
                value = kKnown;
                ++m.known;
                if (r / 100 % 10 == 0) {
                    m.survivors.push_back(static_cast<std::uint32_t>((first + k) * 4));
                }
            } else if ((r >> 8 & 0xFFFFFF) < fewBelow) {
                value = kFew;
                ++m.few;
            } else if (value == kKnown || value == kSurvivor || value == kFew) {
                value = ~value;
            }
            piece[k] = value;
        }
        iovec local{piece.data(), n * 4};
        iovec remote{reinterpret_cast<void*>(kRam + first * 4), n * 4};
        ::process_vm_writev(pid, &local, 1, &remote, 1, 0);
    }
    return m;
}

// Stores value at each offset, as the game changing its values between two searches.
inline void SetWords(pid_t pid, const Offsets& offsets, std::uint32_t value) {
    constexpr std::size_t kBatch = 1024;
    std::vector<iovec> local(kBatch, iovec{&value, 4}), remote(kBatch);
    for (std::size_t i = 0; i < offsets.size(); i += kBatch) {
        const std::size_t n = std::min(kBatch, offsets.size() - i);
        for (std::size_t k = 0; k < n; ++k) {
            remote[k] = {reinterpret_cast<void*>(kRam + offsets[i + k]), 4};
        }
        ::process_vm_writev(pid, local.data(), n, remote.data(), n, 0);
    }
}
