#pragma once

#include <algorithm>

#include "core/platform/linux_process_memory.h"

// The practice target is built with the tests' flags. Under AddressSanitizer it carries the
// sanitizer's shadow: terabytes of writable mappings that no whole-process dump can hold, which
// the emulators it stands for do not have. Whole-process tests see the target without them;
// in any other build this is the plain Linux process layer.
#if defined(__SANITIZE_ADDRESS__)
#define TRAWLER_PRACTICE_SHADOW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRAWLER_PRACTICE_SHADOW 1
#endif
#endif

class PracticeMemory : public LinuxProcessMemory {
  public:
    std::optional<std::vector<MemoryRegion>> regions(int pid) override {
        auto all = LinuxProcessMemory::regions(pid);
#ifdef TRAWLER_PRACTICE_SHADOW
        // x86-64 ASan keeps its shadow from 0x7FFF8000 up to 0x10007FFF8000.
        constexpr std::uint64_t kShadowStart = 0x7FFF8000, kShadowEnd = 0x10007FFF8000;
        if (all) {
            std::erase_if(*all, [&](const MemoryRegion& r) {
                return r.Base >= kShadowStart && r.Base + r.Size <= kShadowEnd;
            });
        }
#endif
        return all;
    }
};
