#include "core/hook/permission_doctor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// A status file is about 1.5 KiB; a larger file is not what we are looking for.
constexpr std::size_t kMaxFile = 64 * 1024;
// Deeper than any real process tree; a fake tree with a loop stops here.
constexpr int kMaxAncestors = 4096;

struct FileText {
    std::optional<std::string> Text;
    int Error = 0;
};

FileText ReadProcFile(const std::string& path) {
    // Non-blocking so that a fifo in a fake tree cannot hang the GUI.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return {std::nullopt, errno};
    }
    std::string text;
    char buffer[4096];
    int error = 0;
    while (text.size() < kMaxFile) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (error != 0) {
        return {std::nullopt, error};
    }
    return {std::move(text), 0};
}

FileText ReadLink(const std::string& path) {
    char buffer[512];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0) {
        return {std::nullopt, errno};
    }
    return {std::string(buffer, static_cast<std::size_t>(n)), 0};
}

std::string ProcPath(const SystemView& view, int pid, std::string_view rest = {}) {
    return view.ProcRoot + "/" + std::to_string(pid) + std::string(rest);
}

std::string SelfPath(const SystemView& view, std::string_view rest) {
    return view.ProcRoot + "/self" + std::string(rest);
}

std::string Reason(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

std::optional<std::uint64_t> ParseUnsigned(std::string_view text, int base = 10) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || ec != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The words after "Key:" on that key's line.
std::optional<std::vector<std::string_view>> StatusWords(std::string_view status,
                                                         std::string_view key) {
    while (!status.empty()) {
        const auto cut = status.find('\n');
        const std::string_view line = status.substr(0, cut);
        status = cut == std::string_view::npos ? std::string_view() : status.substr(cut + 1);
        if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
            line[key.size()] != ':') {
            continue;
        }
        std::vector<std::string_view> words;
        std::string_view rest = line.substr(key.size() + 1);
        while (!(rest = Trim(rest)).empty()) {
            const auto end = rest.find_first_of(" \t");
            words.push_back(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        }
        return words;
    }
    return std::nullopt;
}

// Real, effective, saved and filesystem ids of a Uid or Gid line.
using Ids = std::array<std::uint32_t, 4>;
std::optional<Ids> StatusIds(std::string_view status, std::string_view key) {
    const auto words = StatusWords(status, key);
    if (!words || words->size() != 4) {
        return std::nullopt;
    }
    Ids ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto value = ParseUnsigned((*words)[i]);
        if (!value || *value > UINT32_MAX) {
            return std::nullopt;
        }
        ids[i] = static_cast<std::uint32_t>(*value);
    }
    return ids;
}

std::string IdsText(const Ids& ids) {
    if (ids[0] == ids[1] && ids[1] == ids[2]) {
        return std::to_string(ids[0]);
    }
    return std::to_string(ids[0]) + " (effective " + std::to_string(ids[1]) + ", saved " +
           std::to_string(ids[2]) + ")";
}

std::string ProcessIds(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " process id" : " process ids");
}

