// trawler-cli as a user runs it, against the practice target.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "cli/cli_runner.h"
#include "core/chain/search_chain.h"
#include "core/chain/step_trash.h"
#include "core/cheats/cheat_db.h"
#include "core/cheats/code_text.h"
#include "core/hook/dump.h"
#include "core/hook/modules.h"
#include "core/platform/linux_process_memory.h"
#include "core/search/search_file.h"
#include "core/search/search_params.h"
#include "core/settings/preset_store.h"
#include "support/hook_fixture.h"
#include "support/practice_target.h"

namespace {

// One chain, started by the CLI, is carried on both by later CLI runs and by the window's
// SearchChain, since both keep it in the same dump folder.
TEST(Cli, LivesFoundFromTheCommandLine) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    CliRun r =
        cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 268435456 is 0x10000000, the RAM base the practice preset hooks.
    EXPECT_NE(r.out.find("\"ram_base\": 268435456"), std::string::npos) << r.out;

    // Two bytes hold 3: the lives at 0x1000 and another byte that lose leaves alone. After lose,
    // only the lives match 2.
    r = cli.run({"search", "known value", "3", "--size", "1", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "step 1: 2 results\n");
    target.send("lose");
    // The search type is matched whatever its case.
    r = cli.run({"search", "Known Value", "2", "--size", "1", "--pid", pid, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"step\": 2, \"results\": 1}\n");
    r = cli.run({"results", "--json", "--view", "dec"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Rows list the newest step first: address 4096 (0x1000) held 2 at step 2 and 3 at step 1.
    EXPECT_EQ(r.out,
              "{\"results\": 1, \"steps\": [2, 1], \"rows\": [{\"address\": 4096, \"values\": "
              "[\"2\", \"3\"]}]}\n");

    // The window goes on with the same chain.
    ConfigData settings{};
    (void)SetFieldText(settings.DumpFolder, cli.file("Searches") + "/");
    // RestoreChain reads the chain file the CLI left in the Searches folder, so it finds both
    // steps.
    FakeHook fake;
    SearchChain chain(fake.session, fake.ram, settings);
    ASSERT_TRUE(chain.RestoreChain());
    EXPECT_EQ(chain.Steps(), 2u);

    // undo drops step 2 and reports step 1's two results again.
    r = cli.run({"undo"});
    EXPECT_EQ(r.out, "step 1: 2 results\n");
    r = cli.run({"export", "--format", "codes", cli.file("codes.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    r = cli.run({"read", "0x1000", "--size", "1", "--pid", pid});
    // undo changes only the chain: the lives in the target still read 2.
    EXPECT_EQ(r.out, "0x02 2\n");
}

// An address is hexadecimal as results print it, with or without 0x; messages name
// the console address, and the process address when it helps.
TEST(Cli, AddressesAreHexadecimalAsPrinted) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    const std::string gba = ChangedPreset(cli, "practice-le.preset", "gba.preset", [](Preset& p) {
        p.GameSystem = SYSTEM_GBA_WRAM;
        // RamSize holds the last offset, not a count: 0x3FFFF gives the range 0x02000000 to
        // 0x0203FFFF named in the message below.
        p.RamSize = 0x3FFFF;
    });
    ASSERT_EQ(cli.run({"hook", "--preset", gba, "--pid", pid}).status, 0);
    ASSERT_EQ(cli.run({"search", "known value", "3", "--new", "--pid", pid}).status, 0);
    target.send("lose");
    ASSERT_EQ(cli.run({"search", "known value", "2", "--pid", pid}).status, 0);
    CliRun r = cli.run({"results"});
    // Results print the console address: offset 0x1000 plus the GBA base 0x02000000.
    ASSERT_NE(r.out.find("\n02001000 "), std::string::npos) << r.out;
    r = cli.run({"write", "02001000", "0x63", "--size", "1", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(target.value("lives"), 0x63u);
    // The plain offset and the full console address name the same byte.
    EXPECT_EQ(cli.run({"read", "1000", "--size", "1", "--pid", pid}).out, "0x63 99\n");
    EXPECT_EQ(cli.run({"read", "0x02001000", "--size", "1", "--pid", pid}).out, "0x63 99\n");

    r = cli.run({"read", "02040000", "--size", "1", "--pid", pid});
    // 02040000 is one past the last address, 0x0203FFFF, so it is refused as an argument with
    // status 2.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("0x02040000 lies beyond the RAM (0x02000000 to 0x0203FFFF)"),
              std::string::npos)
        << r.err;

    // The same GBA window placed at process address 0x20000000, where the practice target maps
    // nothing.
    const std::string nowhere =
        ChangedPreset(cli, "practice-le.preset", "nowhere.preset", [](Preset& p) {
            p.GameSystem = SYSTEM_GBA_WRAM;
            p.RamSize = 0x3FFFF;
            p.RamStart = 0x20000000;
        });
    // RAM where nothing is mapped: refused at hook, with where it looked.
    r = cli.run({"hook", "--preset", nowhere, "--pid", pid});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot hook: nothing is mapped at its RAM start 20000000"),
              std::string::npos)
        << r.err;
}

// A PlayStation address names the same RAM under each of its prefixes, whatever the size: the
// cached 80xxxxxx, the uncached A0xxxxxx, the plain offset and a byte code's 3xxxxxxx.
TEST(Cli, PlayStationAddressesAtEverySize) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    const std::string psx = ChangedPreset(cli, "practice-le.preset", "psx.preset", [](Preset& p) {
        p.GameSystem = SYSTEM_PSX;
        // RamSize 0x1FFFFF gives 2 MiB, from 0x80000000 to 0x801FFFFF.
        p.RamSize = 0x1FFFFF;
    });
    ASSERT_EQ(cli.run({"hook", "--preset", psx, "--pid", pid}).status, 0);
    // Eight bytes are written at offset 0x100010, lowest first: 0x11 at 100010 up to 0x88 at
    // 100017.
    target.send("set 100010 8 8877665544332211");
    // Each size reads from an offset chosen so the low byte is known. For size 2, offset 100012
    // holds 0x33 then 0x44, read little-endian as 0x4433 = 17459.
    const struct {
        const char* size;
        const char* offset;  // below the prefix
        const char* out;
    } sizes[] = {
        {"1", "100013", "0x44 68\n"},
        {"2", "100012", "0x4433 17459\n"},
        {"4", "100010", "0x44332211 1144201745\n"},
        {"8", "100010", "0x8877665544332211 9833440827789222417\n"},
    };
    for (const auto& c : sizes) {
        // Each offset takes four prefixes, so every size is read at 80, A0, 00 and 30 and must
        // give one answer.
        for (const char* prefix : {"80", "A0", "00", "30"}) {
            const std::string address = prefix + std::string(c.offset);
            SCOPED_TRACE(address + " --size " + c.size);
            const CliRun r = cli.run({"read", address, "--size", c.size, "--pid", pid});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, c.out);
        }
    }
    CliRun r = cli.run({"write", "A0100013", "0x2A", "--size", "1", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    // The byte written through A0100013 is the top byte of the four read at 80100010: 0x2A332211 =
    // 707994129.
    EXPECT_EQ(cli.run({"read", "80100010", "--pid", pid}).out, "0x2A332211 707994129\n");
    // A message names the address as it was typed.
    r = cli.run({"read", "80200000", "--size", "1", "--pid", pid});
    // 80200000 is one past 0x801FFFFF. The message keeps the 80 prefix the address was typed with.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("0x80200000 lies beyond the RAM (0x80000000 to 0x801FFFFF)"),
              std::string::npos)
        << r.err;
}

// A printed error is a failed command.
TEST(Cli, FailuresExitWithOne) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    CliRun r = cli.run({"dump", cli.file("missing/ram.bin"), "--pid", pid});
    // The missing folder is not made: the dump fails with status 1 and leaves no file.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Unable to open/create file"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(cli.file("missing/ram.bin")));

    // Two steps, so the undo below has a step to drop.
    ASSERT_EQ(cli.run({"search", "known value", "3", "--size", "1", "--pid", pid}).status, 0);
    ASSERT_EQ(cli.run({"search", "known value", "3", "--size", "1", "--pid", pid}).status, 0);
    // With file modes honoured, even a root test run cannot write in the read-only folder, so the
    // dump fails.
    cli.honourFileModes(true);
    std::filesystem::create_directory(cli.file("readonly"));
    ::chmod(cli.file("readonly").c_str(), 0555);
    r = cli.run({"dump", cli.file("readonly/ram.bin"), "--pid", pid});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string chainFile = cli.file("Searches/trawler-chain.txt");
    // The chain file's bytes before the undo, to show that a failed undo writes nothing.
    const auto chain = ReadBytes(chainFile);
    ::chmod(cli.file("Searches").c_str(), 0555);
    r = cli.run({"undo"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Unable to write the search chain file"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(chainFile), chain);
    ::chmod(cli.file("Searches").c_str(), 0755);
    cli.honourFileModes(false);
    // The failed undo kept both steps: this one still finds step 2 to drop and reports step 1.
    EXPECT_EQ(cli.run({"undo"}).out, "step 1: 2 results\n");

    // A preset that searches dump files: the command line says why it cannot.
    const std::string file = ChangedPreset(cli, "practice-le.preset", "file.preset",
                                           [](Preset& p) { p.HookType = HOOK_FILE; });
    // A File hook is accepted when hooking; only the search refuses it, naming the hook type.
    ASSERT_EQ(cli.run({"hook", "--preset", file, "--pid", pid}).status, 0);
    r = cli.run({"search", "known value", "3", "--pid", pid});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Hook Type \"File\""), std::string::npos) << r.err;

    // Trw.cfg that cannot be saved.
    Cli blocked;
    // A folder named Trw.cfg cannot be saved as the settings file, so the hook fails.
    std::filesystem::create_directory(blocked.file("Trw.cfg"));
    r = blocked.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error"), std::string::npos) << r.err;
}

// An ended process is gone, not a privilege problem.
TEST(Cli, EndedProcessIsGone) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    ::kill(target.pid(), SIGKILL);  // not reaped yet: a zombie
    // Until the zombie is seen as ended, the pid could still look alive, so the test waits for
    // ProcessLifeOf to say so.
    ASSERT_TRUE(Eventually([&] { return ProcessLifeOf(target.pid()) == ProcessLife::Ended; }));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"read", "1000", "--pid", pid},
          std::vector<std::string>{"hook", "--preset", PresetFile("practice-le.preset"), "--pid",
                                   pid},
          std::vector<std::string>{"search", "known value", "3", "--pid", pid}}) {
        const CliRun r = cli.run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        // Each command gives the same one-line message rather than a privilege error.
        EXPECT_EQ(r.err, "trawler-cli: process " + pid + " has ended\n") << args[0];
    }
    // Once stopped, the pid is gone altogether, and the message changes to "is not running".
    target.stop();
    const CliRun r = cli.run({"read", "1000", "--pid", pid});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "trawler-cli: process " + pid + " is not running\n");
}

