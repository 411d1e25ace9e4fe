// Pointer paths from the terminal, with the scanner, restart check and preset making of
// the Hook tab's dialog, on the practice target whose RAM moves at every start.
#include "cli/cli_runner.h"
#include "core/hook/pointer_paths_file.h"
#include "core/hook/pointer_preset.h"
#include "core/platform/linux_process_memory.h"
#include "support/practice_target.h"

namespace {

// Formats v as uppercase hexadecimal with no 0x and no padding, the form the CLI prints and
// accepts. For example, 0x7F0000001000 becomes "7F0000001000". Sixteen digits at most fit easily
// in the 32-byte buffer.
std::string Hex(std::uint64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(v));
    return text;
}

// The paths are found in one run of the high-layout target and then checked against a second run
// whose RAM lies elsewhere, so only paths that follow the move survive. The checked file then
// becomes a preset.
TEST(CliPaths, FindCheckAndMakeAPreset) {
    Cli cli;
    // With Full Process the first argument to paths find is a process address, here the lives at
    // ram + 0x1000.
    const std::string full = ChangedPreset(cli, "practice-le.preset", "full.preset",
                                           [](Preset& p) { p.FullProcess = 1; });
    const std::string file = cli.file("paths.txt");
    std::size_t found = 0;
    {
        // The first target lives only in this block, so it has ended before the second starts, and
        // the file names a process that is gone.
        PracticeTarget first({"--layout", "high"});
        const std::string pid = std::to_string(first.pid());
        ASSERT_EQ(cli.run({"hook", "--preset", full, "--pid", pid}).status, 0);
        const std::uint64_t ram = first.value("ram");
        // Console address 1000 at process address ram + 0x1000 puts the RAM start at ram + 0x1000
        // - 0x1000 = ram. The message and the file both report that value.
        CliRun r =
            cli.run({"paths", "find", Hex(ram + 0x1000), "1000", "--out", file, "--pid", pid});
        ASSERT_EQ(r.status, 0) << r.err;
        // The system the console address was read for is said, never assumed silently.
        EXPECT_NE(
            r.out.find("lead to the RAM start " + Hex(ram) + " (PC: console address 00001000"),
            std::string::npos)
            << r.out;
        PointerPathsFile paths;
        ASSERT_EQ(LoadPointerPaths(file, paths), "");
        EXPECT_EQ(paths.FoundIn, first.pid());
        EXPECT_EQ(paths.RamStart, ram);
        ASSERT_FALSE(paths.Paths.empty());
        // Kept so the check below can be shown never to add paths.
        found = paths.Paths.size();
        // The same RAM start from a console's own address with --system.
        r = cli.run({"paths", "find", "0x" + Hex(ram + 0x1000), "02001000", "--system", "gba-wram",
                     "--out", cli.file("gba.txt"), "--pid", pid, "--json"});
        // Console address 02001000 under gba-wram stands 0x1000 into the RAM, as plain 1000 did
        // for PC, so it yields the same RAM start.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("\"ram_start\": " + std::to_string(ram) + ", \"system\": 8"),
                  std::string::npos)
            << r.out;
        // Nothing leads to an address where nothing is mapped.
        r = cli.run({"paths", "find", "1000", "1000", "--out", cli.file("none.txt"), "--pid", pid});
        // Process address 0x1000 has nothing mapped, so no path leads to it: status 1, and no file
        // is written.
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(std::filesystem::exists(cli.file("none.txt")));
    }
    // A new process of the same layout. Its RAM start differs from the first one's, so the stored
    // paths must be checked again.
    PracticeTarget second({"--layout", "high"});
    const std::string pid = std::to_string(second.pid());
    // check rewrites the same file: it drops paths that no longer lead to the common RAM start and
    // records the process it checked in.
    CliRun r = cli.run({"paths", "check", file, "--pid", pid, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"ram_start\": " + std::to_string(second.value("ram"))),
              std::string::npos)
        << r.out;
    PointerPathsFile paths;
    ASSERT_EQ(LoadPointerPaths(file, paths), "");
    EXPECT_EQ(paths.CheckedIn, second.pid());
    ASSERT_FALSE(paths.Paths.empty());
    // A check can only remove paths, never add them.
    EXPECT_LE(paths.Paths.size(), found);
    // Resolved here directly, not through the CLI, to show that the first kept path leads to the
    // second target's RAM.
    const std::optional<std::uint64_t> lead = [&] {
        LinuxProcessMemory memory;
        return ResolvePointerPath(memory, second.pid(), paths.Paths[0]);
    }();
    EXPECT_EQ(lead, second.value("ram"));

    // Path numbers count from 1, so 0 is refused as an argument with status 2.
    r = cli.run({"paths", "preset", file, "0"});
    EXPECT_EQ(r.status, 2);
    // Path 1 is Paths[0]. The preset's RAM start comes from that path, and --add stores the preset
    // under the practice preset's name.
    r = cli.run({"paths", "preset", file, "1", "--ram-size", "7FFFFF", "--add"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find("now starts its RAM at " + DescribePresetExt(PresetExtFromPath(paths.Paths[0]))),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("kept as stored preset"), std::string::npos) << r.out;
    // No new hook is run, yet console address 1000 finds the byte just set, so later commands use
    // the preset that paths preset made.
    second.send("set 1000 1 2A");
    r = cli.run({"read", "1000", "--size", "1", "--pid", pid});
    EXPECT_EQ(r.out, "0x2A 42\n") << r.err;
    // The stored preset, hooked by name, finds the second target's RAM through its pointer path.
    r = cli.run({"hook", "--preset", "Practice (Little Endian)", "--pid", pid, "--json"});
    EXPECT_NE(r.out.find("\"ram_base\": " + std::to_string(second.value("ram"))), std::string::npos)
        << r.out;
}

