// The permission doctor against a fake /proc tree, and against this system for a user that may
// not read a root process.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/hook/permission_doctor.h"
#include "core/platform/linux_process_memory.h"
#include "support/fake_proc.h"
#include "support/hook_fixture.h"
#include "support/practice_target.h"
#include "support/temp_dir.h"

namespace {

// The checks in the order DiagnoseAccess returns them. Each case indexes its results by these
// values, and CHECKS is their count, 6.
enum Check { ROOT, CAP, YAMA, USER, DUMPABLE, NAMESPACE, CHECKS };
using S = CheckState;
// Process id of the target in every fake /proc case.
constexpr int kTarget = 200;
// CAP_SYS_PTRACE alone as a CapEff mask; its hex text is 0000000000080000, as the parsing test
// shows.
constexpr std::uint64_t kPtraceCap = std::uint64_t{1} << CAP_SYS_PTRACE_BIT;
// The CapEff these cases give to a root process that holds every capability.
constexpr std::uint64_t kRootCaps = 0x000001fffeffffffULL;

// One situation of the target and of our process: what to change in the fake tree, the expected
// state of each check in Check order, and the texts the findings or fixes must contain.
struct Case {
    const char* name;
    // Changes the tree and our view; false when this user cannot build the case.
    std::function<bool(FakeProc&, SystemView&)> arrange;
    std::array<S, CHECKS> states;
    // Texts that must appear in a check's finding or fix.
    std::vector<std::pair<Check, std::string>> says;
};

// Writes the Yama scope file into the fake tree and returns true, so an arrange lambda can chain
// it with && next to steps that may fail.
bool Yama(FakeProc& proc, const char* scope) {
    proc.file("sys/kernel/yama/ptrace_scope", scope);
    return true;
}

// The whole report for kTarget, printed with a failed expectation to show every finding at once.
std::string Describe(const std::vector<DoctorCheck>& checks) {
    return DoctorReport(kTarget, checks);
}

TEST(PermissionDoctor, ChecksAgainstAFakeProc) {
    // The commands the expected fixes contain; the cases below build their texts from these two.
    const std::string sudo = "sudo /opt/trawler/trawler";
    const std::string setcap = "sudo setcap cap_sys_ptrace=eip /opt/trawler/trawler";
    const std::vector<Case> cases = {
        {"unprivileged, same user, no Yama",
         [](FakeProc&, SystemView&) { return true; },
         {S::Problem, S::Problem, S::Fine, S::Fine, S::Fine, S::Fine},
         {{ROOT, "Trawler runs as user 1000, not as root."},
          {ROOT, "Start Trawler as root: " + sudo},
          {CAP, "Trawler lacks CAP_SYS_PTRACE (CapEff 0000000000000000)."},
          {CAP, "Give Trawler the capability, then start it again: " + setcap},
          {YAMA, "does not exist"},
          {USER, "Process 200 runs as user 1000, as Trawler does."},
          {DUMPABLE, "Process 200 is dumpable"},
          {NAMESPACE, "Process 200 is in Trawler's PID namespace (<root>/200/ns/pid is " +
                          std::string(FakeProc::kPidNamespace) + ")."}}},
        {"root with every capability reads another user's non-dumpable process under Yama 2",
         [](FakeProc& p, SystemView& v) {
             // Our view becomes root with every capability. The target belongs to user 1000, with
             // Yama at 2, and its status file is given to user 0, which the dumpable finding
             // reports as not dumpable.
             v.Uid = v.Gid = v.Euid = 0;
             v.CapEff = kRootCaps;
             return Yama(p, "2\n") && p.process(kTarget, 1000, 1000, 1) && p.own("200/status", 0);
         },
         {S::Fine, S::Fine, S::Fine, S::Fine, S::Fine, S::Fine},
         {{ROOT, "Trawler runs as root (effective user 0)."},
          {CAP, "Trawler has CAP_SYS_PTRACE (CapEff 000001fffeffffff)."},
          {YAMA, "Yama ptrace scope is 2; CAP_SYS_PTRACE lets Trawler past it."},
          {USER,
           "Process 200 runs as user 1000, Trawler as user 0; CAP_SYS_PTRACE lets Trawler "
           "read it anyway."},
          {DUMPABLE, "not dumpable"}}},
        {"the capability without root",
         [](FakeProc& p, SystemView& v) {
             // The capability without root leaves only the Root check a problem, and it lets Yama
             // 1 pass.
             v.CapEff = kPtraceCap;
             return Yama(p, "1");
         },
         {S::Problem, S::Fine, S::Fine, S::Fine, S::Fine, S::Fine},
         {{YAMA, "Yama ptrace scope is 1; CAP_SYS_PTRACE lets Trawler past it."}}},
        {"Yama 0",
         [](FakeProc& p, SystemView&) { return Yama(p, "0\n"); },
         {S::Problem, S::Problem, S::Fine, S::Fine, S::Fine, S::Fine},
         {{YAMA, "Yama ptrace scope is 0: a process may read any process of its own user."}}},
        {"Yama 1, a process we did not start",
         [](FakeProc& p, SystemView&) { return Yama(p, "1\n"); },
         {S::Problem, S::Problem, S::Problem, S::Fine, S::Fine, S::Fine},
         {{YAMA,
           "Yama ptrace scope is 1: only processes Trawler started may be read, and process "
           "200 was not started by Trawler."},
          {YAMA,
           "Start the emulator from Trawler with \"Launch + Hook\" or \"Run Preset\" "
           "(readable while this Trawler runs), or until reboot: sudo sysctl "
           "kernel.yama.ptrace_scope=0, or: " +
               setcap}}},
        {"Yama 1, our grandchild",
         [](FakeProc& p, SystemView&) {
             // Process 300 is our child and the target is 300's child, so the walk up the PPid
             // chain reaches us in two steps.
             return Yama(p, "1\n") && p.process(300, 1000, 1000, FakeProc::kOurPid) &&
                    p.process(kTarget, 1000, 1000, 300);
         },
         {S::Problem, S::Problem, S::Fine, S::Fine, S::Fine, S::Fine},
         {{YAMA, "Yama ptrace scope is 1, and process 200 was started by Trawler"}}},
        {"Yama 1, a parent that cannot be read",
         [](FakeProc& p, SystemView&) {
             // The target's parent 4321 has no entry in the tree, so the walk cannot finish and
             // the Yama check is Unknown.
             return Yama(p, "1\n") && p.process(kTarget, 1000, 1000, 4321);
         },
         {S::Problem, S::Problem, S::Unknown, S::Fine, S::Fine, S::Fine},
         {{YAMA, "its PPid chain is unreadable"}, {YAMA, "\"Launch + Hook\""}}},
        {"Yama 1, parents in a loop",
         [](FakeProc& p, SystemView&) {
             // 300 and 200 name each other as parent; the walk must end in Unknown instead of
             // looping.
             return Yama(p, "1\n") && p.process(300, 1000, 1000, kTarget) &&
                    p.process(kTarget, 1000, 1000, 300);
         },
         {S::Problem, S::Problem, S::Unknown, S::Fine, S::Fine, S::Fine},
         {}},
        {"Yama 2 without the capability",
         [](FakeProc& p, SystemView&) { return Yama(p, "2\n"); },
         {S::Problem, S::Problem, S::Problem, S::Fine, S::Fine, S::Fine},
         {{YAMA,
           "Yama ptrace scope is 2: only a program with CAP_SYS_PTRACE may read another "
           "process."},
          {YAMA, "Give Trawler the capability: " + setcap +
                     ", or until reboot: sudo sysctl kernel.yama.ptrace_scope=0"}}},
        {"Yama 3 stops even root",
         [](FakeProc& p, SystemView& v) {
             // Scope 3 is a problem even for root with every capability.
             v.Uid = v.Gid = v.Euid = 0;
             v.CapEff = kRootCaps;
             return Yama(p, "3\n");
         },
         {S::Fine, S::Fine, S::Problem, S::Fine, S::Fine, S::Fine},
         {{YAMA, "Yama ptrace scope is 3: no process may read another, not even as root."},
          {YAMA, "Only a reboot lifts it"}}},
        {"a Yama value nobody knows",
         [](FakeProc& p, SystemView&) { return Yama(p, "7\n"); },
         {S::Problem, S::Problem, S::Unknown, S::Fine, S::Fine, S::Fine},
         {{YAMA, "Yama ptrace scope reads \"7\", a value Trawler does not know."}}},
        {"a root process",
         [](FakeProc& p, SystemView&) { return p.process(kTarget, 0, 0, 1); },
         {S::Problem, S::Problem, S::Fine, S::Problem, S::Unknown, S::Fine},
         {{USER, "Process 200 runs as user 0, Trawler as user 1000."},
          {USER,
           "Start the emulator as the user who runs Trawler (not with sudo), or start "
           "Trawler as root: " +
               sudo},
          {DUMPABLE, "runs as root, so the owner of"}}},
        {"a setuid process keeps our real user",
         [](FakeProc& p, SystemView&) {
             // Uid lists the real, effective, saved and filesystem ids: real 1000, the rest 0. The
             // status file is given to user 0, and dumpability comes out Unknown.
             p.file("200/status",
                    "PPid:\t1\nUid:\t1000\t0\t0\t0\nGid:\t1000\t1000\t1000\t1000\nNSpid:\t200\n");
             return p.own("200/status", 0);
         },
         {S::Problem, S::Problem, S::Fine, S::Problem, S::Unknown, S::Fine},
         {{USER, "Process 200 runs as user 1000 (effective 0, saved 0), Trawler as user 1000."}}},
        {"a setgid process",
         [](FakeProc& p, SystemView&) {
             // Only the group ids differ, effective and saved 50. The file stays ours, so the
             // Dumpable check is Fine.
             p.file(
                 "200/status",
                 "PPid:\t1\nUid:\t1000\t1000\t1000\t1000\nGid:\t1000\t50\t50\t50\nNSpid:\t200\n");
             return true;
         },
         {S::Problem, S::Problem, S::Fine, S::Problem, S::Fine, S::Fine},
         {{USER,
           "Process 200 runs with group 1000 (effective 50, saved 50), Trawler with group "
           "1000."},
          {USER, "Start Trawler as root: " + sudo + ", or: " + setcap}}},
        {"a non-dumpable process of our own user",
         [](FakeProc& p, SystemView&) { return p.own("200/status", 0); },
         {S::Problem, S::Problem, S::Fine, S::Fine, S::Problem, S::Fine},
         {{DUMPABLE, "Process 200 is not dumpable: " + std::string("<root>") +
                         "/200/status belongs to "
                         "user 0, not to its effective user 1000"},
          {DUMPABLE, "Start Trawler as root: " + sudo + ", or give it CAP_SYS_PTRACE: " + setcap}}},
        {"a Flatpak sandbox named by its .flatpak-info",
         [](FakeProc& p, SystemView&) {
             // A PID namespace link unlike ours, and a sandbox info file. The name reported is the
             // one under [Application], not the one under [Instance].
             p.link("200/ns/pid", "pid:[4026532999]");
             p.file("200/root/.flatpak-info",
                    "[Instance]\nname=wrong\n[Application]\nname=org.example.Emu\nruntime=x\n");
             return true;
         },
         {S::Problem, S::Problem, S::Fine, S::Fine, S::Fine, S::Unknown},
         {{NAMESPACE,
           "Process 200 runs in a Flatpak sandbox (org.example.Emu), in another PID "
           "namespace (<root>/200/ns/pid is pid:[4026532999]; Flatpak named by "
           "<root>/200/root/.flatpak-info); a sandbox started by Trawler's own user is "
           "normally readable from outside."},
          {NAMESPACE,
           "Install the emulator outside Flatpak (e.g. its Debian package) and hook "
           "that, or start Trawler as root: " +
               sudo}}},
        {"a Flatpak sandbox seen only through NSpid and its cgroup",
         [](FakeProc& p, SystemView&) {
             // With no ns folder, the other namespace shows only as two ids on the NSpid line, 200
             // outside and 2 inside. The sandbox name is taken from the cgroup scope.
             p.remove("200/ns");
             p.file("200/status",
                    "PPid:\t1\nUid:\t1000\t1000\t1000\t1000\nGid:\t1000\t1000\t1000"
                    "\t1000\nNSpid:\t200\t2\n");
             p.file("200/cgroup",
                    "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                    "app-flatpak-org.example.Emu-12345.scope\n");
             return true;
         },
         {S::Problem, S::Problem, S::Fine, S::Fine, S::Fine, S::Unknown},
         {{NAMESPACE, "Flatpak sandbox (org.example.Emu)"},
          {NAMESPACE, "its NSpid line lists 2 process ids, Trawler's 1"}}},
        {"a container, reached with the capability",
         [](FakeProc& p, SystemView& v) {
             // In another namespace but holding the capability, the Namespace check is Fine.
             v.CapEff = kPtraceCap;
             p.link("200/ns/pid", "pid:[4026532999]");
             return true;
         },
         {S::Problem, S::Fine, S::Fine, S::Fine, S::Fine, S::Fine},
         {{NAMESPACE, "runs in another PID namespace, a container or sandbox"},
          {NAMESPACE, "CAP_SYS_PTRACE reaches into it."}}},
        {"another user's container",
         [](FakeProc& p, SystemView&) {
             // A root-owned target in another namespace. The link is made even if giving the file
             // away failed, and that result decides whether the case runs.
             const bool owned = p.process(kTarget, 0, 0, 1);
             p.link("200/ns/pid", "pid:[4026532999]");
             return owned;
         },
         {S::Problem, S::Problem, S::Fine, S::Problem, S::Unknown, S::Problem},
         {{NAMESPACE, "Start Trawler as root: " + sudo +
                          ", or run Trawler in the same container as the emulator"}}},
        {"a process that is gone, Yama unreadable and capabilities unknown",
         [](FakeProc& p, SystemView& v) {
             // Capabilities unknown, the target and our own status gone, and a directory where the
             // scope file should be, so each read fails in its own way.
             v.CapEff.reset();
             p.remove("200");
             p.remove("self/status");
             // A folder where the scope file should be cannot be read as one.
             std::filesystem::create_directories(p.root() / "sys/kernel/yama/ptrace_scope");
             return true;
         },
         {S::Problem, S::Unknown, S::Unknown, S::Unknown, S::Unknown, S::Unknown},
         {{CAP, "Trawler's capabilities (CapEff in /proc/self/status) cannot be read."},
          {YAMA, "Is a directory"},
          {USER, "/200/status: No such file or directory."},
          {USER, "Check that process 200 still runs: press \"Refresh\" and pick it again."},
          {DUMPABLE, "No such file or directory"},
          {NAMESPACE, "Cannot tell which PID namespace process 200 is in"}}},
        {"garbled status lines",
         [](FakeProc& p, SystemView&) {
             // Uid holds a non-number, Gid one field and NSpid none, and there is no ns folder, so
             // User, Dumpable and Namespace cannot be decided.
             p.file("200/status", "PPid:\t1\nUid:\t1000\tx\nGid:\t1000\nNSpid:\n");
             p.remove("200/ns");
             return true;
         },
         {S::Problem, S::Problem, S::Fine, S::Unknown, S::Unknown, S::Unknown},
         {{USER, "/200/status has no readable Uid and Gid lines."}}},
    };
    // Every case starts from a fresh tree in which the target is ours with parent 1. A case whose
    // set-up fails for lack of root is printed and skipped, not failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FakeProc proc(dir.path() / "proc");
        // view is a copy the case may edit, as the root cases do with Uid and CapEff.
        SystemView view = proc.view();
        if (!proc.process(kTarget, FakeProc::kOurUid, FakeProc::kOurUid, 1) ||
            !c.arrange(proc, view)) {
            std::printf("skipped (needs root to give files away): %s\n", c.name);
            continue;
        }
        const std::vector<DoctorCheck> checks = DiagnoseAccess(view, kTarget);
        // Exactly one result per Check, in the enum's order.
        ASSERT_EQ(checks.size(), std::size_t{CHECKS});
        const std::string report = Describe(checks);
        for (int i = 0; i < CHECKS; ++i) {
            EXPECT_EQ(checks[i].State, c.states[i]) << checks[i].Name << "\n" << report;
            // Whatever is not fine says how to fix it.
            EXPECT_EQ(checks[i].Fix.empty(), checks[i].State == S::Fine) << report;
        }
        // text is a copy, so <root> is replaced with this case's fake root without touching the
        // case, and the search restarts from the front after each replacement. The text may be
        // found in either the finding or the fix.
        for (auto [check, text] : c.says) {
            const std::string root = proc.root().string();
            for (auto at = text.find("<root>"); at != std::string::npos; at = text.find("<root>"))
                text.replace(at, 6, root);
            const DoctorCheck& got = checks[check];
            EXPECT_TRUE(got.Finding.find(text) != std::string::npos ||
                        got.Fix.find(text) != std::string::npos)
                << "missing \"" << text << "\" in\n"
                << report;
        }
    }
}

// A target owned by root, seen from the default fake view of user 1000 without the capability.
TEST(PermissionDoctor, ReportListsEveryCheckWithItsFix) {
    TempDir dir;
    FakeProc proc(dir.path() / "proc");
    proc.process(kTarget, 0, 0, 1);
    const std::string report = DoctorReport(kTarget, DiagnoseAccess(proc.view(), kTarget));
    // rfind starting at 0 can only match at position 0, so this checks the report's beginning. It
    // must open with the header, then each check as [PROBLEM] or [fine] with its name and finding,
    // and a Fix line indented under it.
    EXPECT_EQ(report.rfind("Why process 200 cannot be read:\n[PROBLEM] Root: Trawler runs as user "
                           "1000, not as root.\n          Fix: Start Trawler as root: sudo "
                           "/opt/trawler/trawler\n[PROBLEM] CAP_SYS_PTRACE: ",
                           0),
              0u)
        << report;
    EXPECT_NE(report.find("\n[fine]    Yama ptrace scope: No Yama"), std::string::npos) << report;
    EXPECT_NE(report.find("\n[PROBLEM] Same user: Process 200 runs as user 0, Trawler as user "
                          "1000.\n          Fix: Start the emulator as the user"),
              std::string::npos)
        << report;
}

// CapEff is read as hex text of at most 16 digits after a tab. Each of these gives nullopt: no
// value, non-hex digits, a second number, 17 digits that overflow 64 bits, or a longer key that
// merely ends in CapEff.
TEST(PermissionDoctor, CapabilitiesFromAStatusText) {
    EXPECT_EQ(StatusCapEff("Name:\tx\nCapPrm:\t1\nCapEff:\t000001fffeffffff\nCapBnd:\t0\n"),
              kRootCaps);
    EXPECT_EQ(StatusCapEff("CapEff:\t0000000000080000"), kPtraceCap);
    for (const char* bad : {"", "CapEff:\n", "CapEff:\tzz\n", "CapEff:\t1 2\n",
                            "CapEff:\t1ffffffffffffffff\n", "XCapEff:\t1\n"}) {
        EXPECT_EQ(StatusCapEff(bad), std::nullopt) << bad;
    }
}

// The kernel's Yama scope 1 lets us read what we started: the launch keeps the emulator our
// child even in a session of its own.
TEST(PermissionDoctor, ALaunchedProgramDescendsFromUs) {
    // Starts a real practice target, paused, through the launch path, with a temporary folder as
    // its working folder.
    LinuxProcessMemory memory;
    TempDir dir;
    const int pid = memory.launch(TRAWLER_PRACTICE_PATH, {"--paused"}, dir.path().string());
    ASSERT_GT(pid, 0);
    const SystemView view = RealSystemView();
    // Our child descends from us and our own pid counts as descending from us, but our parent does
    // not.
    EXPECT_EQ(DescendsFrom(view, pid), std::optional<bool>(true));
    EXPECT_EQ(DescendsFrom(view, view.Pid), std::optional<bool>(true));
    EXPECT_EQ(DescendsFrom(view, static_cast<int>(::getppid())), std::optional<bool>(false));
    ::kill(pid, SIGTERM);
}

// Runs body as the user nobody in a forked child and returns what it answered; nullopt when the
// child could not drop to nobody, could not answer, or did not end cleanly.
std::optional<std::string> AsNobody(const std::function<std::string()>& body) {
    int pipeFds[2];
    // Close-on-exec: a process the child starts must not hold the pipe open after it answered.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Supplementary groups go first, then the group, then the user: once the user id is no
        // longer 0, the other two calls would be refused. _exit skips the atexit handlers and the
        // stdio buffers copied from the parent.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        // body runs as nobody, and its answer goes back through the pipe.
        const std::string out = body();
        const bool written =
            ::write(pipeFds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeFds[1]);
    // The parent has closed its write end, so the read loop ends at EOF once the child exits;
    // without that close it would wait forever.
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    // A child that could not drop privileges (exit 2), could not write (exit 3), or was killed by
    // a signal gives nullopt.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return got;
}

// This machine has no Yama and the tests run as root, so an unprivileged user is made by
// dropping to nobody in a child, which then asks why it may not read a root process.
TEST(PermissionDoctor, NobodyIsToldWhyARootProcessIsRefused) {
    // Dropping to another user needs root, so any other user skips the test.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to drop to another user";
    }
    PracticeTarget target;
    // In the child: the result of checkAccess on the first line, then one line per check with its
    // state number and finding.
    const std::optional<std::string> answer = AsNobody([&] {
        LinuxProcessMemory memory;
        const int refused = memory.checkAccess(target.pid());
        std::string out = std::to_string(refused) + "\n";
        for (const DoctorCheck& check : DiagnoseAccess(RealSystemView(), target.pid())) {
            out += std::to_string(static_cast<int>(check.State)) + " " + check.Finding + "\n";
        }
        return out;
    });
    ASSERT_TRUE(answer);
    const std::string& got = *answer;