// A copy of the practice target under a name no other test's process has, with the preset that
// names it.
struct NamedPractice {
    // The copied program's path and the preset file that names it.
    std::string program, preset;
};
NamedPractice PracticeNamedForTest(const Cli& cli) {
    namespace fs = std::filesystem;
    const fs::path built(TRAWLER_PRACTICE_PATH);
    // The test runner's own pid makes the name differ from any other test's, so a hook by name
    // sees only this test's processes.
    const std::string name = "prac-" + std::to_string(::getpid());
    fs::copy_file(built, cli.file(name));
    // The practice core library is copied beside the program.
    fs::copy_file(built.parent_path() / "libtrawler-practice-core.so",
                  cli.file("libtrawler-practice-core.so"));
    // The preset finds its process by ProcessName, set here to the copy's name.
    const std::string preset =
        ChangedPreset(cli, "practice-le.preset", "named.preset",
                      [&](Preset& p) { (void)SetFieldText(p.ProcessName, name); });
    return {cli.file(name), preset};
}

// The commands after a hook go to the process it hooked, not to another of the same program,
// and say so once it has ended; a hook never chooses between two by itself.
TEST(Cli, CommandsGoToTheHookedProcess) {
    Cli cli;
    const NamedPractice named = PracticeNamedForTest(cli);
    PracticeTarget first({}, named.program);
    PracticeTarget second({}, named.program);
    const std::string a = std::to_string(first.pid()), b = std::to_string(second.pid());
    // Two processes match and no --pid chooses between them, so the hook fails, lists both and
    // saves no settings.
    CliRun r = cli.run({"hook", "--preset", named.preset});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("2 processes of \"prac-"), std::string::npos) << r.err;
    for (const std::string& pid : {a, b}) {
        // Each line gives the pid, two spaces and the process's command line, here ending in
        // --paused.
        EXPECT_NE(r.err.find(pid + "  " + named.program + " --paused\n"), std::string::npos)
            << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(cli.file("Trw.cfg")));

    ASSERT_EQ(cli.run({"hook", "--preset", named.preset, "--pid", b}).status, 0);
    // Later commands without --pid go only to the hooked process b: the first target keeps its 3
    // lives.
    r = cli.run({"write", "1000", "99", "--size", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(second.value("lives"), 0x63u);
    EXPECT_EQ(first.value("lives"), 3u);
    EXPECT_EQ(cli.run({"read", "1000", "--size", "1"}).out, "0x63 99\n");
    ASSERT_EQ(cli.run({"search", "known value", "99", "--size", "1"}).status, 0);

    // Once b stops, each command fails, naming b and its program, and none falls over to the other
    // process.
    second.stop();
    for (const std::vector<std::string>& args : {std::vector<std::string>{"read", "1000"},
                                                 {"write", "1000", "1"},
                                                 {"search", "known value", "99", "--size", "1"}}) {
        r = cli.run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, "trawler-cli: the hooked process " + b + " (" +
                             std::filesystem::path(named.program).filename().string() +
                             ") has ended; hook again\n")
            << args[0];
    }
    EXPECT_EQ(first.value("lives"), 3u);
    // Another hook chooses again: the one left.
    r = cli.run({"hook", "--preset", named.preset});
    ASSERT_EQ(r.status, 0) << r.err;
    // With one process left, a hook by name takes it.
    EXPECT_NE(r.out.find("(process " + a + ")"), std::string::npos) << r.out;
}

