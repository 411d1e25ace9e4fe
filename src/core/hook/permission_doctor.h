#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Why the kernel will not let us read another process, and what would change its mind. Every
// answer comes from files under /proc, so a fake tree stands in for the system in tests.

enum class CheckState { Fine, Problem, Unknown };

struct DoctorCheck {
    std::string Name;
    CheckState State;
    std::string Finding;
    std::string Fix;  // empty when there is nothing to fix
};

// Who we are and where /proc is. The kernel compares our real ids with the target's for
// process_vm_readv, so those are the ones kept.
struct SystemView {
    std::string ProcRoot = "/proc";
    int Pid = 0;
    std::uint32_t Uid = 0;
    std::uint32_t Gid = 0;
    std::uint32_t Euid = 0;
    std::optional<std::uint64_t> CapEff;  // nullopt: unreadable
    std::string ProgramPath;              // named in the fixes
};

constexpr int CAP_SYS_PTRACE_BIT = 19;

SystemView RealSystemView();

// The checks, in order: root, CAP_SYS_PTRACE, Yama ptrace scope, same user, dumpable, PID
// namespace. Never throws; what cannot be read is Unknown.
std::vector<DoctorCheck> DiagnoseAccess(const SystemView& view, int pid);

// Whether pid is us or descends from us by its PPid lines; nullopt when the chain cannot be read.
std::optional<bool> DescendsFrom(const SystemView& view, int pid);

// The value of CapEff in a /proc/PID/status text.
std::optional<std::uint64_t> StatusCapEff(const std::string& status);

// The checks as the text the Hook tab and trawler-cli show, problems first.
std::string DoctorReport(int pid, const std::vector<DoctorCheck>& checks);
