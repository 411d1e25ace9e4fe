#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/hook/dump.h"
#include "core/search/search_params.h"

// Progress and cancel for a pass running on a worker: step runs once per MiB of offsets, and
// the cancel flag is looked at between MiBs.
struct PassControl {
    std::function<void()> step;
    const std::atomic<bool>* cancel = nullptr;
    // The step's count as soon as it is known: its files are written and the chain committed
    // after, so a front end can show it before the disk is done.
    std::function<void(std::uint64_t)> counted;
};

// Why a pass could not read one of its dumps.
struct PassFault {
    bool OldDump = false;  // the compared step's dump, else the new one
    int Error = 0;         // errno
};

// One search step over the dumps RamInfo holds (buffers in Array mode, files in File mode):
// clears the bit of every result that fails, and adds the survivors to New.ResultCount. Returns 1
// when the pass ran to its end, 0 when cancelled, -1 when a dump file could not be read (fault
// says which and why): in both cases Results is partly filtered and must not be saved.
// Candidates beyond the bit array's end are skipped.
int CodeSearch(SearchData search, RamInfoData& RamInfo, unsigned byteOrder,
               const PassControl& control = {}, PassFault* fault = nullptr);

// Removes runs of consecutive results by the ticked consecutive-address option.
int FilterResultsEx(const SearchData& search, RamInfoData& RamInfo, unsigned byteOrder,
                    const PassControl& control = {});

// The value at offset in the new dump and, when one is open, the old dump. Bytes past a dump's end
// read as 0. 1 on success; 0 for a size or byte order outside the sets, with both values 0.
std::uint64_t GetSearchValues(RamInfoData& RamInfo, std::uint64_t* newValue,
                              std::uint64_t* oldValue, std::uint64_t offset, std::uint32_t size,
                              std::uint32_t byteOrder);

// Bytes of the results bit array of a dump: one bit for every whole candidate, the last byte
// partly used when their count is not a multiple of 8.
inline std::uint64_t BitArrayLength(std::uint64_t dumpSize, std::uint32_t size) {
    return size == 0 ? 0 : (dumpSize / size + 7) / 8;
}

// The length earlier versions wrote: whole bytes only, so up to 7 trailing candidates had no bit.
// Such files are still read.
inline std::uint64_t ShortBitArrayLength(std::uint64_t dumpSize, std::uint32_t size) {
    return size == 0 ? 0 : dumpSize / size / 8;
}

// The bit array of a new chain: every whole candidate set, nothing past them.
std::vector<std::uint8_t> AllCandidates(std::uint64_t dumpSize, std::uint32_t size);
// The same in bits, whose memory is reused: filling it costs less than fresh pages.
void FillAllCandidates(std::vector<std::uint8_t>& bits, std::uint64_t dumpSize, std::uint32_t size);
