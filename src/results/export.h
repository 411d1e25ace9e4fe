#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user_dialogs.h"
#include "search/results_list.h"

constexpr std::uint32_t IDM_EXPORT_CODES_ALL = 521;

// The text of one result's export entry (lines joined by '\n'). column -1 is "All".
std::string ExportEntry(const ResultsList::Row& row, int column, std::uint32_t kind,
                        std::uint32_t valueSize, std::uint32_t gameSystem);

// Writes every loaded result to path, one entry each; the file appears only once it is whole.
// Returns the entries written, 0 when nothing is loaded or after a message.
std::uint64_t ExportResults(UserDialogs& dialogs, const ResultsList& list, int column,
                            std::uint32_t kind, std::uint32_t gameSystem, const std::string& path);
