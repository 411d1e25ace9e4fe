/*
 * Builds the rows of the Hook page's process list from the platform's process enumeration, then
 * marks each row that has a matching preset and moves those rows to the front. ProcessRows makes
 * one row per listed process with a nonzero id, using MakeProcessRow. PresetProcessesFirst then
 * works on that list, and it can run again because it clears each row's Preset before matching.
 */
#include "core/hook/process_rows.h"

#include <algorithm>
#include <cstdio>

#include "core/base/fixed_text.h"
#include "core/base/values.h"

ProcessRow MakeProcessRow(const ProcessEntry& entry) {
    char size[32];
    // Working-set bytes become MiB: 3145728 bytes shows as "3.00 MiB".
    std::snprintf(size, sizeof size, "%.2f MiB",
                  static_cast<double>(entry.WorkingSet) / 1024.0 / 1024.0);
    const std::string pid = std::to_string(static_cast<unsigned>(entry.Pid));
    switch (entry.Listing) {
        case ProcessListing::Readable:
            break;
        case ProcessListing::Unreadable:
            return {entry.Name,    "-", pid, "(cannot read: another user's or a protected process)",
                    entry.Listing, {}};
        case ProcessListing::NoExecutable:
            return {entry.Name, "-", pid, "(no executable)", entry.Listing, {}};
    }
    return {entry.Name, size, pid, entry.Path, entry.Listing, {}};
}

void PresetProcessesFirst(std::vector<ProcessRow>& rows, std::span<const Preset> presets) {
    for (ProcessRow& row : rows) {
        row.Preset.clear();
        // A process with no executable never gets a preset, so it stays among the rows without
        // one.
        if (row.Listing == ProcessListing::NoExecutable) {
            continue;
        }
        for (const Preset& preset : presets) {
            const std::string_view process = FieldText(preset.ProcessName);
            // A preset with an empty process name matches nothing, and the first match found ends
            // the search.
            if (!process.empty() && StringCompareCI(process, row.Name) == 0) {
                row.Preset = FieldText(preset.Name);
                break;
            }
        }
    }
    std::stable_partition(rows.begin(), rows.end(),
                          [](const ProcessRow& row) { return !row.Preset.empty(); });
}

std::vector<ProcessRow> ProcessRows(ProcessMemory& memory) {
    std::vector<ProcessRow> rows;
    for (const ProcessEntry& entry : memory.listProcesses()) {
        // Entries with process id 0 are left out of the list.
        if (entry.Pid != 0) {
            rows.push_back(MakeProcessRow(entry));
        }
    }
    return rows;
}