// A refused hook leaves the working preset and the hooked process as they were, and a failed
// read says why.
TEST(Cli, RefusedHookKeepsWhatWasHooked) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    // The settings as the good hook saved them.
    const auto settings = ReadBytes(cli.file("Trw.cfg"));
    // Refused at hook: RAM where nothing is mapped; a DS preset whose marker is nowhere.
    const std::string refused[] = {
        ChangedPreset(cli, "practice-le.preset", "nowhere.preset",
                      [](Preset& p) {
                          (void)SetFieldText(p.Name, "Nowhere");
                          p.RamStart = 0x20000000;
                      }),
        ChangedPreset(cli, "practice-le.preset", "nds.preset",
                      [](Preset& p) {
                          (void)SetFieldText(p.Name, "No DS here");
                          p.GameSystem = SYSTEM_NDS;
                          p.RamSize = 0x3FFFFF;
                      }),
    };
    // Each refused hook exits 1 and leaves Trw.cfg byte for byte as it was. Reads still reach the
    // earlier hook's RAM, where 0x1000 holds 3 lives.
    for (const std::string& preset : refused) {
        SCOPED_TRACE(preset);
        CliRun r = cli.run({"hook", "--preset", preset, "--pid", pid});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(ReadBytes(cli.file("Trw.cfg")), settings);
        r = cli.run({"read", "1000", "--size", "1", "--pid", pid});
        EXPECT_EQ(r.out, "0x03 3\n") << r.err;
    }

    const std::string full = ChangedPreset(cli, "practice-le.preset", "full.preset",
                                           [](Preset& p) { p.FullProcess = 1; });
    // A whole-process hook takes 1000 as a process address, where nothing is mapped. read's
    // default size is 4 bytes.
    ASSERT_EQ(cli.run({"hook", "--preset", full, "--pid", pid}).status, 0);
    const CliRun r = cli.run({"read", "1000", "--pid", pid});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "trawler-cli: cannot read 4 bytes at 0x00001000: nothing is mapped there\n");
}

