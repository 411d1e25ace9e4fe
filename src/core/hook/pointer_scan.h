#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/hook/region_walk.h"
#include "core/platform/process_memory.h"

// Pointer paths from a module's static data to one address, found in one process and checked
// again in another run of the same program.

// A module, an offset from its load address, then one offset per pointer followed:
//   value = ModuleBase(Module) + ModuleOffset
//   for each offset in Offsets: value = pointer read at value + offset
// The final value is the address. Offsets empty is a plain "Module + Offset".
struct PointerPath {
    std::string Module;  // file name as the mappings list names it; empty = main executable
    std::uint64_t ModuleOffset = 0;
    std::vector<std::uint64_t> Offsets;

    bool operator==(const PointerPath&) const = default;
};

// Where a path leads in the process now: nullopt when the module is not mapped, a pointer cannot
// be read, or an address overflows. Pointers are of the process's pointer width.
std::optional<std::uint64_t> ResolvePointerPath(ProcessMemory& memory, int pid,
                                                const PointerPath& path);
// The same for many paths, reading the process's mappings once.
std::vector<std::optional<std::uint64_t>> ResolvePointerPaths(
    ProcessMemory& memory, int pid, const std::vector<PointerPath>& paths);

struct PointerScanOptions {
    int MaxLevels = 3;                               // most pointers followed, up to 3
    std::uint64_t MaxOffset = 0x1000;                // largest offset added after each pointer
    std::size_t MaxResults = 1000;                   // the best paths kept
    std::size_t ChunkSize = 4u << 20;                // bytes read at a time
    std::uint64_t MaxRegionSize = kReservationSize;  // larger mappings are left unread
};

enum class PointerScanStage { Reading, Indexing, Searching };

// Progress and cancel for a scan on a worker thread. progress gets bytes read of bytes to read,
// once the start of indexing (0 of 1), then levels searched of levels to search; cancel is looked
// at between chunks, levels and paths.
struct PointerScanControl {
    std::function<void(PointerScanStage stage, std::uint64_t done, std::uint64_t total)> progress;
    const std::atomic<bool>* cancel = nullptr;
};

enum class PointerScanStatus {
    Done,
    Cancelled,
    NoProcess,       // gone, or its mappings cannot be read
    NoAccess,        // reading its memory is refused (ptrace permission)
    TargetUnmapped,  // the address lies in no mapping of the process
};

struct PointerScanResult {
    PointerScanStatus Status = PointerScanStatus::Done;
    // Shortest first, then smallest offsets (first pointer's offset first), then module, then
    // module offset.
    std::vector<PointerPath> Paths;
    bool Truncated = false;  // paths were left out to keep to MaxResults
    std::uint64_t BytesRead = 0;
    std::uint64_t BytesUnreadable = 0;  // writable memory that failed to read, left out
    std::uint64_t BytesSkipped = 0;     // in mappings over MaxRegionSize, left out
    std::uint64_t PointersIndexed = 0;  // values that point near writable memory
};

// Every path of 0 to MaxLevels pointers from a module's static memory to target. Pointers are
// aligned to the process's pointer width and may lie in any writable mapping; the first one lies
// in a writable mapping from a module's first mapping up to the next module's (a module is a file
// with code mapped; [heap], [stack] and mappings 16 MiB or more past the module are left out),
// anonymous or file-backed. A path that comes back to an address or reads a value twice is left
// out: the same root has a shorter path without the loop.
PointerScanResult FindPointerPaths(ProcessMemory& memory, int pid, std::uint64_t target,
                                   const PointerScanOptions& options,
                                   const PointerScanControl& control = {});

// The paths that lead to expectedTarget in the process now (after a restart, say), in order.
std::vector<PointerPath> VerifyPointerPaths(ProcessMemory& memory, int pid,
                                            const std::vector<PointerPath>& paths,
                                            std::uint64_t expectedTarget);
