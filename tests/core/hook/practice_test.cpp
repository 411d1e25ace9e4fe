// The hook session, RAM access and dumps against the practice target as a real process.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/base/values.h"
#include "core/hook/dump.h"
#include "core/platform/linux_process_memory.h"
#include "core/settings/preset_store.h"
#include "support/hook_fixture.h"
#include "support/practice_memory.h"
#include "support/practice_target.h"
#include "support/temp_dir.h"

namespace {

// Offsets into the RAM window, read with the sizes the tests use: lives 1 byte, coins 2 bytes,
// score 8 bytes. Mirror is the byte the game copies lives into on its next tick.
constexpr std::uint32_t kLives = 0x1000, kCoins = 0x1002, kScore = 0x1010, kMirror = 0x1018;

// Members are built in declaration order. The session holds references to memory, dialogs, events
// and CurrPreset, so it must come after them, and ram must come after session.
struct RealHook {
    PracticeMemory memory;
    ScriptedDialogs dialogs;
    RecordedHookEvents events;
    Preset CurrPreset{};
    HookSession session{memory, dialogs, events, CurrPreset};
    RamAccess ram{session};

    // Loads a shipped preset file and hooks pid.
    void hook(const char* presetFile, int pid, std::uint32_t ramSize = 0) {
        // ImportPreset returns 1 on success. An ASSERT in this helper only leaves hook(), so a
        // test keeps running after a failed hook unless it checks for that itself.
        ASSERT_EQ(ImportPreset(dialogs, CurrPreset,
                               std::string(TRAWLER_PRESET_FOLDER) + "/" + presetFile),
                  1);
        // RamSize keeps the last offset, not the length: a ramSize of 0x10000 is stored as 0xFFFF.
        // A ramSize of zero keeps the size the preset file gave.
        if (ramSize) {
            CurrPreset.RamSize = ramSize - 1;
        }
        // The pid goes in the third slot and the other fields start at zero.
        session.HookedProcess = {0, 0, static_cast<std::uint32_t>(pid), 0};
        // InitHook returns 0 on success; when it fails, the last dialog says why.
        ASSERT_EQ(session.InitHook(), 0) << dialogs.lastText();
        ASSERT_EQ(session.VerifyHook(), 1);
    }
    // The value starts at zero, so a 1- or 2-byte read leaves the upper bytes zero on a
    // little-endian host. ReadRAM must report exactly size bytes, or the EXPECT fails.
    std::uint64_t read(std::uint32_t offset, std::uint32_t size) {
        std::uint64_t v = 0;
        EXPECT_EQ(ram.ReadRAM(offset, &v, size, CurrPreset.ByteOrder), static_cast<int>(size));
        return v;
    }
};

// The target must appear in the process list with its name, path and a nonzero working set. No
// entry may have an empty name.
TEST(PracticeTarget, ListedAndNamed) {
    PracticeTarget target;
    LinuxProcessMemory memory;
    EXPECT_EQ(memory.moduleName(target.pid()), "trawler-practice");
    bool listed = false;
    for (const ProcessEntry& e : memory.listProcesses()) {
        if (e.Pid == target.pid()) {
            listed = true;
            EXPECT_EQ(e.Name, "trawler-practice");
            EXPECT_EQ(e.Path, TRAWLER_PRACTICE_PATH);
            EXPECT_GT(e.WorkingSet, 0u);
        }
        EXPECT_FALSE(e.Name.empty());
    }
    EXPECT_TRUE(listed);
}

// Another user's emulator is listed by its name and marked, not left out: the user must see it
// to learn why it cannot be hooked. The test drops to nobody to look at a root process.
TEST(PracticeTarget, AnotherUsersProcessIsListedAsUnreadable) {
    // Changing to another uid needs root, so without it the test is skipped, not failed.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to drop to another user";
    }
    PracticeTarget target;
    int fds[2];
    // The pipe carries the child's view of the list back to the parent. Only the child's exit
    // status tells whether it managed to drop privileges.
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    // The child drops supplementary groups, then the gid, then the uid. Once setuid succeeds the
    // process can no longer change its groups or gid, so this order is required. Exit code 2 means
    // the drop failed.
    if (child == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        // Stays "absent" when the pid is not listed. Otherwise it becomes the listing kind as a
        // number, then the name, then the path in brackets.
        std::string out = "absent";
        for (const ProcessEntry& e : LinuxProcessMemory().listProcesses()) {
            if (e.Pid == target.pid()) {
                out = std::to_string(static_cast<int>(e.Listing)) + " " + e.Name + " [" + e.Path +
                      "]";
            }
        }
        // Exit code 3 marks a short write, so the parent can tell it apart from a failed drop.
        const bool written = ::write(fds[1], out.data(), out.size()) == ssize_t(out.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(fds[1]);
    // The parent has closed its write end, so this read loop ends at EOF once the child exits.
    std::string got;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The status is checked only after the output is drained, and got is printed with any failure.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << got;
    // A process that cannot be read is still listed under its name, but with an empty path.
    EXPECT_EQ(
        got, std::to_string(static_cast<int>(ProcessListing::Unreadable)) + " trawler-practice []");
}

TEST(PracticeTarget, StaticAndPointerPresetsReadAndWrite) {
    // The static and pointer presets must give the same results against the same default layout.
    for (const char* preset : {"practice-le.preset", "practice-pointer.preset"}) {
        SCOPED_TRACE(preset);
        // Each preset gets a fresh target and hook, so a write in one pass cannot affect the next.
        PracticeTarget target({"--ram-size", "0x10000"});
        RealHook h;
        h.hook(preset, target.pid(), 0x10000);
        EXPECT_EQ(h.events.Titles.back(), "Trawler v1.05 - trawler-practice");
        target.send("step 20");
        // Each value read through the hook is compared with the value the target reports about
        // itself.
        EXPECT_EQ(h.read(kLives, 1), target.value("lives"));
        EXPECT_EQ(h.read(kCoins, 2), target.value("coins"));
        EXPECT_EQ(h.read(kScore, 8), target.value("score"));

        // An outside write reaches the game: its next tick copies lives into the mirror.
        EXPECT_EQ(h.ram.WriteRAM(kLives, 7, 1, 0), 1);
        target.send("step");
        EXPECT_EQ(target.value("mirror"), 7u);
        EXPECT_EQ(h.ram.WriteRAM(kScore, 0x1122334455667788, 8, 0), 8);
        EXPECT_EQ(target.value("score"), 0x1122334455667788u);
        // Never past the RAM window, though the process has memory there.
        EXPECT_EQ(h.ram.WriteRAM(0x10000, 1, 1, 0), 0);
        // None of these reads or writes may raise a dialog.
        EXPECT_TRUE(h.dialogs.shown.empty());
    }
}

TEST(PracticeTarget, ByteOrders) {
    {
        // In the swapped layout, the 1- and 2-byte values come back as plain numbers through the
        // preset's own handling.
        PracticeTarget target({"--layout", "swapped", "--ram-size", "0x10000"});
        RealHook h;
        h.hook("practice-swapped.preset", target.pid(), 0x10000);
        target.send("coins 300");
        EXPECT_EQ(h.read(kLives, 1), 3u);
        EXPECT_EQ(h.read(kCoins, 2), 300u);
        EXPECT_EQ(h.ram.WriteRAM(kLives, 5, 1, 1), 1);
        EXPECT_EQ(target.value("lives"), 5u);
    }
    {
        PracticeTarget target({"--layout", "be", "--ram-size", "0x10000"});
        RealHook h;
        h.hook("practice-be.preset", target.pid(), 0x10000);
        target.send("coins 300");
        // Big-endian RAM: the caller swaps value bytes.
        EXPECT_EQ(FlipBytes(h.read(kCoins, 2), 2), 300u);
        EXPECT_EQ(h.ram.WriteRAM(kCoins, FlipBytes(1234, 2), 2, 2), 2);
        EXPECT_EQ(target.value("coins"), 1234u);
    }
}

TEST(PracticeTarget, NdsMarkerAtAMovingAddress) {
    // The preset finds the RAM by a marker. After the hook, the start is pinned at the target's
    // ram address plus 0x100 as a static start, and this counts as one preset change.
    PracticeTarget target({"--layout", "nds", "--ram-size", "0x10000"});
    RealHook h;
    h.hook("practice-nds.preset", target.pid(), 0x10000);
    EXPECT_EQ(h.read(kLives, 1), 3u);
    const std::uint64_t ram = target.value("ram");
    EXPECT_EQ(h.CurrPreset.RamStart, ram + 0x100);
    EXPECT_EQ(h.CurrPreset.RamStartType, RAMSTART_STATIC);
    EXPECT_EQ(h.events.PresetChanges, 1);
}

TEST(PracticeTarget, DumpsMatchTheGame) {
    PracticeTarget target({"--ram-size", "0x20000"});
    target.send("step 37");
    TempDir dir;
    RealHook h;
    h.hook("practice-le.preset", target.pid(), 0x20000);
    RamInfoData RamInfo;
    (void)SetFieldText(RamInfo.New.DumpPath, dir.file("ram1.bin"));
    (void)SetFieldText(RamInfo.New.MapPath, dir.file("ram1.map"));
    RamInfo.New.ValueSize = 4;
    // A RAM-only dump returns its byte count: exactly the 0x20000-byte window.
    ASSERT_EQ(DumpRAM(h.ram, h.session, RamInfo), 0x20000u) << h.dialogs.lastText();
    const auto dump = ReadBytes(dir.file("ram1.bin"));
    ASSERT_EQ(dump.size(), 0x20000u);
    std::uint64_t score = 0;
    // The 8 score bytes are copied as raw memory. This matches only because the preset is
    // little-endian and so is the host.
    std::memcpy(&score, dump.data() + kScore, 8);
    EXPECT_EQ(score, target.value("score"));
    EXPECT_EQ(dump[kMirror], target.value("mirror"));

    // The whole process: the RAM is one of the regions, its bytes at the offset the map gives.
    h.CurrPreset.FullProcess = 1;
    (void)SetFieldText(RamInfo.New.DumpPath, dir.file("ram2.bin"));
    (void)SetFieldText(RamInfo.New.MapPath, dir.file("ram2.map"));
    DumpStats stats;
    const std::uint32_t size = DumpRAM(h.ram, h.session, RamInfo, &stats);
    // The full-process dump holds more than the RAM window, so its size must exceed 0x20000.
    ASSERT_GT(size, 0x20000u) << h.dialogs.lastText();
    const auto full = ReadBytes(dir.file("ram2.bin"));
    const auto mapBytes = ReadBytes(dir.file("ram2.map"));
    ASSERT_EQ(full.size(), size);
    // A 64-bit process has its libraries and stack above 4 GiB: the map takes the wide form.
    EXPECT_EQ(RamInfo.New.HasMap, MAP_WIDE);
    bool found = false;
    bool above = false;
    // The map entry at address 0x10000000 is treated as the RAM region. Its Offset gives where
    // that region's bytes start inside the dump file.
    for (const WideMapEntry& e : MapEntries(mapBytes.data(), mapBytes.size(), RamInfo.New.HasMap)) {
        // Any region above 32-bit addresses is the reason the map has to use its wide form.
        above = above || e.Address > 0xFFFFFFFFu;
        if (e.Address == 0x10000000) {
            found = true;
            ASSERT_LE(e.Offset + e.Size, full.size());
            EXPECT_EQ(full[e.Offset + kMirror], target.value("mirror"));
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(above);
    std::printf("full-process dump: %u bytes, %d unreadable mappings skipped\n", size,
                stats.SkippedUnreadable);
}

// Kills the target after a number of reads, so it ends in the middle of a dump.
class KillingMemory : public PracticeMemory {
  public:
    // reads is how many reads get through before the kill.
    KillingMemory(int pid, int reads) : pid_(pid), left_(reads) {}
    IoResult read(int pid, std::uint64_t address, void* buffer, std::size_t size) override {
        // The counter is decremented after the test. With reads = 2, reads one and two pass (2→1,
        // 1→0) and the third kills first. The counter then goes negative, so the kill happens
        // once.
        if (left_-- == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        // The read is still passed on after the kill, so it meets a process that has ended.
        return PracticeMemory::read(pid, address, buffer, size);
    }

  private:
    int pid_;
    int left_;
};

TEST(PracticeTarget, TargetEndingDuringADump) {
    PracticeTarget target;
    TempDir dir;
    KillingMemory memory(target.pid(), 2);  // the hook's check, the first region, then gone
    ScriptedDialogs dialogs;
    RecordedHookEvents events;
    Preset CurrPreset{};
    ASSERT_EQ(ImportPreset(dialogs, CurrPreset,
                           std::string(TRAWLER_PRESET_FOLDER) + "/practice-le.preset"),
              1);
    // A full-process dump walks the regions one read at a time, so the kill lands in the middle of
    // the walk.
    CurrPreset.FullProcess = 1;
    HookSession session(memory, dialogs, events, CurrPreset);
    RamAccess ram(session);
    session.HookedProcess = {0, 0, static_cast<std::uint32_t>(target.pid()), 0};
    ASSERT_EQ(session.InitHook(), 0);
    RamInfoData RamInfo;
    (void)SetFieldText(RamInfo.New.DumpPath, dir.file("ram1.bin"));
    (void)SetFieldText(RamInfo.New.MapPath, dir.file("ram1.map"));
    // A dump that loses its process returns 0, shows the "no longer valid" message and leaves
    // neither the dump nor the map file behind.
    EXPECT_EQ(DumpRAM(ram, session, RamInfo), 0u);
    EXPECT_EQ(dialogs.lastText(), "ProcessID no longer valid. Unable to read memory (DumpRAM, 1)");
    EXPECT_FALSE(std::filesystem::exists(dir.file("ram1.bin")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("ram1.map")));
}

// Run as nobody, InitHook must refuse with a privilege message and keep hProcess at 0. The child
// reports the outcome through its exit code, where 0 means it was refused.
TEST(PracticeTarget, UnprivilegedUserCannotHook) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to drop to another user";
    }
    PracticeTarget target;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        RealHook h;
        // The preset is set up by hand rather than imported: a process hook with a 64 KiB window
        // (RamSize 0xFFFF).
        h.CurrPreset.HookType = HOOK_PROCESS;
        h.CurrPreset.RamSize = 0xFFFF;
        h.session.HookedProcess = {0, 0, static_cast<std::uint32_t>(target.pid()), 0};
        const bool refused = h.session.InitHook() == 1 &&
                             h.dialogs.lastText() == "Cannot get required privilege" &&
                             h.session.HookedProcess.hProcess == 0;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an unprivileged user could read the target";
}

TEST(PracticeTarget, LaunchedProgramRunsInItsFolder) {
    TempDir dir;
    LinuxProcessMemory memory;
    // launch returns the new pid, or a negative value when the program cannot start.
    const int pid = memory.launch(TRAWLER_PRACTICE_PATH, {}, dir.path().string());
    ASSERT_GT(pid, 0);
    // The name may not show up at once, so this polls up to 100 times 10 ms, about one second.
    for (int i = 0; i < 100 && memory.moduleName(pid).empty(); ++i) {
        ::usleep(10000);
    }
    EXPECT_EQ(memory.moduleName(pid), "trawler-practice");
    std::error_code ec;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec),
              dir.path());
    // A session id equal to the pid means the launched program leads a session of its own.
    EXPECT_EQ(::getsid(pid), pid);  // a session of its own
    ::kill(pid, SIGTERM);
    EXPECT_LT(memory.launch("/no/such/program", {}, ""), 0);
}

TEST(ProcFiles, MapsLinesAndWineNames) {
    // The size comes from end minus start: 0x7f00c000 − 0x7f00a000 = 0x2000. A line with no path
    // leaves the name empty.
    auto r = ParseMapsLine("7f00a000-7f00c000 rw-p 00000000 00:00 0 ");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Base, 0x7f00a000u);
    EXPECT_EQ(r->Size, 0x2000u);
    EXPECT_EQ(r->Protection, PROT_FLAG_READWRITE);
    EXPECT_FALSE(r->Unreadable);
    r = ParseMapsLine("10000-11000 r-xp 00000000 08:01 1234 /usr/bin/emu");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Protection, PROT_FLAG_EXECUTE_READ);
    EXPECT_EQ(r->Name, "/usr/bin/emu");
    // A shared mapping of a device file is marked unreadable.
    r = ParseMapsLine("20000-21000 rw-s 00000000 00:05 99 /dev/dri/renderD128");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Unreadable);
    r = ParseMapsLine("20000-21000 ---p 00000000 00:00 0");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Protection, PROT_FLAG_NOACCESS);
    // A line that cannot be parsed gives an empty result.
    EXPECT_FALSE(ParseMapsLine("garbage"));

    using namespace std::string_literals;
    // The program name comes from the executable path plus the NUL-separated argument list. Under
    // wine it becomes the base name of the Windows program, whether that path uses backslashes or
    // slashes. When the argument is no program, as with "--version", the name stays "wine".
    EXPECT_EQ(ProgramName("/usr/bin/emu", "emu\0--x\0"s), "emu");
    EXPECT_EQ(ProgramName("/usr/lib/wine/wine64-preloader",
                          "wine64\0C:\\Games\\Project64\\Project64.exe\0"s),
              "Project64.exe");
    EXPECT_EQ(ProgramName("/usr/bin/wine", "wine\0/home/u/pcsx.EXE\0-x\0"s), "pcsx.EXE");
    EXPECT_EQ(ProgramName("/usr/bin/wine", "wine\0--version\0"s), "wine");
}

