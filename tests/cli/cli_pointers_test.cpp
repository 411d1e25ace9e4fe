// The game's own pointers from the terminal: a structure the practice target's RAM holds, moved
// by writes as a game moves its data, found, checked after the move and written through.
#include "cli/cli_runner.h"
#include "core/pointers/console_pointers_file.h"
#include "support/practice_target.h"

namespace {

// The structure's pointer lives at 100000, and find traces the lives back to it. The structure
// then moves to 300000, and check keeps the paths that still lead to the lives, saving them in the
// dump folder.
TEST(CliPointers, FindCheckAndCodeAsTheStructureMoves) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    // Console pointers need a console system; the next test shows a PC preset refused.
    const std::string ps2 = ChangedPreset(cli, "practice-le.preset", "ps2.preset",
                                          [](Preset& p) { p.GameSystem = SYSTEM_PS2; });
    ASSERT_EQ(cli.run({"hook", "--preset", ps2, "--pid", pid}).status, 0);
    auto write = [&](const char* at, const char* value) {
        ASSERT_EQ(cli.run({"write", at, value, "--pid", pid}).status, 0);
    };
    // The game's pointer at 100000 to its structure at 200000; the lives at +10.
    write("100000", "0x200000");
    write("200010", "3");
    CliRun r = cli.run({"pointers", "200010", "--levels", "1", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  [00100000]+0x10\n"), std::string::npos) << r.out;

    // The pointer is rewritten and the lives copied, as a game moves its data: the structure now
    // lies at 300000 instead of 200000.
    write("100000", "0x300000");
    write("300010", "3");
    r = cli.run({"pointers", "check", "300010", "--json", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"[00100000]+0x10\""), std::string::npos) << r.out;
    // checks counts the checks a path has passed since it was found, one here.
    EXPECT_NE(r.out.find("\"value\": \"00300010\", \"checks\": 1"), std::string::npos) << r.out;
    ConsolePointersFile kept;
    const std::string file = cli.file("Searches/") + kConsolePointersName;
    ASSERT_EQ(LoadConsolePointers(file, kept), "") << file;

    // A place no path leads to leaves the file as it was.
    r = cli.run({"pointers", "check", "400010", "--pid", pid});
    // No kept path reaches 400010, so the check fails with status 1 and saves nothing.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("leads to 00400010; the file is left as it was"), std::string::npos)
        << r.err;
    ConsolePointersFile after;
    ASSERT_EQ(LoadConsolePointers(file, after), "");
    EXPECT_EQ(after.Paths, kept.Paths);

    // code takes a path number counted from 1, so the index of [00100000]+0x10 in the saved list
    // is found first.
    const std::size_t index = static_cast<std::size_t>(
        std::find(kept.Paths.begin(), kept.Paths.end(), ConsolePointerPath{0x100000, {0x10}}) -
        kept.Paths.begin());
    ASSERT_LT(index, kept.Paths.size());
    r = cli.run({"pointers", "code", std::to_string(index + 1), "99", "--pid", pid});
    ASSERT_EQ(r.status, 0) << r.err;
    // The value 99 appears as 0x63, and the second line carries the offset 0x10.
    EXPECT_EQ(r.out, "60100000 00000063\n00020000 00000010\n");
}

TEST(CliPointers, RefusesWhatHasNoConsolePointers) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    // Each case gives the arguments, the expected status (1 for a failed command, 2 for refused
    // arguments) and a piece of the message.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* why;
    } cases[] = {
        {{"pointers", "1000"}, 1, "a PC game has no console RAM of its own"},
        {{"pointers", "check", "1000"}, 1, "trawler-console-pointers.txt"},
        {{"pointers", "zz"}, 2, "\"zz\" is no console address"},
        {{"pointers", "1000", "--levels", "4"}, 2, "--levels"},
        {{"pointers", "code", "1", "5", "--size", "8"}, 2, "1, 2 or 4"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--pid", pid});
        const CliRun r = cli.run(args);
        // The second argument names the case when an expectation fails.
        EXPECT_EQ(r.status, c.status) << c.args[1];
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    }
}

}  // namespace
