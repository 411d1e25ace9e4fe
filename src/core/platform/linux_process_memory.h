#pragma once

#include "core/platform/process_memory.h"

// Whether a process id names a running process, one that has exited but is not yet reaped by
// its parent (a zombie: its memory is gone), or none at all.
enum class ProcessLife { Running, Ended, Absent };
ProcessLife ProcessLifeOf(int pid);
// When the process started, in clock ticks since boot (field 22 of /proc/PID/stat): with the id,
// what tells the process from a later one that got the same id. nullopt when it is not running.
std::optional<std::uint64_t> ProcessStartTime(int pid);
// The command line, its arguments separated by spaces; empty when it cannot be read.
std::string ProcessCommandLine(int pid);

// ProcessMemory over /proc, process_vm_readv/process_vm_writev and /proc/PID/mem.
class LinuxProcessMemory : public ProcessMemory {
  public:
    std::vector<ProcessEntry> listProcesses() override;
    std::string moduleName(int pid) override;
    std::string exePath(int pid) override;
    int pointerWidth(int pid) override;
    int checkAccess(int pid) override;
    bool isRunning(int pid) override { return ProcessLifeOf(pid) == ProcessLife::Running; }
    IoResult read(int pid, std::uint64_t address, void* buffer, std::size_t size) override;
    IoResult write(int pid, std::uint64_t address, const void* buffer, std::size_t size) override;
    IoResult readPieces(int pid, const std::vector<MemoryPiece>& pieces) override;
    std::optional<std::vector<MemoryRegion>> regions(int pid) override;
    int launch(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& workingFolder) override;
};

// The state letter of a /proc/PID/stat text ('R', 'S', 'Z', ...), 0 when it has none.
char StatState(const std::string& stat);
// The start time field of a /proc/PID/stat text, nullopt when it has none.
std::optional<std::uint64_t> StatStartTime(const std::string& stat);

// The parts of /proc reading that tests check without a process.
std::optional<MemoryRegion> ParseMapsLine(const std::string& line);
// A program's name as the user knows it: under Wine, the Windows executable's name from the
// command line (arguments separated by NULs).
std::string ProgramName(const std::string& exePath, const std::string& cmdline);
