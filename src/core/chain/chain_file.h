#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "trawler-chain.txt" in the dump folder: the steps of the chain, as the Compare To list shows
// them. Writing it is what makes a step part of the chain.
//
//   trawler-chain 2
//   steps 3
//   selected 3
//   sizes 4 4 4
//   compared 0 1 1   the step each step compared with (0: it dumped anew); missing in older files
//   pending 3        only while step 3's files still wait under their ".part" names
//   check 1a2b3c4d   CRC-32 of every byte before this line
//
// Files of version 1 (no pending, no check) are still read.
struct ChainRecord {
    unsigned Steps = 0;
    int Selected = 0;
    std::vector<std::uint32_t> Sizes;  // value size of each step
    unsigned Pending = 0;              // 0, or the step whose files are still staged
    // The step each step compared with, or empty when the file does not say.
    std::vector<std::uint32_t> Compared;
};

constexpr const char* kChainFileName = "trawler-chain.txt";
constexpr unsigned kMaxChainSteps = 100;

enum class ChainRead { Ok, Missing, Damaged };

// Reads and checks the text only (not the step files). problem says what is wrong.
ChainRead ReadChainFile(const std::string& path, ChainRecord& record, std::string& problem);

std::string ChainFileText(const ChainRecord& record);

// Written beside and renamed over path; false with errno set.
bool WriteChainFile(const std::string& path, const ChainRecord& record);

std::uint32_t Crc32(const void* data, std::size_t length);
