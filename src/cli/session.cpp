/*
 * Builds the terminal's session from the window's settings and attaches it to an emulator process.
 * The constructor loads Trw.cfg, then makes the hook and the RAM access on top of the session's
 * own members, so those exist before any command runs. Attach picks a pid (from --pid, from the
 * record of the last hook, or the single running process of the preset's program), hooks it and
 * verifies it. RememberHook stores that pid with its start time beside Trw.cfg for later runs, and
 * StillHooked checks it again. Save writes Trw.cfg back only when it was read.
 */
#include "cli/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/hook/permission_doctor.h"
#include "core/platform/paths.h"
#include "core/settings/hooked_process.h"
#include "core/settings/settings_file.h"

namespace {

// Why pid is not the working preset's process.
void ReportNotHooked(ProcessMemory& memory, int pid, const std::string& name) {
    // An ended or absent process gets its own message. Only a running one is asked which program
    // it runs.
    switch (ProcessLifeOf(pid)) {
        case ProcessLife::Ended:
            std::fprintf(stderr, "trawler-cli: process %d has ended\n", pid);
            return;
        case ProcessLife::Absent:
            std::fprintf(stderr, "trawler-cli: process %d is not running\n", pid);
            return;
        case ProcessLife::Running:
            break;
    }
    const std::string runs = memory.moduleName(pid);
    if (runs.empty()) {
        std::fprintf(stderr, "trawler-cli: cannot tell which program process %d runs\n", pid);
    } else {
        std::fprintf(stderr,
                     "trawler-cli: process %d runs \"%s\", not the working preset's \"%s\"\n", pid,
                     runs.c_str(), name.c_str());
    }
}

}  // namespace

Session::Session() {
    const SettingsLocation where = LocateSettings(ProgramFolder(), XdgDirs::FromEnvironment());
    iniFile = where.INIFile;
    std::string problem;
    // There but unreadable: never saved over in this run.
    iniUnreadable = LoadSettings(*settings, *defaults, where, ext.get(), &problem) == 2;
    if (!problem.empty()) {
        // A warning: the settings loaded, and the command goes on.
        std::fprintf(stderr, "trawler-cli: warning: %s\n", problem.c_str());
    }
    // Made only after LoadSettings, so the hook starts from the loaded working preset. ram is made
    // from the hook, so it must come after it.
    hook = std::make_unique<HookSession>(memory, dialogs, events, settings->CurrPreset);
    hook->CurrPresetExt = &ext->CurrPreset;
    ram = std::make_unique<RamAccess>(*hook);
}

std::string Session::presetName() const {
    return std::string(FieldText(preset().Name));
}

namespace {

// The one running process of the working preset's program, 0 after a message.
int OnlyProcessNamed(ProcessMemory& memory, const std::string& name) {
    std::vector<int> found;
    for (const ProcessEntry& e : memory.listProcesses()) {
        // An ended one not yet reaped is no choice.
        if (!name.empty() && StringCompareCI(e.Name, name) == 0 && e.Pid != ::getpid() &&
            ProcessLifeOf(e.Pid) == ProcessLife::Running) {
            found.push_back(e.Pid);
        }
    }
    if (found.empty()) {
        if (name.empty()) {
            std::fprintf(stderr,
                         "trawler-cli: the working preset names no process; hook a "
                         "preset first\n");
        } else {
            std::fprintf(stderr,
                         "trawler-cli: no running process of \"%s\"; start it, or hook "
                         "a preset first\n",
                         name.c_str());
        }
        return 0;
    }
    if (found.size() > 1) {
        // Never a silent choice between two games.
        std::fprintf(stderr, "trawler-cli: %zu processes of \"%s\" run; choose one with --pid:\n",
                     found.size(), name.c_str());
        // Each candidate is listed with its command line, so the user can tell the games apart and
        // pass one with --pid.
        for (const int pid : found) {
            std::fprintf(stderr, "  %7d  %s\n", pid, ProcessCommandLine(pid).c_str());
        }
        return 0;
    }
    return found.front();
}

}  // namespace