// The RAM size hook prints is what a dump takes.
TEST(Cli, HookPrintsTheDumpSize) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    CliRun r = cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    // The preset is imported here too, so its dump size can be worked out the way the window does.
    ScriptedDialogs dialogs;
    Preset p{};
    ASSERT_EQ(ImportPreset(dialogs, p, PresetFile("practice-le.preset")), 1);
    // The size that hook prints must equal WindowDumpSize.
    EXPECT_NE(r.out.find(", " + std::to_string(WindowDumpSize(p)) + " bytes,"), std::string::npos)
        << r.out;
    const std::string full = ChangedPreset(cli, "practice-le.preset", "full.preset",
                                           [](Preset& q) { q.FullProcess = 1; });
    r = cli.run({"hook", "--preset", full, "--pid", pid, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The number follows the 12 characters of "ram_size", its quotes, the colon and a space.
    const auto at = r.out.find("\"ram_size\": ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // A whole process reaches at least 8 MiB.
    EXPECT_GE(std::stoull(r.out.substr(at + 12)), 8u << 20) << r.out;
}

// hook names the byte order and the system; --json keeps the numbers and adds the names.
TEST(Cli, HookNamesByteOrderAndSystem) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    // Each case gives the system and byte order to set, the text line hook must print, and the
    // names --json adds.
    const struct {
        std::uint32_t system, order;
        const char* text;
        const char *orderName, *systemName;
    } cases[] = {
        {SYSTEM_GBA_WRAM, BYTEORDER_LITTLE, ", little-endian, system Gameboy Advance (WRAM)\n",
         "little-endian", "gba-wram"},
        {SYSTEM_N64, BYTEORDER_LITTLE_BIG_SYS,
         ", little-endian words of a big-endian console, system Nintendo 64\n",
         "little-endian words of a big-endian console", "n64"},
        {SYSTEM_PS2, BYTEORDER_BIG, ", big-endian, system Playstation 2\n", "big-endian", "ps2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemName);
        // The same preset file is overwritten for each case.
        const std::string preset =
            ChangedPreset(cli, "practice-le.preset", "named.preset", [&](Preset& p) {
                p.GameSystem = c.system;
                p.ByteOrder = c.order;
            });
        CliRun r = cli.run({"hook", "--preset", preset, "--pid", pid});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
        r = cli.run({"hook", "--preset", preset, "--pid", pid, "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The JSON gives each number first, then its name.
        EXPECT_NE(
            r.out.find("\"byte_order\": " + std::to_string(c.order) + ", \"byte_order_name\": \"" +
                       c.orderName + "\", \"system\": " + std::to_string(c.system) +
                       ", \"system_name\": \"" + c.systemName + "\""),
            std::string::npos)
            << r.out;
    }
}

// A result becomes a kept code from the command line: export writes whole code lines, cheats add
// keeps them after the Cheat page's checks, and a "Full Process" preset is made without the
// window.
TEST(Cli, AResultBecomesACode) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    const std::string gba = ChangedPreset(cli, "practice-le.preset", "gba.preset", [](Preset& p) {
        p.GameSystem = SYSTEM_GBA_WRAM;
        p.RamSize = 0x3FFFF;
    });
    ASSERT_EQ(cli.run({"hook", "--preset", gba, "--pid", pid}).status, 0);
    ASSERT_EQ(cli.run({"search", "known value", "3", "--new", "--pid", pid}).status, 0);
    target.send("lose");
    ASSERT_EQ(cli.run({"search", "known value", "2", "--pid", pid}).status, 0);
    CliRun r = cli.run({"export", "--format", "codes", cli.file("codes.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto bytes = ReadBytes(cli.file("codes.txt"));
    const std::string codes(bytes.begin(), bytes.end());
    // One result, as a whole code line: console address 02001000 and the value 2 in eight hex
    // digits.
    EXPECT_EQ(codes, "02001000 00000002\n");

    // game.trw does not exist yet; each refusal below must leave it uncreated.
    const std::string db = cli.file("game.trw");
    // Refused, with the reason, and no database made.
    r = cli.run({"cheats", "add", db, "Lives", "02001000 00000063"});
    // A new database has no system of its own yet, so --system is needed.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("a new database needs --system"), std::string::npos) << r.err;
    // "0200100 63" falls short of the 16 digits a GBA code needs.
    r = cli.run({"cheats", "add", db, "Lives", "0200100 63", "--system", "gba-wram"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"Lives\" was not added to " + db + ": PS2/GBA codes are 16 digits"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(db));

    r = cli.run({"cheats", "add", db, "Lives", "02001000 00000063", "--system", "gba-wram"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The database is made with the code's system, which the message names.
    EXPECT_EQ(r.out, "added \"Lives\" (1 code line, Gameboy Advance WRAM (0200)) to " + db + "\n");
    const auto saved = ReadBytes(db);
    // Names compare without case, so "lives" clashes with "Lives".
    r = cli.run({"cheats", "add", db, "lives", "02001000 00000001"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("already holds a code named \"lives\""), std::string::npos) << r.err;
    // The database keeps GBA codes, so an n64 code is refused.
    r = cli.run({"cheats", "add", db, "Coins", "12001002 000003E7", "--system", "n64"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("holds Gameboy Advance (WRAM) codes, not Nintendo 64"), std::string::npos)
        << r.err;
    // Neither refusal wrote to the database.
    EXPECT_EQ(ReadBytes(db), saved);
    // Two lines, one an argument.
    r = cli.run({"cheats", "add", db, "Coins", "12001002 000003E7", "02001000 00000009"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The database's own system served, so no --system was needed, and both names list unticked.
    EXPECT_EQ(cli.run({"cheats", db, "--list"}).out, "[ ] Lives\n[ ] Coins\n");
    // Enabling Lives writes its value 0x63 = 99 into the target.
    r = cli.run({"cheats", db, "--enable", "Lives", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(target.value("lives"), 0x63u);

    // A preset made from nothing but a name, the executable and --full-process.
    r = cli.run(
        {"presets", "make", "Practice whole", "--exe", "trawler-practice", "--full-process"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("the whole process, system PC"), std::string::npos) << r.out;
    EXPECT_NE(cli.run({"presets"}).out.find("\nPractice whole\n"), std::string::npos);
    // Hooked by the stored name in lower case.
    r = cli.run({"hook", "--preset", "practice whole", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("RAM: the whole process"), std::string::npos) << r.out;
    // Edited from another preset; a name in use, or a RAM window of no size, is refused.
    r = cli.run({"presets", "make", "Practice GBA", "--exe", "trawler-practice", "--from", gba});
    ASSERT_EQ(r.status, 0) << r.err;
    // --from takes the GBA preset; 0x40000 is its RamSize 0x3FFFF plus one.
    EXPECT_NE(r.out.find("RAM of 0x40000 bytes, system Gameboy Advance (WRAM)"), std::string::npos)
        << r.out;
    // The settings before the two refused makes, to show that neither saved.
    const auto settings = ReadBytes(cli.file("Trw.cfg"));
    // The name differs from "Practice GBA" only in case, so it counts as in use.
    EXPECT_EQ(cli.run({"presets", "make", "PRACTICE GBA", "--exe", "x", "--full-process"}).status,
              1);
    r = cli.run({"presets", "make", "Nothing", "--exe", "x", "--from", gba, "--ram-size", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("its RAM Size is 0"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(cli.file("Trw.cfg")), settings);
}

TEST(Cli, FreezeHoldsWhileTheGameChangesTheValue) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    int out = -1, err = -1;
    // The freezer runs beside the test, rewriting 99, for as long as --freeze asks.
    const pid_t freezer = cli.start(
        {"write", "0x1000", "99", "--size", "1", "--freeze", "3", "--pid", pid}, &out, &err);
    bool held = false;
    // Each lose drops the lives; a read of 99 within 200 rounds of 20 ms shows that the freezer
    // has rewritten them.
    for (int i = 0; i < 200 && !held; ++i) {
        target.send("lose");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        held = target.value("lives") == 99;
    }
    EXPECT_TRUE(held);
    // Once the freezer has ended, lose takes 99 to 98 and nothing sets it back.
    EXPECT_EQ(Cli::finish(freezer, out, err).status, 0);
    target.send("lose");
    EXPECT_EQ(target.value("lives"), 98u);
}

// The freeze rewrites at the Activation Speed of Trw.cfg, or every --every ms.
TEST(Cli, FreezeKeepsTheActivationSpeed) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    // ResWriteRate is patched at its offset in the saved record, asking for a rewrite every 2000
    // ms.
    std::vector<std::uint8_t> cfg = ReadBytes(cli.file("Trw.cfg"));
    const std::uint32_t rate = 2000;
    std::memcpy(cfg.data() + offsetof(ConfigData, ResWriteRate), &rate, 4);
    WriteBytes(cli.file("Trw.cfg"), cfg);
    int out = -1, err = -1;
    pid_t freezer = cli.start({"write", "1000", "99", "--size", "1", "--freeze", "3", "--pid", pid},
                              &out, &err);
    ASSERT_TRUE(Eventually([&] { return target.value("lives") == 99; }));
    target.send("lose");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // 300 ms after lose, the next rewrite is still far off, so the lives stay 98.
    EXPECT_EQ(target.value("lives"), 98u);  // the next write is two seconds away
    EXPECT_TRUE(Eventually([&] { return target.value("lives") == 99; }));
    EXPECT_EQ(Cli::finish(freezer, out, err).status, 0);

    // --every 10 overrides the 2000 ms of Trw.cfg.
    freezer = cli.start(
        {"write", "1000", "50", "--size", "1", "--freeze", "2", "--every", "10", "--pid", pid},
        &out, &err);
    ASSERT_TRUE(Eventually([&] { return target.value("lives") == 50; }));
    target.send("lose");
    // At a 10 ms rate, lose is undone well within 500 ms.
    EXPECT_TRUE(Eventually([&] { return target.value("lives") == 50; }, 500));
    EXPECT_EQ(Cli::finish(freezer, out, err).status, 0);
}

// Cheats stop when the emulator ends.
TEST(Cli, CheatsStopWhenTheProcessEnds) {
    PracticeTarget target({"--layout", "swapped"});
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(
        cli.run({"hook", "--preset", PresetFile("practice-swapped.preset"), "--pid", pid}).status,
        0);
    // A one-line N64 code database, with its code named Lives, saved where the CLI can read it.
    auto db = NewCheatDB();
    db->CodeSystem = SYSTEM_N64;
    ScriptedDialogs dialogs;
    std::uint8_t changed = 0;
    ASSERT_EQ(ParseCode(dialogs, *db, changed, "80001000 0009", "", 0), 1);
    (void)SetFieldText(db->Codes[0].CodeName, "Lives");
    ASSERT_GT(SaveCheatDB(dialogs, *db, cli.file("lives.cdb")), 0u);
    int out = -1, err = -1;
    // --enable matches the name without case, and --for keeps the run writing.
    const pid_t cheats = cli.start(
        {"cheats", cli.file("lives.cdb"), "--enable", "lives", "--for", "20", "--pid", pid}, &out,
        &err);
    // Code 80001000 0009 sets the lives to 9.
    ASSERT_TRUE(Eventually([&] { return target.value("lives") == 9; }));
    const auto ended = std::chrono::steady_clock::now();
    target.stop();
    const CliRun r = Cli::finish(cheats, out, err);
    // The run must notice that the process has ended and stop within five seconds, with status 1
    // and a message naming the pid.
    EXPECT_LT(std::chrono::steady_clock::now() - ended, std::chrono::seconds(5));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("process " + pid), std::string::npos) << r.err;
}

// Preset files are regular files; --add keeps one under its name.
TEST(Cli, PresetFiles) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    // A FIFO named as a preset must be refused; runWithin kills a run still going after 5 s.
    ASSERT_EQ(::mkfifo(cli.file("fifo.preset").c_str(), 0600), 0);
    CliRun r = cli.runWithin({"hook", "--preset", cli.file("fifo.preset"), "--pid", pid}, 5000);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
    // The refused hook saves no settings.
    EXPECT_FALSE(std::filesystem::exists(cli.file("Trw.cfg")));

    r = cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--add", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("kept as stored preset \"Practice (Little Endian)\""), std::string::npos)
        << r.out;
    // The stored preset is then found by name, whatever the case.
    r = cli.run({"hook", "--preset", "practice (little endian)", "--pid", pid});
    EXPECT_EQ(r.status, 0) << r.err;
    // The stored names, one a line, as the shell's completion takes them.
    r = cli.run({"presets"});
    EXPECT_NE(r.out.find("\nPractice (Little Endian)\n"), std::string::npos) << r.out;
    // A second --add of the same name replaces the stored preset and says so.
    r = cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--add", "--pid", pid});
    EXPECT_NE(r.out.find("replacing the one of that name"), std::string::npos) << r.out;
}

// Type names without placeholders, every type and option in --help, and a
// new chain only when asked for.
TEST(Cli, SearchTypesHelpAndNewChains) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    CliRun r = cli.run({"search", "--help"});
    ASSERT_EQ(r.status, 0);
    // Every search type's text and every extra option appear in search --help.
    for (const TypeChoice& t : kSearchTypes)
        EXPECT_NE(r.out.find(t.Text), std::string::npos) << t.Text;
    for (const ExOptionRow& o : kExOptions)
        EXPECT_NE(r.out.find(o.Text), std::string::npos) << o.Text;
    EXPECT_NE(r.out.find("--size       bytes of a value: 1 (the default)"), std::string::npos);
    r = cli.run({"--help"});
    EXPECT_NE(r.out.find("--size is 1 for search, 4 for read and write"), std::string::npos);
    EXPECT_NE(r.out.find("hexadecimal, with or without 0x"), std::string::npos);
    EXPECT_NE(r.out.find("paths find ADDR CONSOLE_ADDR"), std::string::npos);

    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    // With no --size, search takes 1-byte values, and two bytes hold 3.
    ASSERT_EQ(cli.run({"search", "known value", "3", "--pid", pid}).out, "step 1: 2 results\n");
    // The lives go from 3 to 0x0A = 10, up by 7, while the other byte keeps 3.
    target.send("set 1000 1 0A");
    r = cli.run({"search", "greater than by", "7", "--size", "1", "--pid", pid});
    EXPECT_EQ(r.out, "step 2: 1 results\n") << r.err;  // the lives went up by 7, the mirror not
    // The type name may carry its <value> placeholder.
    r = cli.run({"search", "Greater Than By <value>", "0", "--size", "1", "--pid", pid});
    EXPECT_EQ(r.status, 0) << r.err;
    // I Forgot makes step 4 and keeps the one result.
    EXPECT_EQ(cli.run({"search", "i forgot", "--pid", pid}).out, "step 4: 1 results\n");

    // Initial Dump would start over, which is refused while a chain exists unless --new is given.
    r = cli.run({"search", "initial dump", "--pid", pid});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("add --new to start over"), std::string::npos) << r.err;
    // Now only the other byte holds 3, the lives being 10, so there is one result, and the message
    // counts the 4 steps replaced.
    r = cli.run({"search", "known value", "3", "--new", "--pid", pid});
    EXPECT_EQ(r.out, "step 1: 1 results\n") << r.err;
    EXPECT_EQ(r.err, "trawler-cli: a new chain replaces the 4 steps of the old one\n");
    // The old steps' files left their names with the command; a child it left behind deletes
    // them, while the new chain is used.
    const std::string folder = cli.file("Searches") + "/";
    // The old steps' search and dump files are gone under their names as soon as the command ends.
    for (unsigned k = 2; k <= 4; ++k) {
        EXPECT_FALSE(std::filesystem::exists(SearchFileName(folder, k))) << k;
        EXPECT_FALSE(std::filesystem::exists(DumpFileName(folder, k))) << k;
    }
    EXPECT_EQ(cli.run({"results", "--json"}).status, 0);
    // The leftover child may take a while, so the test waits up to 120 s for the trash to empty.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (TrashHasFiles(folder) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(TrashHasFiles(folder));
    // The new chain goes on from step 1 to step 2.
    EXPECT_EQ(cli.run({"search", "known value", "3", "--pid", pid}).out, "step 2: 1 results\n");
}

// The manual page names every command and option --help does, and no other option.
TEST(Cli, ManPageMatchesTheHelp) {
    Cli cli;
    const std::string usage = cli.run({"--help"}).out;
    // An option is -- followed by lower-case letters and dashes.
    const std::regex option("--[a-z][a-z-]*");
    auto options = [&](const std::string& text, std::set<std::string>& into) {
        for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i)
            into.insert(i->str());
    };
    std::set<std::string> commands, helped;
    options(usage, helped);
    // A usage line starts with a newline, two spaces and a command, which may carry one of the
    // listed second words, as in "paths find".
    const std::regex line("\n  ([a-z]+(?: (?:import|export|add|make|find|check|preset|code)\\b)?)");
    for (std::sregex_iterator i(usage.begin(), usage.end(), line), end; i != end; ++i) {
        commands.insert((*i)[1]);
        // Each command's own --help is read by its first word, so "paths find" asks for paths
        // --help.
        options(cli.run({(*i)[1].str().substr(0, (*i)[1].str().find(' ')), "--help"}).out, helped);
    }
    std::ifstream in(std::string(TRAWLER_MAN_FOLDER) + "/trawler-cli.1");
    std::string man((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(man.empty());
    // Font escapes and \- are removed so the man page's options read as --help prints them.
    man = std::regex_replace(man, std::regex(R"(\\f[BIRP])"), "");
    man = std::regex_replace(man, std::regex(R"(\\-)"), "-");
    std::set<std::string> described;
    options(man, described);
    // The two sets of options must match exactly, neither side naming one the other lacks.
    EXPECT_EQ(described, helped);
    EXPECT_GE(commands.size(), 17u);
    for (const std::string& command : commands) {
        // Each command must head a .B or .BI line of the man page.
        EXPECT_TRUE(std::regex_search(man, std::regex("\n\\.BI? \"?" + command + "\\b")))
            << command;
    }
}

// Bash completion offers, after "--", exactly the options --help gives for each command.
TEST(Cli, CompletionOffersTheOptionsOfTheHelp) {
    Cli cli;
    const std::string usage = cli.run({"--help"}).out;
    const std::string script = std::string(TRAWLER_MAN_FOLDER) + "/../completion/trawler-cli";
    ASSERT_TRUE(std::filesystem::exists(script)) << script;
    const std::regex option("--[a-z][a-z-]*");
    auto options = [&](const std::string& text, std::set<std::string>& into) {
        // --help is left out of the offered set.
        for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i)
            if (i->str() != "--help")
                into.insert(i->str());
    };
    // Completes "trawler-cli WORDS --" with bash-completion's helpers stood in for.
    auto complete = [&](const std::string& words) {
        // The completion function runs in bash on the script with _filedir and _init_completion
        // replaced by stubs, COMP_WORDS ending in "--" and COMP_CWORD on that last word. COMPREPLY
        // is printed one entry a line.
        const std::string command =
            "bash -c 'source \"$0\"; _filedir() { :; }; _init_completion() {"
            " words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; cur=${words[cword]};"
            " prev=${words[cword-1]}; };"
            " COMP_WORDS=(trawler-cli " +
            words +
            " --); COMP_CWORD=$((${#COMP_WORDS[@]} - 1));"
            " _trawler_cli; printf \"%s\\n\" \"${COMPREPLY[@]}\"' " +
            script;
        std::string out;
        // A failed popen leaves the output empty, so the comparison below fails.
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
                out.append(buf, n);
            ::pclose(pipe);
        }
        return out;
    };
    std::map<std::string, std::set<std::string>> offered;
    // A command, an optional second word and an optional upper-case argument such as DBFILE.
    const std::regex line(
        "\n  ([a-z]+)( (?:import|export|add|make|find|check|preset|code)\\b)?( [A-Z_]+)?");
    for (std::sregex_iterator i(usage.begin(), usage.end(), line), end; i != end; ++i) {
        // "cheats DBFILE" completes its own options once a database is named.
        const std::string words =
            (*i)[1].str() + (*i)[2].str() + ((*i)[3].matched && !(*i)[2].matched ? " x" : "");
        // Options collect under the first word, so a command's second words share one set.
        options(complete(words), offered[(*i)[1]]);
    }
    // At least 13 distinct first words are completed.
    ASSERT_GE(offered.size(), 13u);
    for (const auto& [command, got] : offered) {
        // The usage paragraphs, not the prose that may name other commands' options.
        const std::string help = cli.run({command, "--help"}).out + "\n\n";
        std::set<std::string> helped;
        // The help is cut at blank lines, and the appended blank line closes the last paragraph.
        // Only paragraphs starting "usage:" give options.
        for (std::size_t at = 0, end; (end = help.find("\n\n", at)) != std::string::npos;
             at = end + 2) {
            if (help.compare(at, 6, "usage:") == 0)
                options(help.substr(at, end - at), helped);
        }
        EXPECT_EQ(got, helped) << command;
    }
}

TEST(Cli, WholeProcessAddressesAbove4GiB) {
    // The high layout puts the RAM above 4 GiB, so full-process addresses need more than 32 bits.
    PracticeTarget target({"--layout", "high"});
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    const std::string full = ChangedPreset(cli, "practice-le.preset", "full.preset",
                                           [](Preset& p) { p.FullProcess = 1; });
    ASSERT_EQ(cli.run({"hook", "--preset", full, "--pid", pid}).status, 0);
    const std::uint64_t ram = target.value("ram");
    ASSERT_GT(ram, 0xFFFFFFFFu);
    char lives[32];
    // The lives at ram + 0x1000, written as a bare hex process address.
    std::snprintf(lives, sizeof lives, "%llX", static_cast<unsigned long long>(ram + 0x1000));
    CliRun r = cli.run({"write", lives, "42", "--size", "1", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(target.value("lives"), 42u);
    // The same address read back with 0x.
    r = cli.run({"read", std::string("0x") + lives, "--size", "1", "--pid", pid});
    EXPECT_EQ(r.out, "0x2A 42\n") << r.err;
}

// A "Pointer Path" preset file: hooked once, then every later command finds the RAM through
// Trw.cfg's extension block.
TEST(Cli, PointerPathPresetAcrossCommands) {
    PracticeTarget target({"--layout", "high"});
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    LinuxProcessMemory memory;
    // The core library's load address in this process; the pointer's place is stored relative to
    // it.
    const std::optional<std::uint64_t> core =
        ModuleBase(memory, target.pid(), "libtrawler-practice-core.so");
    ASSERT_TRUE(core);
    // The RAM start is read through the pointer at core_slot, stored as the library name, its
    // offset from the library base and one offset 0.
    const PresetExt ext{RAMSTART_POINTER_PATH,
                        "libtrawler-practice-core.so",
                        target.value("core_slot") - *core,
                        {0}};
    ScriptedDialogs dialogs;
    Preset p{};
    ASSERT_EQ(ImportPreset(dialogs, p, PresetFile("practice-le.preset")), 1);
    // The preset is marked extended before export so the extension block goes with it.
    MarkExtended(p);
    ASSERT_GT(ExportPreset(dialogs, p, cli.file("high.preset"), &ext), 0u);

    // Only this command hooks; the read and write below find the RAM through Trw.cfg's saved
    // extension.
    CliRun r = cli.run({"hook", "--preset", cli.file("high.preset"), "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    target.send("set 1000 1 2A");
    r = cli.run({"read", "0x1000", "--size", "1", "--pid", pid});
    EXPECT_EQ(r.out, "0x2A 42\n") << r.err;
    // Two bytes written at 0x1002 set the coins to 777.
    r = cli.run({"write", "0x1002", "777", "--size", "2", "--pid", pid});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(target.value("coins"), 777u);
}

// Every file of the dump folder but the lock, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> FolderFiles(const std::string& folder) {
    // Used to compare the whole folder before and after a refused command. The lock file is left
    // out.
    std::map<std::string, std::vector<std::uint8_t>> all;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().filename() != ".trawler.lock") {
            all[e.path().filename().string()] = ReadBytes(e.path().string());
        }
    }
    return all;
}

// A damaged chain is refused with a message naming its file and nothing changes; "--compare-to 0"
// is the way to start over.
TEST(Cli, DamagedChainIsRefusedUntilANewSearch) {
    PracticeTarget target;
    const std::string pid = std::to_string(target.pid());
    // Three damages: a chain file of junk, a missing step file, and a missing chain file together
    // with its first step.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> damages = {
        {"garbled",
         [](const std::string& f) {
             WriteBytes(f + "trawler-chain.txt", {'?', '\n'});
         }},
        {"search file missing",
         [](const std::string& f) { std::filesystem::remove(f + "search2.bin"); }},
        {"chain file and first step missing", [](const std::string& f) {
             std::filesystem::remove(f + "trawler-chain.txt");
             std::filesystem::remove(f + "search1.bin");
         }}};
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        // A fresh Cli for each damage, so each starts with its own dump folder.
        Cli cli;
        const std::string folder = cli.dir().file("Searches") + "/";
        ASSERT_EQ(
            cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
            0);
        // Two steps, so there is a search2.bin to remove.
        ASSERT_EQ(cli.run({"search", "initial dump", "--size", "1", "--pid", pid}).status, 0);
        ASSERT_EQ(cli.run({"search", "equal to", "--size", "1", "--pid", pid}).status, 0);
        damage(folder);
        const auto before = FolderFiles(folder);
        // search, undo and results each refuse with status 1, name the chain file and leave every
        // file of the folder as it was.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"search", "known value", "3", "--size", "1", "--pid", pid},
              std::vector<std::string>{"undo"}, std::vector<std::string>{"results"}}) {
            const CliRun r = cli.run(args);
            EXPECT_EQ(r.status, 1) << args[0];
            EXPECT_NE(r.err.find(folder + "trawler-chain.txt cannot be used"), std::string::npos)
                << r.err;
            EXPECT_EQ(FolderFiles(folder), before) << args[0];
        }
        // A new chain, by "New Search" or an Initial Dump, says what it replaces.
        const bool initialDump = std::string(name) == "garbled";
        // The garbled chain is replaced by an Initial Dump, the others by --compare-to 0.
        const CliRun r = initialDump
                             ? cli.run({"search", "initial dump", "--size", "1", "--pid", pid})
                             : cli.run({"search", "known value", "3", "--size", "1", "--compare-to",
                                        "0", "--pid", pid});
        EXPECT_EQ(r.status, 0) << r.err;
        // An Initial Dump at size 1 keeps every byte, 8388608 being 8 MiB; the known value keeps
        // the two bytes holding 3.
        EXPECT_EQ(r.out, initialDump ? "step 1: 8388608 results\n" : "step 1: 2 results\n");
        EXPECT_NE(r.err.find("a new chain replaces the damaged one: The search chain file " +
                             folder + "trawler-chain.txt cannot be used"),
                  std::string::npos)
            << r.err;
    }
}

// After an Initial Dump the list is empty: the command says why rather than only "0 results".
TEST(Cli, AnInitialDumpSaysWhyNoResultIsListed) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    ASSERT_EQ(cli.run({"search", "initial dump", "--size", "1", "--pid", pid}).status, 0);
    CliRun r = cli.run({"results"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Step 1 only dumped, so the list is empty, and the message gives the RAM size as the number
    // of candidates.
    EXPECT_EQ(r.out, "0 results\nStep 1 only dumped the RAM (Initial Dump or I Forgot): all " +
                         std::to_string(target.value("ram_size")) +
                         " addresses are still candidates, listed after the next comparison "
                         "search.\n");
    ASSERT_EQ(cli.run({"search", "equal to", "--size", "1", "--pid", pid}).status, 0);
    r = cli.run({"results", "--rows", "1"});
    // After a comparison step the rows are listed, headed by Address, and the note is gone.
    EXPECT_EQ(r.out.find("only dumped"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Address"), std::string::npos) << r.out;
}

// While another run holds the dump folder (a step running in the window), no command that
// changes the chain goes ahead: not a search, not an undo, not a load.
TEST(Cli, NothingChangesTheChainWhileAnotherRunHoldsIt) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    const std::string folder = cli.dir().file("Searches") + "/";
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    ASSERT_EQ(cli.run({"search", "initial dump", "--size", "1", "--pid", pid}).status, 0);
    ASSERT_EQ(cli.run({"search", "equal to", "--size", "1", "--pid", pid}).status, 0);
    // A copy of step 1's search file, to load while the folder is held.
    std::filesystem::copy_file(folder + "search1.bin", cli.dir().file("saved.bin"));
    const auto before = FolderFiles(folder);
    // An exclusive flock on the folder's lock file, held the way a running step holds it.
    const int held = ::open((folder + ".trawler.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"search", "equal to", "--size", "1", "--pid", pid},
          std::vector<std::string>{"undo"},
          std::vector<std::string>{"load", cli.dir().file("saved.bin")}}) {
        const CliRun r = cli.run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        // Each command fails with status 1, names the folder and changes none of its files.
        EXPECT_NE(r.err.find("Another search is running in the dump folder " + folder),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(FolderFiles(folder), before) << args[0];
    }
    ::close(held);
    const CliRun r = cli.run({"undo"});
    EXPECT_EQ(r.status, 0) << r.err;
    // rfind at position 0 tests that the output starts with "step 1: ".
    EXPECT_EQ(r.out.rfind("step 1: ", 0), 0u) << r.out;
}

}  // namespace

namespace {

TEST(Cli, CheatFilesComeInAndGoOut) {
    Cli cli;
    const std::string cht = cli.file("game.cht");
    // Two cheats in RetroArch .cht form, the second with two code lines joined by +.
    const std::string text =
        "cheats = 2\n\ncheat0_desc = \"Lives\"\ncheat0_code = \"8033B21E 0008\"\n"
        "cheat0_enable = true\n\ncheat1_desc = \"Timer\"\ncheat1_code = \"D0123456 0001+"
        "81100000 FFFF\"\ncheat1_enable = false\n\n";
    // An extra cheat2 beyond "cheats = 2" makes this first file damaged.
    std::ofstream(cht, std::ios::binary) << text << "cheat2_desc = \"x\"\n";
    const std::string db = cli.file("game.cdb");

    // Bad arguments and a damaged file touch nothing.
    CliRun r = cli.run({"cheats", "import", cht, db});
    // Without --system an import is an argument error, status 2.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("needs --system"), std::string::npos) << r.err;
    r = cli.run({"cheats", "import", cht, "--system", "n64", db});
    EXPECT_EQ(r.status, 1);
    // The damaged file fails with status 1, naming the stray cheat, and no database is made.
    EXPECT_NE(r.err.find("cheat2 is numbered beyond \"cheats = 2\""), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(db));

    std::ofstream(cht, std::ios::binary | std::ios::trunc) << text;
    r = cli.run({"cheats", "import", cht, "--system", "n64", db});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Imported 2 codes from " + cht + " (RetroArch .cht).\n");
    r = cli.run({"cheats", db, "--list"});
    // Each enable value becomes the tick: Lives on, Timer off.
    EXPECT_EQ(r.out, "[x] Lives\n[ ] Timer\n");
    // Another system's codes cannot join them.
    r = cli.run({"cheats", "import", cht, "--system", "psx", db});
    // The database already holds N64 codes, so a psx import is refused.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The database holds Nintendo 64 codes"), std::string::npos) << r.err;

    const std::string out = cli.file("out.cht");
    r = cli.run({"cheats", "export", db, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Exported 2 codes to " + out + " (RetroArch .cht).\n");
    std::ifstream in(out, std::ios::binary);
    // The export gives back the imported text byte for byte.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    // The emulator's own form leaves out what it would not run alike, and says so.
    r = cli.run({"cheats", "export", db, cli.file("pcsxr.txt"), "--form", "pcsxr"});
    // The PCSX-R form holds no N64 codes, so the export is refused.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("a PCSX-R cheat file holds no Nintendo 64 codes"), std::string::npos);
    r = cli.run({"cheats", "export", db, out, "--ticked", "--rom", "x"});
    EXPECT_EQ(r.status, 2);
}

// A Trw.cfg cut short, of junk bytes, or no file at all is reported, never read as settings and
// never saved over; the command does not wait on a FIFO.
TEST(Cli, SettingsFileThatIsNoneIsKept) {
    PracticeTarget target;
    const std::string pid = std::to_string(target.pid());
    // Each case gives a name, the file's length, the byte it is filled with and what the message
    // must say. The one-byte-short row, of sizeof(ConfigData) - 1 bytes, expects 237383, so 237384
    // is the record's size.
    const struct {
        const char* name;
        std::size_t length;  // 0: a FIFO
        std::uint8_t fill;
        const char* says;
    } kCases[] = {
        {"cut short", 1000, 0,
         "Trw.cfg is 1000 bytes, not the 237384 of a settings file: it was "
         "not read and will not be saved over"},
        {"one byte short", sizeof(ConfigData) - 1, 0, "Trw.cfg is 237383 bytes, not the 237384"},
        {"junk", sizeof(ConfigData), 'A', "Trw.cfg is no settings file"},
        {"fifo", 0, 0, "Trw.cfg cannot be read: it is not a regular file"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        Cli cli;
        const std::string ini = cli.file("Trw.cfg");
        // The bytes written, kept to compare after the run.
        const std::vector<std::uint8_t> bytes(row.length, row.fill);
        if (row.length == 0) {
            ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
        } else {
            WriteBytes(ini, bytes);
        }
        // runWithin kills a run stuck past 60 s, so a FIFO cannot hold the test.
        const CliRun r = cli.runWithin(
            {"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}, 60000);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("could not be read, so it is not saved over"), std::string::npos)
            << r.err;
        if (row.length != 0) {
            // A settings file that was not read is not saved over.
            EXPECT_EQ(ReadBytes(ini), bytes);
        } else {
            struct stat st {};
            // The FIFO is still a FIFO.
            EXPECT_TRUE(::lstat(ini.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
        }
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(cli.dir().path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        // Nothing else appears beside the program, the settings file and the dump folder: no
        // temporary or backup is left.
        EXPECT_EQ(names, (std::vector<std::string>{"Searches", "Trw.cfg", "trawler-cli"}));
    }
}

// What follows the settings record in a shape this version cannot read (a later version's block,
// stray bytes) is written back as it was when a command saves the settings.
TEST(Cli, SettingsSavedKeepWhatFollowsTheRecord) {
    PracticeTarget target;
    const std::string pid = std::to_string(target.pid());
    Cli cli;
    // --add stores the preset, so the next hook can name it and save the settings.
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--add", "--pid", pid})
                  .status,
              0);
    std::vector<std::uint8_t> file = ReadBytes(cli.file("Trw.cfg"));
    ASSERT_GE(file.size(), sizeof(ConfigData));
    // Thirteen bytes that form no block this version knows.
    const std::vector<std::uint8_t> unknown = {'T', 'R', 'W', 'Z', 9, 0, 0, 0, 1, 2, 3, 4, 5};
    file.insert(file.end(), unknown.begin(), unknown.end());
    WriteBytes(cli.file("Trw.cfg"), file);
    // This hook saves Trw.cfg again.
    const CliRun r = cli.run({"hook", "--preset", "practice (little endian)", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::uint8_t> saved = ReadBytes(cli.file("Trw.cfg"));
    ASSERT_GE(saved.size(), unknown.size());
    // The saved file ends with the same 13 bytes.
    EXPECT_TRUE(std::equal(unknown.begin(), unknown.end(), saved.end() - unknown.size()));
}

// Only a database that is not there is made new: one that cannot be read stops the import, and
// nothing is written.
TEST(Cli, CheatImportKeepsADatabaseItCannotRead) {
    const std::string text =
        "cheats = 1\n\ncheat0_desc = \"Lives\"\ncheat0_code = \"8033B21E "
        "0008\"\ncheat0_enable = true\n\n";
    // Three databases that exist but cannot be read.
    const struct {
        const char* name;
        const char* says;
    } kCases[] = {
        {"no permission", "cannot be read: Permission denied"},
        {"folder", "cannot be read: Is a directory"},
        {"fifo", "cannot be read: it is not a regular file"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        Cli cli;
        const std::string cht = cli.file("game.cht");
        std::ofstream(cht, std::ios::binary) << text;
        const std::string db = cli.file("game.cdb");
        const std::string name = row.name;
        std::vector<std::uint8_t> before;
        if (name == "no permission") {
            // A real database is made first, then its mode cleared.
            ASSERT_EQ(cli.run({"cheats", "import", cht, "--system", "n64", db}).status, 0);
            before = ReadBytes(db);
            ::chmod(db.c_str(), 0);
            cli.honourFileModes(true);  // root too is refused, as another user's file
        } else if (name == "folder") {
            std::filesystem::create_directory(db);
        } else {
            // A FIFO database must be refused.
            ASSERT_EQ(::mkfifo(db.c_str(), 0600), 0);
        }
        // runWithin kills a run still going after 60 s.
        const CliRun r = cli.runWithin({"cheats", "import", cht, "--system", "n64", db}, 60000);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("The code database " + db + " " + row.says), std::string::npos)
            << r.err;
        struct stat st {};
        ASSERT_EQ(::lstat(db.c_str(), &st), 0);
        if (name == "no permission") {
            ::chmod(db.c_str(), 0600);
            // With read rights back, the database is byte for byte what it was.
            EXPECT_EQ(ReadBytes(db), before);
        } else {
            // The folder and the FIFO are left in place, of the same type as before.
            EXPECT_EQ(name == "folder", S_ISDIR(st.st_mode));
            EXPECT_EQ(name == "fifo", S_ISFIFO(st.st_mode));
        }
    }
}

// A dump folder others can write is refused before the step touches it.
TEST(Cli, DumpFolderOthersCanWriteIsRefused) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    const std::string folder = cli.file("Searches") + "/";
    // Mode 1777 lets anyone write in the folder, sticky bit or not.
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const CliRun r = cli.run({"search", "known value", "3", "--size", "1", "--pid", pid});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The dump folder " + folder +
                         " is not used: every user may write in it (mode 1777)"),
              std::string::npos)
        << r.err;
    // The search was refused before anything was written in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace

namespace {

// A column of a step that compared with other candidates says where its dump did not read.
TEST(Cli, ColumnsOfANonLinearChainShowOnlyWhatWasRead) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    // 0x77 at offset 0x5000, a byte the known value 3 does not keep.
    ASSERT_EQ(cli.run({"write", "5000", "0x77", "--size", "1", "--pid", pid}).status, 0);
    // Step 2 keeps only the bytes holding 3, so step 3, comparing step 2's candidates, does not
    // read 0x5000. Step 4 compares with step 1 and brings every address back, and step 5 keeps
    // 0x5000 for its 0x77.
    for (const std::vector<std::string>& step : {std::vector<std::string>{"Initial Dump", "--new"},
                                                 {"Known Value", "3"},
                                                 {"Equal To"},
                                                 {"Equal To", "--compare-to", "1"},
                                                 {"Known Value", "0x77"}}) {
        std::vector<std::string> args{"search"};
        args.insert(args.end(), step.begin(), step.end());
        args.insert(args.end(), {"--size", "1", "--pid", pid});
        ASSERT_EQ(cli.run(args).status, 0) << step[0];
    }
    CliRun r = cli.run({"results", "--rows", "1000"});
    ASSERT_EQ(r.status, 0) << r.err;
    // In the row of 0x5000, one column shows -- for the step whose dump did not read it; the
    // others show 77.
    EXPECT_NE(r.out.find("\n00005000       77       77       --       77       77\n"),
              std::string::npos)
        << r.out;
    // The exported column writes the same -- beside the address.
    r = cli.run({"export", "--column", "2", cli.file("column.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(cli.file("column.txt"));
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        found = found || line == "00005000 --";
    }
    EXPECT_TRUE(found);
}

// A search file names its dump by name only: the dump folder's file of that name, wherever the
// header's folder was (a Windows path too), and nothing outside the folder is moved or read.
TEST(Cli, LoadedSearchFilesKeepToTheDumpFolder) {
    for (const std::string& named :
         {std::string("outside/ram2.bin"), std::string("C:\\Games\\Searches\\ram2.bin")}) {
        // Each case gets a fresh target and Cli.
        PracticeTarget target;
        Cli cli;
        const std::string pid = std::to_string(target.pid());
        ASSERT_EQ(
            cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
            0);
        ASSERT_EQ(cli.run({"search", "known value", "3", "--size", "1", "--pid", pid}).status, 0);
        target.send("lose");
        ASSERT_EQ(cli.run({"search", "known value", "2", "--size", "1", "--pid", pid}).status, 0);
        std::filesystem::create_directory(cli.file("outside"));
        // A three-byte file at the header's outside path, which must stay untouched.
        WriteBytes(cli.file("outside/ram2.bin"), {1, 2, 3});
        std::vector<std::uint8_t> file = ReadBytes(cli.file("Searches/search2.bin"));
        DumpInfo header;
        std::memcpy(&header, file.data(), sizeof header);
        // The Windows path is used as it is; the other is made absolute inside the test folder.
        const std::string path = named[0] == 'C' ? named : cli.file(named);
        // The header of step 2's search file is pointed at the other place and saved as
        // loaded.bin.
        ASSERT_TRUE(SetFieldText(header.DumpPath, path));
        std::memcpy(file.data(), &header, sizeof header);
        WriteBytes(cli.file("loaded.bin"), file);

        // load finds ram2.bin by name in the dump folder.
        CliRun r = cli.run({"load", cli.file("loaded.bin")});
        ASSERT_EQ(r.status, 0) << named << r.err;
        EXPECT_EQ(ReadBytes(cli.file("outside/ram2.bin")), (std::vector<std::uint8_t>{1, 2, 3}));
        r = cli.run({"results", "--json", "--view", "dec"});
        ASSERT_EQ(r.status, 0) << named << r.err;
        // The loaded file is a one-step chain, and its value 2 comes from the dump folder's
        // ram2.bin, not from the three bytes outside.
        EXPECT_EQ(r.out,
                  "{\"results\": 1, \"steps\": [1], \"rows\": [{\"address\": 4096, \"values\": "
                  "[\"2\"]}]}\n")
            << named;
    }
}

// What a killed write left is removed: a dump stopped by SIGTERM takes its temporary with it,
// and the next command clears the dump folder of a killed step's staged files.
TEST(Cli, KilledWritesLeaveNoTemporaries) {
    // 256 MiB of RAM makes the dump slow enough to catch its temporary mid-write.
    constexpr std::size_t kRam = 256 << 20;
    PracticeTarget target({"--ram-size", std::to_string(kRam)});
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    // RamSize is the last offset, so kRam - 1.
    const std::string big = ChangedPreset(cli, "practice-le.preset", "big.preset",
                                          [](Preset& p) { p.RamSize = kRam - 1; });
    ASSERT_EQ(cli.run({"hook", "--preset", big, "--pid", pid}).status, 0);
    int out = -1, err = -1;
    const pid_t dumper = cli.start({"dump", cli.file("ram.bin"), "--pid", pid}, &out, &err);
    auto temporaries = [&] {
        int n = 0;
        for (const auto& f : std::filesystem::directory_iterator(cli.dir().path())) {
            n += f.path().filename().string().rfind("ram.bin.tmp", 0) == 0 ? 1 : 0;
        }
        return n;
    };
    // Waits up to 20 s for a file starting with ram.bin.tmp in the test folder.
    ASSERT_TRUE(Eventually([&] { return temporaries() > 0; }, 20000));
    ::kill(dumper, SIGTERM);
    int status = 0;
    // stderr is drained before waitpid, so the child cannot block on a full pipe.
    const std::string said = Drain(err);
    ::close(out);
    ASSERT_EQ(::waitpid(dumper, &status, 0), dumper);
    // The run ends by SIGTERM itself, not with an exit status, yet leaves no temporary and no
    // ram.bin.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status << said;
    EXPECT_EQ(temporaries(), 0);
    EXPECT_FALSE(std::filesystem::exists(cli.file("ram.bin")));

    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    ASSERT_EQ(cli.run({"search", "known value", "3", "--size", "1", "--pid", pid}).status, 0);
    // A staged .part file, like one a killed step leaves.
    WriteBytes(cli.file("Searches/ram2.bin.part"), {1});
    ASSERT_EQ(cli.run({"results"}).status, 0);
    // The next command, even results, removes it.
    EXPECT_FALSE(std::filesystem::exists(cli.file("Searches/ram2.bin.part")));
}

}  // namespace
