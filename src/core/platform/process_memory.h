#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Another process's memory, as the hook session, RAM access and dumps see it. Addresses are
// 64-bit; a process is named by its id.

// How much of a process the list could see.
enum class ProcessListing {
    Readable,      // its executable is known
    Unreadable,    // another user's or a protected process: its name only, from its command line
    NoExecutable,  // a kernel thread or a process on its way out
};

struct ProcessEntry {
    int Pid;
    std::string Name;          // executable file name; a Windows program's own name under Wine
    std::string Path;          // full path of that executable; empty unless Readable
    std::uint64_t WorkingSet;  // resident bytes
    ProcessListing Listing = ProcessListing::Readable;
};

// Protection flags, with the values the region walk tests.
enum RegionProtection : std::uint32_t {
    PROT_FLAG_NOACCESS = 0x01,
    PROT_FLAG_READONLY = 0x02,
    PROT_FLAG_READWRITE = 0x04,
    PROT_FLAG_WRITECOPY = 0x08,
    PROT_FLAG_EXECUTE = 0x10,
    PROT_FLAG_EXECUTE_READ = 0x20,
    PROT_FLAG_EXECUTE_READWRITE = 0x40,
    PROT_FLAG_EXECUTE_WRITECOPY = 0x80,
    PROT_FLAG_GUARD = 0x100,
};
constexpr std::uint32_t MEM_STATE_COMMIT = 0x1000;
constexpr std::uint32_t MEM_TYPE_PRIVATE = 0x20000;
constexpr std::uint32_t MEM_TYPE_MAPPED = 0x40000;
constexpr std::uint32_t MEM_TYPE_IMAGE = 0x1000000;

struct MemoryRegion {
    std::uint64_t Base;
    std::uint64_t Size;
    std::uint32_t Protection;  // RegionProtection flags
    std::uint32_t State;       // MEM_STATE_COMMIT for every mapping
    std::uint32_t Type;        // MEM_TYPE_*
    bool Unreadable;           // device files and the kernel's special mappings: never readable
    std::string Name;          // backing file or [heap], [stack], ...
};

struct IoResult {
    std::size_t Bytes;  // moved; less than asked counts as a failure
    int Error;          // errno of the failing call, 0 on success
    bool ok(std::size_t wanted) const { return Bytes == wanted && Error == 0; }
};

// One range of another process's memory and where its bytes go.
struct MemoryPiece {
    std::uint64_t Address;
    void* Buffer;
    std::size_t Size;
};

class ProcessMemory {
  public:
    virtual ~ProcessMemory() = default;

    virtual std::vector<ProcessEntry> listProcesses() = 0;
    // The executable's name of a running process, empty when it cannot be had.
    virtual std::string moduleName(int pid) = 0;
    // Full path of the executable the process runs (as its mappings name it), empty when unknown.
    virtual std::string exePath(int pid) = 0;
    // Bytes in one of the process's pointers: 4 for a 32-bit program, else 8.
    virtual int pointerWidth(int pid) = 0;
    // 0 when we may read and write the process, else the errno that refused it.
    virtual int checkAccess(int pid) = 0;
    // Whether the process still runs (an ended one not yet reaped does not): a cheap check for
    // timers.
    virtual bool isRunning(int pid) = 0;
    virtual IoResult read(int pid, std::uint64_t address, void* buffer, std::size_t size) = 0;
    virtual IoResult write(int pid, std::uint64_t address, const void* buffer,
                           std::size_t size) = 0;
    // Reads the pieces in order and stops at the first that fails; Bytes counts what was moved.
    // An implementation may read many pieces in one system call.
    virtual IoResult readPieces(int pid, const std::vector<MemoryPiece>& pieces) {
        IoResult total{0, 0};
        for (const MemoryPiece& piece : pieces) {
            const IoResult r = read(pid, piece.Address, piece.Buffer, piece.Size);
            total.Bytes += r.Bytes;
            if (!r.ok(piece.Size)) {
                total.Error = r.Error ? r.Error : EFAULT;
                break;
            }
        }
        return total;
    }
    // Every mapping in ascending order; nothing when the process cannot be examined.
    virtual std::optional<std::vector<MemoryRegion>> regions(int pid) = 0;
    // Starts a program with arguments in a working folder; its process id, or the negated errno.
    virtual int launch(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder) = 0;
};

// Highest address an application may map on x86-64.
constexpr std::uint64_t HIGHEST_APP_ADDRESS = 0x7FFFFFFFFFFF;
