#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/user_dialogs.h"
#include "core/search/results_list.h"

constexpr std::uint32_t IDM_EXPORT_CODES_ALL = 521;

// Whether code lines for the game system can carry the address: their address fields hold 32
// bits, so a wider address is refused rather than cut.
bool CodeAddressFits(std::uint64_t address, std::uint32_t gameSystem);

// The text of one result's export entry (lines joined by '\n'). column -1 is "All". Codes for an
// address that does not fit (CodeAddressFits) are empty.
std::string ExportEntry(const ResultsList::Row& row, int column, std::uint32_t kind,
                        std::uint32_t valueSize, std::uint32_t gameSystem);

// Writes every loaded result to path, one entry each; the file appears only once it is whole.
// Returns the entries written, 0 when nothing is loaded or after a message.
std::uint64_t ExportResults(UserDialogs& dialogs, const ResultsList& list, int column,
                            std::uint32_t kind, std::uint32_t gameSystem, const std::string& path);
