#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/hook/ram_io.h"
#include "core/search/results_list.h"

// The values a page of results holds in the running game now, for the Results list's "Now"
// column. Rows are read by their place in the RAM (Offset), or by process address (Address) for
// a whole-process chain. Rows that lie close together are read in one piece, so a refresh costs
// one read for a typical page; a value that cannot be read is nullopt.
std::vector<std::optional<std::uint64_t>> ReadNowValues(RamIO& ram,
                                                        const std::vector<ResultsList::Row>& rows,
                                                        bool byAddress, std::uint32_t size,
                                                        std::uint32_t byteOrder);