// Order of choice: --pid first; then, unless byName is set, the recorded last hook; then the
// single running process named by the preset.
bool Session::Attach(bool byName) {
    int pid = pidArg;
    const std::string name(FieldText(preset().ProcessName));
    if (pid == 0 && !byName) {
        std::string problem;
        const std::optional<HookedRecord> last =
            LoadHookedRecord(HookedRecordFile(iniFile), problem);
        if (!problem.empty()) {
            std::fprintf(stderr, "trawler-cli: warning: %s\n", problem.c_str());
        }
        // Only while the working preset is still the one it was hooked with (the window may have
        // chosen another since).
        if (last && last->Preset == presetName() && StringCompareCI(last->Process, name) == 0) {
            // A pid can be reused, so a different start time means the hooked process ended. A pid
            // that no longer exists has no start time and also fails this test.
            if (ProcessStartTime(last->Pid) != last->StartTime) {
                std::fprintf(stderr,
                             "trawler-cli: the hooked process %d (%s) has ended; hook again\n",
                             last->Pid, last->Process.c_str());
                return false;
            }
            pid = last->Pid;
        }
    }
    // Reached when neither --pid nor a still-valid record gave a pid; with byName it is always
    // reached unless --pid was given.
    if (pid == 0 && (pid = OnlyProcessNamed(memory, name)) == 0) {
        return false;
    }
    hook->HookedProcess = {0, 0, static_cast<std::uint32_t>(pid), 0};
    // A result of 1 gets the access diagnosis from DiagnoseAccess. Any other nonzero result has
    // already printed its own message.
    if (const int refused = hook->InitHook(); refused != 0) {
        if (refused != 1) {
            return false;  // the message is out
        }
        std::fputs(DoctorReport(pid, DiagnoseAccess(RealSystemView(), pid)).c_str(), stderr);
        return false;
    }
    // A successful InitHook does not prove the process runs the preset's program; VerifyHook
    // checks that.
    if (!hook->VerifyHook()) {
        ReportNotHooked(memory, pid, name);
        return false;
    }
    return true;
}

bool Session::RememberHook() {
    // The start time is stored with the pid, so the next Attach can tell a reused pid from the
    // hooked process.
    const std::optional<std::uint64_t> start = ProcessStartTime(hook->pid());
    if (!start) {
        ReportNotHooked(memory, hook->pid(), std::string(FieldText(preset().ProcessName)));
        return false;
    }
    std::string problem;
    if (!SaveHookedRecord(
            HookedRecordFile(iniFile),
            {hook->pid(), *start, std::string(FieldText(preset().ProcessName)), presetName()},
            problem)) {
        std::fprintf(stderr, "trawler-cli: %s\n", problem.c_str());
        return false;
    }
    return true;
}

bool Session::StillHooked() {
    if (hook->VerifyHook()) {
        return true;
    }
    ReportNotHooked(memory, static_cast<int>(hook->HookedProcess.dwProcessId),
                    std::string(FieldText(preset().ProcessName)));
    return false;
}

// Refuses to write when the file existed but could not be read. Saving defaults over it would lose
// the user's settings.
bool Session::Save() {
    if (iniUnreadable) {
        std::fprintf(stderr, "trawler-cli: %s could not be read, so it is not saved over\n",
                     iniFile.c_str());
        return false;
    }
    // SaveSettings reports failures through dialogs, so success means that no new message was
    // shown during the call.
    const int before = dialogs.Shown;
    SaveSettings(dialogs, *settings, iniFile, ext.get());
    return dialogs.Shown == before;
}

// stat follows links, so a link to a regular file passes. A FIFO, device or directory is refused
// before anything opens it.
bool RegularFile(const std::string& path, const char* what) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "trawler-cli: cannot open %s %s: %s\n", what, path.c_str(),
                     std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "trawler-cli: %s %s is not a regular file\n", what, path.c_str());
        return false;
    }
    return true;
}