std::string Hex16(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The fixes name the program the user started, so they can be pasted as they are.
struct Fixes {
    std::string Sudo;
    std::string Setcap;
    explicit Fixes(const SystemView& view) {
        const std::string program = view.ProgramPath.empty() ? "trawler" : view.ProgramPath;
        Sudo = "start Trawler as root: sudo " + program;
        Setcap = "sudo setcap cap_sys_ptrace=eip " + program;
    }
};

std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

bool HasPtraceCap(const SystemView& view) {
    return view.CapEff && ((*view.CapEff >> CAP_SYS_PTRACE_BIT) & 1) != 0;
}

DoctorCheck CheckRoot(const SystemView& view, const Fixes& fixes) {
    if (view.Euid == 0) {
        return {"Root", CheckState::Fine, "Trawler runs as root (effective user 0).", ""};
    }
    return {"Root", CheckState::Problem,
            "Trawler runs as user " + std::to_string(view.Euid) + ", not as root.",
            Capitalised(fixes.Sudo)};
}

DoctorCheck CheckCapability(const SystemView& view, const Fixes& fixes) {
    const std::string name = "CAP_SYS_PTRACE";
    const std::string fix = "Give Trawler the capability, then start it again: " + fixes.Setcap;
    if (!view.CapEff) {
        return {name, CheckState::Unknown,
                "Trawler's capabilities (CapEff in /proc/self/status) cannot be read.", fix};
    }
    if (HasPtraceCap(view)) {
        return {name, CheckState::Fine,
                "Trawler has CAP_SYS_PTRACE (CapEff " + Hex16(*view.CapEff) + ").", ""};
    }
    return {name, CheckState::Problem,
            "Trawler lacks CAP_SYS_PTRACE (CapEff " + Hex16(*view.CapEff) + ").", fix};
}

DoctorCheck CheckYama(const SystemView& view, int pid, const Fixes& fixes) {
    const std::string name = "Yama ptrace scope";
    const std::string path = view.ProcRoot + "/sys/kernel/yama/ptrace_scope";
    const std::string sysctl = "sudo sysctl kernel.yama.ptrace_scope=0";
    const FileText file = ReadProcFile(path);
    if (!file.Text && file.Error == ENOENT) {
        return {name, CheckState::Fine,
                "No Yama ptrace restriction on this system (" + path + " does not exist).", ""};
    }
    const std::string check = "Check it with: cat /proc/sys/kernel/yama/ptrace_scope";
    if (!file.Text) {
        return {name, CheckState::Unknown, "Cannot read " + Reason(path, file.Error) + ".", check};
    }
    const auto scope = ParseUnsigned(Trim(*file.Text));
    if (!scope || *scope > 3) {
        return {name, CheckState::Unknown,
                "Yama ptrace scope reads \"" + std::string(Trim(*file.Text).substr(0, 40)) +
                    "\", a value Trawler does not know.",
                check};
    }
    const bool cap = HasPtraceCap(view);
    switch (*scope) {
        case 0:
            return {name, CheckState::Fine,
                    "Yama ptrace scope is 0: a process may read any process of its own user.", ""};
        case 1: {
            if (cap) {
                return {name, CheckState::Fine,
                        "Yama ptrace scope is 1; CAP_SYS_PTRACE lets Trawler past it.", ""};
            }
            const std::string fix =
                "Start the emulator from Trawler with \"Launch + Hook\" or \"Run Preset\" "
                "(readable while this Trawler runs), or until reboot: " +
                sysctl + ", or: " + fixes.Setcap;
            const std::optional<bool> descends = DescendsFrom(view, pid);
            if (!descends) {
                return {name, CheckState::Unknown,
                        "Yama ptrace scope is 1: only processes Trawler started may be read, and "
                        "whether process " +
                            std::to_string(pid) +
                            " is one cannot be told (its PPid chain is unreadable).",
                        fix};
            }
            if (*descends) {
                return {name, CheckState::Fine,
                        "Yama ptrace scope is 1, and process " + std::to_string(pid) +
                            " was started by Trawler, so it may be read.",
                        ""};
            }
            return {
                name, CheckState::Problem,
                "Yama ptrace scope is 1: only processes Trawler started may be read, and process " +
                    std::to_string(pid) + " was not started by Trawler.",
                fix};
        }
        case 2:
            if (cap) {
                return {name, CheckState::Fine,
                        "Yama ptrace scope is 2; CAP_SYS_PTRACE lets Trawler past it.", ""};
            }
            return {
                name, CheckState::Problem,
                "Yama ptrace scope is 2: only a program with CAP_SYS_PTRACE may read another "
                "process.",
                "Give Trawler the capability: " + fixes.Setcap + ", or until reboot: " + sysctl};
        default:
            return {name, CheckState::Problem,
                    "Yama ptrace scope is 3: no process may read another, not even as root.",
                    "Only a reboot lifts it: first lower kernel.yama.ptrace_scope where it is set "
                    "(grep -r ptrace_scope /etc/sysctl.conf /etc/sysctl.d)."};
    }
}

// What every check of the target needs when its status cannot be read.
DoctorCheck StatusUnreadable(const std::string& name, const std::string& path, int error, int pid) {
    return {name, CheckState::Unknown, "Cannot read " + Reason(path, error) + ".",
            "Check that process " + std::to_string(pid) +
                " still runs: press \"Refresh\" and pick it again."};
}

DoctorCheck CheckSameUser(const SystemView& view, int pid, const FileText& status,
                          const std::string& statusPath, const Fixes& fixes) {
    const std::string name = "Same user";
    if (!status.Text) {
        return StatusUnreadable(name, statusPath, status.Error, pid);
    }
    const auto uids = StatusIds(*status.Text, "Uid");
    const auto gids = StatusIds(*status.Text, "Gid");
    if (!uids || !gids) {
        return {name, CheckState::Unknown, statusPath + " has no readable Uid and Gid lines.",
                "Check that process " + std::to_string(pid) +
                    " still runs: press \"Refresh\" and pick it again."};
    }
    const std::string who = "Process " + std::to_string(pid);
    // The kernel wants our real ids equal to the target's real, effective and saved ones.
    const bool sameUser =
        (*uids)[0] == view.Uid && (*uids)[1] == view.Uid && (*uids)[2] == view.Uid;
    const bool sameGroup =
        (*gids)[0] == view.Gid && (*gids)[1] == view.Gid && (*gids)[2] == view.Gid;
    if (sameUser && sameGroup) {
        return {name, CheckState::Fine,
                who + " runs as user " + std::to_string(view.Uid) + ", as Trawler does.", ""};
    }
    const std::string finding = !sameUser
                                    ? who + " runs as user " + IdsText(*uids) +
                                          ", Trawler as user " + std::to_string(view.Uid) + "."
                                    : who + " runs with group " + IdsText(*gids) +
                                          ", Trawler with group " + std::to_string(view.Gid) + ".";
    if (HasPtraceCap(view)) {
        return {
            name, CheckState::Fine,
            finding.substr(0, finding.size() - 1) + "; CAP_SYS_PTRACE lets Trawler read it anyway.",
            ""};
    }
    const std::string fix = !sameUser ? "Start the emulator as the user who runs Trawler (not "
                                        "with sudo), or " +
                                            fixes.Sudo
                                      : Capitalised(fixes.Sudo) + ", or: " + fixes.Setcap;
    return {name, CheckState::Problem, finding, fix};
}

// A process that is not dumpable has its /proc files handed to root, whatever user it runs as;
// only the /proc/PID folder itself keeps its user. So /proc/PID/status owned by anyone but the
// process's effective user means it is not dumpable.
DoctorCheck CheckDumpable(const SystemView& view, int pid, const FileText& status,
                          const std::string& statusPath, const Fixes& fixes) {
    const std::string name = "Dumpable";
    if (!status.Text) {
        return StatusUnreadable(name, statusPath, status.Error, pid);
    }
    const auto uids = StatusIds(*status.Text, "Uid");
    const std::string& owned = statusPath;
    struct stat info {};
    if (!uids || ::stat(owned.c_str(), &info) != 0) {
        const int error = uids ? errno : EINVAL;
        return {name, CheckState::Unknown,
                "Cannot tell whether process " + std::to_string(pid) + " is dumpable (" +
                    (uids ? Reason(owned, error) : statusPath + " has no readable Uid line") + ").",
                "Check that process " + std::to_string(pid) +
                    " still runs: press \"Refresh\" and pick it again."};
    }
    const std::uint32_t euid = (*uids)[1];
    const std::string who = "Process " + std::to_string(pid);
    const bool cap = HasPtraceCap(view);
    if (info.st_uid == euid && euid != 0) {
        return {name, CheckState::Fine,
                who + " is dumpable: " + owned + " belongs to its effective user " +
                    std::to_string(euid) + ".",
                ""};
    }
    if (info.st_uid == euid) {
        return {name, cap ? CheckState::Fine : CheckState::Unknown,
                who + " runs as root, so the owner of " + owned +
                    " cannot tell whether it is dumpable" +
                    (cap ? "; CAP_SYS_PTRACE reads it either way." : "."),
                cap ? "" : Capitalised(fixes.Sudo)};
    }
    const std::string finding = who + " is not dumpable: " + owned + " belongs to user " +
                                std::to_string(info.st_uid) + ", not to its effective user " +
                                std::to_string(euid) +
                                " (the kernel gives a non-dumpable process's /proc files to root)";
    if (cap) {
        return {name, CheckState::Fine, finding + "; CAP_SYS_PTRACE reads it anyway.", ""};
    }
    return {name, CheckState::Problem, finding + ".",
            Capitalised(fixes.Sudo) + ", or give it CAP_SYS_PTRACE: " + fixes.Setcap};
}

// The Flatpak application a sandboxed process belongs to, and how that was found; empty when it
// is not one.
std::pair<std::string, std::string> FlatpakApp(const SystemView& view, int pid) {
    const std::string infoPath = ProcPath(view, pid, "/root/.flatpak-info");
    const FileText info = ReadProcFile(infoPath);
    if (info.Text) {
        bool application = false;
        std::string_view rest = *info.Text;
        while (!rest.empty()) {
            const auto cut = rest.find('\n');
            const std::string_view line = Trim(rest.substr(0, cut));
            rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
            if (!line.empty() && line.front() == '[') {
                application = line == "[Application]";
            } else if (application && line.rfind("name=", 0) == 0) {
                return {std::string(line.substr(5)), infoPath};
            }
        }
        return {"an unnamed application", infoPath};
    }
    // systemd names a Flatpak app's scope app-flatpak-<id>-<number>.scope.
    const std::string cgroupPath = ProcPath(view, pid, "/cgroup");
    const FileText cgroup = ReadProcFile(cgroupPath);
    constexpr std::string_view marker = "app-flatpak-";
    if (!cgroup.Text) {
        return {};
    }
    const auto at = cgroup.Text->find(marker);
    if (at == std::string::npos) {
        return {};
    }
    std::string_view scope = std::string_view(*cgroup.Text).substr(at + marker.size());
    scope = scope.substr(0, scope.find_first_of("/\n"));
    if (scope.size() > 6 && scope.substr(scope.size() - 6) == ".scope") {
        scope.remove_suffix(6);
    }
    const auto dash = scope.find_last_of('-');
    if (dash != std::string_view::npos && ParseUnsigned(scope.substr(dash + 1))) {
        scope = scope.substr(0, dash);
    }
    return {std::string(scope.empty() ? "an unnamed application" : scope), cgroupPath};
}

DoctorCheck CheckNamespace(const SystemView& view, int pid, const FileText& status,
                           const Fixes& fixes) {
    const std::string name = "PID namespace";
    const std::string who = "Process " + std::to_string(pid);
    const std::string targetLink = ProcPath(view, pid, "/ns/pid");
    const FileText ours = ReadLink(SelfPath(view, "/ns/pid"));
    const FileText theirs = ReadLink(targetLink);
    std::optional<bool> other;
    std::string how;
    if (ours.Text && theirs.Text) {
        other = *ours.Text != *theirs.Text;
        how = targetLink + " is " + *theirs.Text;
    } else {
        // The links need the very access we lack; NSpid lists one id per namespace level below
        // the one /proc was mounted for, and anyone may read it.
        const FileText ourStatus = ReadProcFile(SelfPath(view, "/status"));
        const auto ourIds = ourStatus.Text ? StatusWords(*ourStatus.Text, "NSpid") : std::nullopt;
        const auto theirIds = status.Text ? StatusWords(*status.Text, "NSpid") : std::nullopt;
        if (ourIds && theirIds && !ourIds->empty() && !theirIds->empty()) {
            other = ourIds->size() != theirIds->size();
            how = "its NSpid line lists " + ProcessIds(theirIds->size()) + ", Trawler's " +
                  ProcessIds(ourIds->size());
        }
    }
    if (!other) {
        const int error = theirs.Text ? ours.Error : theirs.Error;
        return {name, CheckState::Unknown,
                "Cannot tell which PID namespace process " + std::to_string(pid) + " is in (" +
                    Reason(theirs.Text ? SelfPath(view, "/ns/pid") : targetLink, error) +
                    ", and no NSpid lines).",
                "Compare them as root: sudo ls -l /proc/" + std::to_string(pid) + "/ns/pid /proc/" +
                    std::to_string(view.Pid) + "/ns/pid"};
    }
    if (!*other) {
        return {name, CheckState::Fine, who + " is in Trawler's PID namespace (" + how + ").", ""};
    }
    const auto [app, found] = FlatpakApp(view, pid);
    const std::string finding =
        app.empty() ? who + " runs in another PID namespace, a container or sandbox (" + how + ")"
                    : who + " runs in a Flatpak sandbox (" + app + "), in another PID namespace (" +
                          how + "; Flatpak named by " + found + ")";
    if (HasPtraceCap(view)) {
        return {name, CheckState::Fine, finding + "; CAP_SYS_PTRACE reaches into it.", ""};
    }
    const std::string fix =
        app.empty()
            ? Capitalised(fixes.Sudo) + ", or run Trawler in the same container as the emulator"
            : "Install the emulator outside Flatpak (e.g. its Debian "
              "package) and hook that, or " +
                  fixes.Sudo;
    // We own the user namespace of a sandbox our user started, and with it the right to trace
    // into it; so the namespace alone only explains a refusal for another user's sandbox.
    const auto uids = status.Text ? StatusIds(*status.Text, "Uid") : std::nullopt;
    if (uids && (*uids)[0] == view.Uid && (*uids)[1] == view.Uid && (*uids)[2] == view.Uid) {
        return {name, CheckState::Unknown,
                finding +
                    "; a sandbox started by Trawler's own user is normally readable from "
                    "outside.",
                fix};
    }
    return {name, CheckState::Problem, finding + ".", fix};
}

}  // namespace