// An exited process that its parent has not reaped yet has no memory: gone, not refusing us.
TEST(ProcFiles, ZombieIsGone) {
    // StatState returns the state character after the process name. Case two shows it skips past a
    // ") " inside the name. Input without that form gives '\0'.
    EXPECT_EQ(StatState("42 (emu) S 1 42"), 'S');
    EXPECT_EQ(StatState("42 (a) b) Z 1 42"), 'Z');  // the name may hold ") "
    EXPECT_EQ(StatState("garbage"), '\0');
    PracticeTarget target;
    LinuxProcessMemory memory;
    EXPECT_EQ(ProcessLifeOf(target.pid()), ProcessLife::Running);
    ::kill(target.pid(), SIGKILL);
    siginfo_t info{};
    // WNOWAIT waits for the exit but does not reap, so the target stays a zombie for the next two
    // checks.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(target.pid()), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(ProcessLifeOf(target.pid()), ProcessLife::Ended);
    EXPECT_EQ(memory.checkAccess(target.pid()), ESRCH);
    const int pid = target.pid();
    // stop() reaps the target, after which its pid is Absent and not merely Ended.
    target.stop();
    EXPECT_EQ(ProcessLifeOf(pid), ProcessLife::Absent);
    EXPECT_EQ(memory.checkAccess(pid), ESRCH);
}

}  // namespace
