/*
 * Serves the ProcessMemory interface from processes and regions held in maps, so tests can drive
 * reads, writes, listings and launches without a real process. Every query goes through live,
 * which hides a process that is absent or marked not alive. Reads and writes go through locate,
 * which finds the one region starting at or below the address and refuses any span that runs past
 * its end. Tests build state with addProcess and map first, then call the overrides and check the
 * Reads, Writes, BytesRead and Launched records afterwards.
 */
#include "core/platform/fake_process_memory.h"

#include <cerrno>
#include <cstring>

FakeProcessMemory::Process& FakeProcessMemory::addProcess(int pid, const std::string& name) {
    // operator[] creates the process on first use; calling again with the same pid renames it but
    // keeps its regions, Alive and AccessError.
    Process& p = Processes[pid];
    p.Name = name;
    p.Path = "/fake/" + name;
    return p;
}

std::vector<std::uint8_t>& FakeProcessMemory::map(int pid, std::uint64_t base, std::size_t size,
                                                  std::uint32_t protection) {
    // at throws when addProcess has not run for pid; mapping again at the same base replaces that
    // region's bytes with zeros of the new size.
    Region& region = Processes.at(pid).Regions[base];
    region.Protection = protection;
    region.Bytes.assign(size, 0);
    return region.Bytes;
}

FakeProcessMemory::Process* FakeProcessMemory::live(int pid) {
    auto it = Processes.find(pid);
    return it != Processes.end() && it->second.Alive ? &it->second : nullptr;
}

std::uint8_t* FakeProcessMemory::locate(int pid, std::uint64_t address, std::size_t size) {
    Process* p = live(pid);
    if (!p) {
        return nullptr;
    }
    // upper_bound gives the first region starting after address, so stepping back one yields the
    // region whose base is at or below it: with regions at 0x1000 and 0x3000, address 0x2010 lands
    // on 0x1000 with offset 0x1010.
    auto it = p->Regions.upper_bound(address);
    if (it == p->Regions.begin()) {
        return nullptr;
    }
    --it;
    Region& region = it->second;
    const std::uint64_t offset = address - it->first;
    // The bounds are tested as two comparisons rather than offset + size, so a huge size cannot
    // wrap around; bytes counted in Unbacked lie past Bytes and fail here.
    if (region.Unreadable || region.Protection & (PROT_FLAG_NOACCESS | PROT_FLAG_GUARD) ||
        offset > region.Bytes.size() || size > region.Bytes.size() - offset) {
        return nullptr;
    }
    return region.Bytes.data() + offset;
}

std::vector<ProcessEntry> FakeProcessMemory::listProcesses() {
    std::vector<ProcessEntry> entries;
    for (const auto& [pid, p] : Processes) {
        if (p.Alive) {
            // An AccessError of EPERM or EACCES lists the process with no path as Unreadable;
            // every listed process reports 4096 resident bytes.
            const bool refused = p.AccessError == EPERM || p.AccessError == EACCES;
            // No path: a kernel thread, as /proc shows one.
            const ProcessListing listing = refused          ? ProcessListing::Unreadable
                                           : p.Path.empty() ? ProcessListing::NoExecutable
                                                            : ProcessListing::Readable;
            entries.push_back({pid, p.Name, refused ? std::string() : p.Path, 4096, listing});
        }
    }
    return entries;
}

bool FakeProcessMemory::isRunning(int pid) {
    return live(pid) != nullptr;
}

std::string FakeProcessMemory::exePath(int pid) {
    Process* p = live(pid);
    return p ? p->Path : std::string();
}

int FakeProcessMemory::pointerWidth(int pid) {
    Process* p = live(pid);
    return p ? p->PointerWidth : 8;
}

std::string FakeProcessMemory::moduleName(int pid) {
    Process* p = live(pid);
    return p ? p->Name : std::string();
}

int FakeProcessMemory::checkAccess(int pid) {
    Process* p = live(pid);
    return p ? p->AccessError : ESRCH;
}

IoResult FakeProcessMemory::read(int pid, std::uint64_t address, void* buffer, std::size_t size) {
    // Every call is counted and OnRead runs before any check, including for empty and failing
    // reads.
    ++Reads;
    if (OnRead) {
        OnRead(address, size);
    }
    // An empty read succeeds for a live process and gives ESRCH otherwise, the same error a failed
    // lookup gives.
    if (size == 0) {
        return {0, live(pid) ? 0 : ESRCH};
    }
    std::uint8_t* bytes = locate(pid, address, size);
    if (!bytes) {
        // EFAULT for a live process means no single readable region held the whole span.
        return {0, live(pid) ? EFAULT : ESRCH};
    }
    std::memcpy(buffer, bytes, size);
    BytesRead += size;
    return {size, 0};
}

IoResult FakeProcessMemory::write(int pid, std::uint64_t address, const void* buffer,
                                  std::size_t size) {
    // Writes go through the same lookup, so regions marked Unreadable or no-access refuse writes
    // as well as reads.
    ++Writes;
    if (size == 0) {
        return {0, live(pid) ? 0 : ESRCH};
    }
    std::uint8_t* bytes = locate(pid, address, size);
    if (!bytes) {
        return {0, live(pid) ? EFAULT : ESRCH};
    }
    std::memcpy(bytes, buffer, size);
    return {size, 0};
}

std::optional<std::vector<MemoryRegion>> FakeProcessMemory::regions(int pid) {
    Process* p = live(pid);
    if (!p) {
        errno = ESRCH;
        return std::nullopt;
    }
    std::vector<MemoryRegion> result;
    for (const auto& [base, region] : p->Regions) {
        // The listed size adds the Unbacked bytes, so it can exceed what reads reach; every region
        // is reported as committed private memory.
        result.push_back({base, region.Bytes.size() + region.Unbacked, region.Protection,
                          MEM_STATE_COMMIT, MEM_TYPE_PRIVATE, region.Unreadable, region.Name});
    }
    return result;
}

int FakeProcessMemory::launch(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workingFolder) {
    Launched.push_back({program, arguments, workingFolder});
    // New pids follow the highest existing one, starting at 1000 when there are none.
    const int pid = Processes.empty() ? 1000 : Processes.rbegin()->first + 1;
    // Under wine the process goes by the Windows program's name.
    const std::string& named = arguments.empty() ? program : arguments.front();
    // find_last_of gives npos when there is no slash, and npos + 1 wraps to 0, so the whole text
    // is kept as the name.
    addProcess(pid, named.substr(named.find_last_of('/') + 1)).AccessError = LaunchedAccessError;
    return pid;
}