std::optional<std::uint64_t> StatusCapEff(const std::string& status) {
    const auto words = StatusWords(status, "CapEff");
    if (!words || words->size() != 1) {
        return std::nullopt;
    }
    return ParseUnsigned((*words)[0], 16);
}

SystemView RealSystemView() {
    SystemView view;
    view.Pid = static_cast<int>(::getpid());
    view.Uid = ::getuid();
    view.Gid = ::getgid();
    view.Euid = ::geteuid();
    const FileText status = ReadProcFile("/proc/self/status");
    view.CapEff = status.Text ? StatusCapEff(*status.Text) : std::nullopt;
    const FileText exe = ReadLink("/proc/self/exe");
    view.ProgramPath = exe.Text.value_or(std::string());
    return view;
}

std::optional<bool> DescendsFrom(const SystemView& view, int pid) {
    int at = pid;
    for (int step = 0; step < kMaxAncestors && at > 0; ++step) {
        if (at == view.Pid) {
            return true;
        }
        const FileText status = ReadProcFile(ProcPath(view, at, "/status"));
        const auto words = status.Text ? StatusWords(*status.Text, "PPid") : std::nullopt;
        const auto parent = words && words->size() == 1 ? ParseUnsigned((*words)[0]) : std::nullopt;
        if (!parent || *parent > INT_MAX) {
            return std::nullopt;
        }
        at = static_cast<int>(*parent);
    }
    if (at > 0) {
        return std::nullopt;  // a loop, or deeper than any real tree
    }
    return false;
}