    std::vector<std::string> lines;
    // Splits on newlines; every line the child wrote ends in one, so no text is lost.
    for (std::size_t at = 0, end; (end = got.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(got.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), std::size_t{1 + CHECKS}) << got;
    // The refusal comes back as EPERM or EACCES.
    EXPECT_TRUE(lines[0] == std::to_string(EPERM) || lines[0] == std::to_string(EACCES)) << got;
    auto expect = [&](Check check, S state, const std::string& text) {
        const std::string& line = lines[1 + check];
        // The first two characters of a check's line are its state number and a space.
        EXPECT_EQ(line.substr(0, 2), std::to_string(static_cast<int>(state)) + " ") << got;
        EXPECT_NE(line.find(text), std::string::npos) << got;
    };
    const std::string pid = std::to_string(target.pid());
    expect(ROOT, S::Problem, "Trawler runs as user 65534, not as root.");
    expect(CAP, S::Problem, "Trawler lacks CAP_SYS_PTRACE (CapEff 0000000000000000).");
    expect(USER, S::Problem, "Process " + pid + " runs as user 0, Trawler as user 65534.");
    // The target's status file belongs to root, so who owns it says nothing about dumping, and the
    // check is Unknown.
    expect(DUMPABLE, S::Unknown, "Process " + pid + " runs as root, so the owner of /proc/" + pid);
    // The namespace links are closed to nobody; NSpid is not.
    expect(NAMESPACE, S::Fine, "Process " + pid + " is in Trawler's PID namespace (its NSpid");
}

// A refused hook, one that works, and launches refused or not, all driven through HookSession over
// a fake process layer.
TEST(PermissionDoctor, RefusedHooksAreReportedOnEveryPath) {
    FakeProcessMemory memory;
    ScriptedDialogs dialogs;
    RecordedHookEvents events;
    Preset CurrPreset{};
    CurrPreset.HookType = HOOK_PROCESS;
    CurrPreset.RamSize = 0xFFFF;
    HookSession session(memory, dialogs, events, CurrPreset);

    // addProcess returns the new process so that its access error can be set: process 42 refuses
    // with EPERM.
    memory.addProcess(42, "emu").AccessError = EPERM;
    memory.addProcess(43, "open");
    memory.map(43, 0x10000, 0x10000);
    CurrPreset.RamStart = 0x10000;
    session.HookedProcess = {0, 0, 42, 0};
    // The refused hook returns 1, shows the privilege message and records 42 as refused. Process
    // 43 then hooks with 0 and records nothing.
    EXPECT_EQ(session.InitHook(), 1);
    EXPECT_EQ(dialogs.lastText(), "Cannot get required privilege");
    session.HookedProcess = {0, 0, 43, 0};
    EXPECT_EQ(session.InitHook(), 0);
    EXPECT_EQ(events.Refused, std::vector<int>{42});

    // A launched program that refuses us stays hooked, as launches are, and says why.
    memory.LaunchedAccessError = EACCES;
    // The launched program, numbered 44 by the fake, refuses access. LaunchAndHook still returns 1
    // and reports 44.
    EXPECT_EQ(session.LaunchAndHook("/emu/setuid-emu", ""), 1);
    EXPECT_EQ(events.Refused, (std::vector<int>{42, 44}));
    memory.LaunchedAccessError = 0;
    // A launch that is not refused adds no report.
    EXPECT_EQ(session.LaunchAndHook("/emu/emu", ""), 1);
    EXPECT_EQ(events.Refused, (std::vector<int>{42, 44}));
}

}  // namespace

