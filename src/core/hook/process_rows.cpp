#include "core/hook/process_rows.h"

#include <cstdio>

ProcessRow MakeProcessRow(const ProcessEntry& entry) {
    char size[32];
    std::snprintf(size, sizeof size, "%.2f",
                  static_cast<double>(entry.WorkingSet) / 1024.0 / 1024.0);
    return {entry.Name, size, std::to_string(static_cast<unsigned>(entry.Pid)), entry.Path};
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
