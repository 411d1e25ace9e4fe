#include "core/hook/process_rows.h"

#include <cstdio>

ProcessRow MakeProcessRow(const ProcessEntry& entry) {
    char size[32];
    std::snprintf(size, sizeof size, "%.2f",
                  static_cast<double>(entry.WorkingSet) / 1024.0 / 1024.0);
    const std::string pid = std::to_string(static_cast<unsigned>(entry.Pid));
    switch (entry.Listing) {
        case ProcessListing::Readable:
            break;
        case ProcessListing::Unreadable:
            return {entry.Name, "-", pid, "(cannot read: another user's or a protected process)",
                    entry.Listing};
        case ProcessListing::NoExecutable:
            return {entry.Name, "-", pid, "(no executable)", entry.Listing};
    }
    return {entry.Name, size, pid, entry.Path, entry.Listing};
}

std::vector<ProcessRow> ProcessRows(ProcessMemory& memory) {
    std::vector<ProcessRow> rows;
    for (const ProcessEntry& entry : memory.listProcesses()) {
        if (entry.Pid != 0) {
            rows.push_back(MakeProcessRow(entry));
        }
    }
    return rows;
}