std::vector<DoctorCheck> DiagnoseAccess(const SystemView& view, int pid) {
    const Fixes fixes(view);
    const std::string statusPath = ProcPath(view, pid, "/status");
    const FileText status = pid > 0 ? ReadProcFile(statusPath) : FileText{std::nullopt, ESRCH};
    return {
        CheckRoot(view, fixes),
        CheckCapability(view, fixes),
        CheckYama(view, pid, fixes),
        CheckSameUser(view, pid, status, statusPath, fixes),
        CheckDumpable(view, pid, status, statusPath, fixes),
        CheckNamespace(view, pid, status, fixes),
    };
}

std::string DoctorReport(int pid, const std::vector<DoctorCheck>& checks) {
    std::string text = "Why process " + std::to_string(pid) + " cannot be read:\n";
    // What to fix comes first, for a panel that shows only a few lines at a time.
    std::vector<DoctorCheck> ordered(checks);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const DoctorCheck& a, const DoctorCheck& b) {
                         auto rank = [](CheckState s) {
                             return s == CheckState::Problem ? 0 : s == CheckState::Unknown ? 1 : 2;
                         };
                         return rank(a.State) < rank(b.State);
                     });
    for (const DoctorCheck& check : ordered) {
        const char* label = check.State == CheckState::Fine      ? "[fine]    "
                            : check.State == CheckState::Problem ? "[PROBLEM] "
                                                                 : "[unknown] ";
        text += label + check.Name + ": " + check.Finding + "\n";
        if (!check.Fix.empty()) {
            text += "          Fix: " + check.Fix + "\n";
        }
    }
    return text;
}
