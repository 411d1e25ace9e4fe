#pragma once

#include <string>
#include <vector>

#include "core/platform/process_memory.h"

// One row of the Hook page's process list, as its four columns show it.
struct ProcessRow {
    std::string Name;
    std::string Size;    // working set in megabytes, two decimals
    std::string Handle;  // the process id in decimal
    std::string FullPath;
    ProcessListing Listing = ProcessListing::Readable;
};

ProcessRow MakeProcessRow(const ProcessEntry& entry);
// Every process we can see, in enumeration order; those we cannot read say so in their Full
// Path column.
std::vector<ProcessRow> ProcessRows(ProcessMemory& memory);