// A path that reads garbage on its way leads where nothing is mapped: it wins no vote, and with
// nothing left the check fails and keeps the file as it was.
TEST(CliPaths, CheckRefusesPathsIntoUnmappedMemory) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    // A file made by hand: PC system, RAM start 0x10000000, and one path with an empty module
    // name, base 0 and a single offset 0.
    PointerPathsFile f;
    f.System = SYSTEM_PC;
    f.RamStart = 0x10000000;
    f.Paths = {{"", 0, {0}}};  // the executable's ELF header read as a pointer
    const std::string file = cli.file("garbage.txt");
    const std::string text = PointerPathsText(f);
    // Written as raw bytes so that the file can be compared byte for byte after each refusal.
    WriteBytes(file, std::vector<std::uint8_t>(text.begin(), text.end()));
    // The check runs once with the file's own RAM start and once with the address pair 10001000
    // and 1000 given on the command line. Both runs must be refused the same way.
    for (const std::vector<std::string>& address :
         {std::vector<std::string>{}, std::vector<std::string>{"10001000", "1000"}}) {
        std::vector<std::string> args = {"paths", "check", file};
        args.insert(args.end(), address.begin(), address.end());
        args.insert(args.end(), {"--pid", pid});
        const CliRun r = cli.run(args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("no path leads anywhere common"), std::string::npos) << r.err;
        // A refused check leaves the file exactly as it was written.
        const std::vector<std::uint8_t> after = ReadBytes(file);
        EXPECT_EQ(std::string(after.begin(), after.end()), text);
    }
}

TEST(CliPaths, FileRoundTripAndRefusals) {
    PointerPathsFile f;
    f.FoundIn = 12;
    f.ValueAddress = 0x7F0000001000;
    f.ConsoleAddress = 0x02001000;
    f.System = 8;
    f.RamStart = 0x7F0000000000;
    // Three path shapes: a module with no offsets, the empty module with two offsets, and a module
    // given with its folder and one offset.
    f.Paths = {{"libcore.so", 0x4018, {}}, {"", 0x20, {0x10, 0}}, {"/opt/b/libcore.so", 8, {0}}};
    PointerPathsFile back;
    ASSERT_EQ(ReadPointerPathsText(PointerPathsText(f), back), "");
    EXPECT_EQ(back.Paths, f.Paths);
    EXPECT_EQ(back.ConsoleAddress, f.ConsoleAddress);
    std::string text = PointerPathsText(f);
    // Each path takes one line: its number counted from 1, then the module and base in brackets,
    // then each offset in hex.
    EXPECT_NE(text.find("\n3 [/opt/b/libcore.so+0x8]+0x0\n"), std::string::npos) << text;
    // Renumbers the line of path 2 as 3, so the reader, which wants the paths numbered in order,
    // names the number it expected.
    text.replace(text.find("2 [["), 1, "3");
    EXPECT_NE(ReadPointerPathsText(text, back).find("path 2 expected"), std::string::npos);
    EXPECT_NE(ReadPointerPathsText("trawler-paths 2\n", back).find("bad value"), std::string::npos);
    EXPECT_EQ(back.Paths, f.Paths);  // unchanged by a refusal

    Cli cli;
    WriteBytes(cli.file("junk.txt"), {'h', 'i', '\n'});
    const CliRun r = cli.run({"paths", "preset", cli.file("junk.txt"), "1", "--ram-size", "FF"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is no pointer paths file: line 1: \"trawler-paths\" expected"),
              std::string::npos)
        << r.err;
}

}  // namespace