// A process of our own user that turned dumping off (prctl) refuses us though its /proc/PID
// folder still names that user: the doctor must say so. Run as nobody, so that no capability
// reads it anyway.
TEST(PermissionDoctor, NonDumpableProcessOfOurOwnUserIsNamed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to drop to another user";
    }
    // Each row gives the target's arguments, whether access is refused, the Dumpable state, and a
    // piece of its finding.
    struct Row {
        std::vector<std::string> args;
        bool refused;
        CheckState state;
        std::string finding;
    };
    // The checkout may sit in a folder nobody cannot enter (a 0700 home): nobody runs a copy of
    // the target and its library.
    TempDir folder;
    namespace fs = std::filesystem;
    // The copy lives in a temporary folder opened to everyone: the owner may do all, and group and
    // others may read and execute, the same as 0755.
    const fs::path built(TRAWLER_PRACTICE_PATH);
    const fs::path program = folder.path() / built.filename();
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder.path(), open);
    // The practice program and the core library beside it are both copied into the same folder.
    for (const fs::path& file : {built, built.parent_path() / "libtrawler-practice-core.so"}) {
        fs::copy_file(file, folder.path() / file.filename());
        fs::permissions(folder.path() / file.filename(), open);
    }
    // Started plainly, the target is dumpable and the check is Fine. Started with --not-dumpable,
    // access is refused and the check is a Problem.
    const Row rows[] = {
        {{}, false, S::Fine, " is dumpable: /proc/"},
        {{"--not-dumpable"}, true, S::Problem, " is not dumpable: /proc/"},
    };
    for (const Row& row : rows) {
        const std::optional<std::string> answer = AsNobody([&] {
            // The target is started inside the nobody child, so it runs as the same user as the
            // doctor that examines it.
            PracticeTarget target(row.args, program.string());
            LinuxProcessMemory memory;
            const int access = memory.checkAccess(target.pid());
            const DoctorCheck check = DiagnoseAccess(RealSystemView(), target.pid())[DUMPABLE];
            // The answer is 1 or 0 for refused, then the state number and the finding, with spaces
            // between; the first four characters are compared below.
            const std::string out = std::to_string(access != 0) + " " +
                                    std::to_string(static_cast<int>(check.State)) + " " +
                                    check.Finding;
            // The target is stopped before the child answers, so it does not outlive the child.
            target.stop();
            return out;
        });
        ASSERT_TRUE(answer);
        const std::string& got = *answer;
        EXPECT_EQ(got.substr(0, 4), std::to_string(row.refused) + " " +
                                        std::to_string(static_cast<int>(row.state)) + " ")
            << got;
        EXPECT_NE(got.find(row.finding), std::string::npos) << got;
        if (row.refused) {
            // The refused case also names root as the owner of the status file.
            EXPECT_NE(got.find("/status belongs to user 0"), std::string::npos) << got;
        }
    }
}
