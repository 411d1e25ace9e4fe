#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/platform/process_memory.h"
#include "core/settings/config.h"

// One row of the Hook page's process list, as its four columns show it.
struct ProcessRow {
    std::string Name;
    std::string Size;    // working set in MiB, two decimals, with the unit
    std::string Handle;  // the process id in decimal
    std::string FullPath;
    ProcessListing Listing = ProcessListing::Readable;
    std::string Preset;  // the first preset for this process's name, empty for none
};

ProcessRow MakeProcessRow(const ProcessEntry& entry);
// Every process we can see, in enumeration order; those we cannot read say so in their Full
// Path column.
std::vector<ProcessRow> ProcessRows(ProcessMemory& memory);
// Names each row's preset (the first of presets with its process name, ignoring case) and puts
// the rows that have one first, each group in its order: what a player looks for comes first.
void PresetProcessesFirst(std::vector<ProcessRow>& rows, std::span<const Preset> presets);
