#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Large buffers on 2 MiB pages where the kernel allows them: a fresh dump buffer then takes a few
// hundred page faults instead of one per 4 KiB, and a search pass jumping between results misses
// the TLB far less.
template <typename T>
struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t kHuge = std::size_t{2} << 20;
    static constexpr std::size_t kThreshold = 4 * kHuge;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) {}

    // Memory comes zeroed, so resize need not write zeros over it: a fresh dump buffer is then
    // touched once, by the read that fills it.
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kThreshold) {
            T* p = std::allocator<T>().allocate(n);
            std::memset(static_cast<void*>(p), 0, bytes);
            return p;
        }
        const std::size_t length = RoundUp(bytes);
        // Over-map by one huge page and trim, so the buffer starts on a 2 MiB boundary.
        void* p = ::mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            throw std::bad_alloc();
        }
        const auto start = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t aligned = (start + kHuge - 1) & ~(kHuge - 1);
        if (aligned > start) {
            ::munmap(p, aligned - start);
        }
        const std::uintptr_t end = start + length + kHuge;
        if (end > aligned + length) {
            ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
        }
        ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint only
        return reinterpret_cast<T*>(aligned);
    }

    void deallocate(T* p, std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kThreshold) {
            std::allocator<T>().deallocate(p, n);
        } else {
            ::munmap(p, RoundUp(bytes));
        }
    }

    // Elements made without a value are left as the memory holds them (zero when fresh).
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            ::new (static_cast<void*>(p)) U;
        } else {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    }

    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const {
        return true;
    }

    static std::size_t RoundUp(std::size_t bytes) { return (bytes + kHuge - 1) & ~(kHuge - 1); }
};

using DumpBuffer = std::vector<std::uint8_t, HugePageAllocator<std::uint8_t>>;

// Whether the buffer's untouched pages come 2 MiB at a time (a read of all of it) or 4 KiB at a
// time (reads of scattered pages, each of which would otherwise clear a whole 2 MiB page).
inline void UseHugePages(DumpBuffer& buffer, bool huge) {
    using Allocator = HugePageAllocator<std::uint8_t>;
    if (buffer.capacity() >= Allocator::kThreshold) {
        ::madvise(buffer.data(), Allocator::RoundUp(buffer.capacity()),
                  huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);  // a hint only
    }
}
