#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/user_dialogs.h"
#include "core/search/results_list.h"

constexpr std::uint32_t IDM_EXPORT_CODES_ALL = 521;

// The address bits a code line of the game system holds: 24 for Nintendo 64 and Playstation,
// 28 for Playstation 2, Gameboy Advance and DS, 32 for PC; 64 (the address alone, all its digits)
// for a system no console has.
unsigned CodeAddressBits(std::uint32_t gameSystem);

// Whether code lines for the game system can carry the address: above the field there may be
// nothing or the console's own prefix (0x80000000 on a Nintendo 64), which the code type
// replaces. Any other address is refused rather than cut.
bool CodeAddressFits(std::uint64_t address, std::uint32_t gameSystem, std::uint32_t valueSize);

// The text of one result's export entry (lines joined by '\n'). column -1 is "All". A value its
// step did not read is kNotReadText; codes for it, or for an address that does not fit
// (CodeAddressFits), are empty.
std::string ExportEntry(const ResultsList::Row& row, int column, std::uint32_t kind,
                        std::uint32_t valueSize, std::uint32_t gameSystem);

// Writes every loaded result to path, one entry each; the file appears only once it is whole.
// Returns the entries written, 0 when nothing is loaded or after a message. A cancel between
// pages drops the file unwritten, with no message.
std::uint64_t ExportResults(UserDialogs& dialogs, const ResultsList& list, int column,
                            std::uint32_t kind, std::uint32_t gameSystem, const std::string& path,
                            const std::atomic<bool>* cancel = nullptr);
