#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A range of dump offsets, [Start, End).
struct ByteRun {
    std::uint64_t Start;
    std::uint64_t End;
    bool operator==(const ByteRun&) const = default;
};

// The 4 KiB pages of a dump of dumpSize bytes that hold a byte of a candidate of a bit array
// (one bit per value of valueSize bytes), as runs of whole pages cut at the dump's end. A later
// step reads and writes only these: no comparison or result ever reads another offset.
std::vector<ByteRun> CandidatePages(const std::uint8_t* bits, std::size_t bitBytes,
                                    std::uint32_t valueSize, std::uint64_t dumpSize);
