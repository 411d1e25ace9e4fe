#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/user_dialogs.h"
#include "core/results/bit_rank.h"

// A search file's BitRank counts, kept beside it as "search%u.rank" so that a page of results
// does not read the whole bit array first. The Windows program neither reads nor writes it: a
// rank file that is not of the search file as it is now (rewritten by another program, damaged,
// missing) is counted again from the bits, once, and saved.
//
// Record, little-endian, followed by Blocks 8-byte counts (the set bits before each block):
//   0 Magic "TRWRANK1"   8 Device   16 Inode   24 Size   32 Modified (ns)   40 Changed (ns)
//  48 HeaderSum (FNV-1a of the search file's first 540 bytes)   56 Block   64 Blocks   72 Total
//  80 Sum (FNV-1a of the fields before it, then of the counts)
struct RankFileHeader {
    char Magic[8];
    std::uint64_t Device, Inode, Size, Modified, Changed;
    std::uint64_t HeaderSum;
    std::uint64_t Block, Blocks, Total;
    std::uint64_t Sum;
};
static_assert(sizeof(RankFileHeader) == 88);
static_assert(offsetof(RankFileHeader, Total) == 72 && offsetof(RankFileHeader, Sum) == 80);

// "…/search3.bin" → "…/search3.rank".
std::string RankFileName(const std::string& searchPath);

// Saves the counts of bits, the bit array the search file at searchPath has just been written
// with. False when the file is not that or the rank file cannot be written: it then costs only
// one count later.
bool SaveRankFile(const std::string& searchPath, const std::vector<std::uint8_t>& bits);

// Indexes the bits of the open search file fd (length bytes: its header, then the bits) from its
// rank file, or counts them and saves the rank file. False (errno set) when the bits cannot be
// read.
bool LoadRank(int fd, const std::string& searchPath, std::uint64_t length, std::uint64_t limit,
              BitRank& rank);

// The count a step's search file shows: its header's, or for a step that keeps every candidate
// (a count of 0) its set bits, from the rank file. False after a message.
bool SearchFileCount(UserDialogs& dialogs, const std::string& searchPath, std::uint64_t& count);
