#pragma once

#include <functional>
#include <map>

#include "core/platform/process_memory.h"

// Processes held in memory, for fast tests of everything that reads and writes another process.
// Reads and writes must lie within one region, as with a real process whose regions are not
// contiguous.
class FakeProcessMemory : public ProcessMemory {
  public:
    struct Region {
        std::uint32_t Protection = PROT_FLAG_READWRITE;
        bool Unreadable = false;
        std::vector<std::uint8_t> Bytes;
        std::string Name;  // backing file, as the mappings list names it
        // Mapped bytes after Bytes that hold nothing: they count in the region's size, so a test
        // can show gigabytes without allocating them, and reading them fails.
        std::uint64_t Unbacked = 0;
    };
    struct Process {
        std::string Name;
        std::string Path;
        bool Alive = true;
        int AccessError = 0;  // what checkAccess answers
        int PointerWidth = 8;
        std::map<std::uint64_t, Region> Regions;
    };

    std::map<int, Process> Processes;
    int Reads = 0;
    int Writes = 0;
    std::uint64_t BytesRead = 0;  // by reads that succeeded
    // Called before every read, so a test can act while a dump is being read.
    std::function<void(std::uint64_t address, std::size_t size)> OnRead;
    struct Launch {
        std::string Program;
        std::vector<std::string> Arguments;
        std::string Folder;
    };
    std::vector<Launch> Launched;
    int LaunchedAccessError = 0;  // what checkAccess answers for the processes launch starts

    Process& addProcess(int pid, const std::string& name);
    // Maps size bytes at base (zero-filled) and returns them for the test to fill and inspect.
    std::vector<std::uint8_t>& map(int pid, std::uint64_t base, std::size_t size,
                                   std::uint32_t protection = PROT_FLAG_READWRITE);
    void unmap(int pid, std::uint64_t base) { Processes.at(pid).Regions.erase(base); }

    std::vector<ProcessEntry> listProcesses() override;
    std::string moduleName(int pid) override;
    std::string exePath(int pid) override;
    int pointerWidth(int pid) override;
    int checkAccess(int pid) override;
    bool isRunning(int pid) override;
    IoResult read(int pid, std::uint64_t address, void* buffer, std::size_t size) override;
    IoResult write(int pid, std::uint64_t address, const void* buffer, std::size_t size) override;
    std::optional<std::vector<MemoryRegion>> regions(int pid) override;
    int launch(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& workingFolder) override;

  private:
    Process* live(int pid);
    // The bytes of [address, address + size) when one readable region holds them all.
    std::uint8_t* locate(int pid, std::uint64_t address, std::size_t size);
};
