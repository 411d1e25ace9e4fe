// trawler-cli refuses what it does not understand with exit 2 and touches nothing: items 3 and 4
// of the table, and the refusals it had before.
#include "cli/cli_runner.h"
#include "support/practice_target.h"

namespace {

struct Case {
    std::vector<std::string> args;
    const char* message;
};

TEST(CliArgs, BadArgumentsTouchNothing) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    ASSERT_EQ(cli.run({"search", "known value", "3", "--size", "1", "--pid", pid}).status, 0);
    ASSERT_EQ(cli.run({"search", "known value", "3", "--size", "1", "--pid", pid}).status, 0);
    const std::vector<std::string> kept = {"Trw.cfg", "Searches/trawler-chain.txt",
                                           "Searches/search1.bin", "Searches/search2.bin"};
    std::vector<std::vector<std::uint8_t>> before;
    for (const std::string& f : kept)
        before.push_back(ReadBytes(cli.file(f)));
    const std::string db = cli.file("none.cdb");
    const std::string out = cli.file("export.txt");
    const Case cases[] = {
        // Unknown or malformed options and arguments.
        {{"search", "known value", "3", "--sise", "4", "--pid", pid},
         "unknown option \"--sise\" for search (--size, "},
        {{"search", "known value", "3", "--fast", "x", "--pid", pid}, "unknown option \"--fast\""},
        {{"search", "known value", "3", "-x", "--pid", pid}, "unknown option \"-x\""},
        {{"search", "Known Value", "2", "3", "4", "--pid", pid},
         "search: unexpected argument \"4\""},
        {{"search", "Known Value", "2", "3", "--pid", pid},
         "\"Known Value\" takes one value: \"3\" is one too many"},
        {{"search", "greater than", "5", "--pid", pid},
         "\"Greater Than\" takes no value: \"5\" is one too many"},
        {{"search", "in-range", "5", "--pid", pid}, "\"In-Range\" takes two values"},
        {{"search", "known value", "--pid", pid}, "\"Known Value\" needs a VALUE"},
        {{"search", "known value", "3", "--size", "4abc", "--pid", pid},
         "--size takes 1, 2, 4 or 8, not \"4abc\""},
        {{"search", "known value", "3", "--size", "1", "--size", "2"}, "--size is given twice"},
        {{"search", "greater than", "--compare-to", "x", "--pid", pid},
         "--compare-to takes a whole number from 0 to 100, not \"x\""},
        {{"search", "equal to", "--compare-to", "5", "--pid", pid}, "the chain has no step 5"},
        {{"search", "known value", "3", "--new", "--compare-to", "1"},
         "--new and --compare-to exclude each other"},
        {{"search", "initial dump", "--pid", pid}, "add --new to start over"},
        {{"search", "bigger than", "3", "--pid", pid}, "unknown search type \"bigger than\""},
        {{"search", "known value", "1", "--option", "ignore everything", "--pid", pid},
         "unknown option \"ignore everything\""},
        {{"search", "known value", "1", "--option", "ignore results that are=1,2", "--pid", pid},
         "option \"Ignore results that are <value>\" takes one value (=V)"},
        {{"search", "known value", "1", "--option", "signed=1", "--pid", pid},
         "option \"Signed\" takes no value"},
        {{"search", "known value", "1", "--option", "ignore results that are=300", "--pid", pid},
         "\"300\" is no 1-byte value"},
        {{"undo", "extra"}, "undo: unexpected argument \"extra\""},
        {{"read", "0x1000", "0x2000", "--pid", pid}, "read: unexpected argument \"0x2000\""},
        {{"read", "--pid", pid}, "read needs an ADDR"},
        {{"read", "xyz", "--pid", pid}, "\"xyz\" is no address (hexadecimal, with or without 0x"},
        {{"read", "900000", "--size", "1", "--pid", pid},
         "0x00900000 lies beyond the RAM (0x00000000 to 0x007FFFFF)"},
        {{"read", "1000", "--pid", "abc"},
         "--pid takes a whole number from 1 to 2147483647, not \"abc\""},
        {{"read", "1000", "--pid", "99999999999"},
         "--pid takes a whole number from 1 to 2147483647, not \"99999999999\""},
        {{"read", "1000", "--pid", "0"}, "--pid takes a whole number from 1 to 2147483647"},
        {{"write", "1000", "5", "--size", "1", "--freeze", "abc", "--pid", pid},
         "--freeze takes seconds (a number 0 or more), not \"abc\""},
        {{"write", "1000", "5", "--size", "1", "--freeze", "-5", "--pid", pid},
         "--freeze takes seconds (a number 0 or more), not \"-5\""},
        {{"write", "1000", "5", "--size", "1", "--every", "10", "--pid", pid},
         "--every goes with --freeze"},
        {{"write", "1000", "--pid", pid}, "write needs an ADDR and a VALUE"},
        {{"results", "--page", "abc"}, "--page takes a whole number from 0 to"},
        {{"results", "--rows", "0"}, "--rows takes a whole number from 1 to"},
        {{"results", "--view", "octal"}, "--view must be hex, dec, sdec or float"},
        {{"export", out, "--column", "-5"},
         "--column takes a whole number from 0 to 99, not \"-5\""},
        {{"export", out, "--column", "abc"},
         "--column takes a whole number from 0 to 99, not \"abc\""},
        {{"export", out, "--column", "2"}, "the results have 2 columns: --column takes 0"},
        {{"cheats", db, "--for", "x"}, "--for takes seconds"},
        {{"processes", "--json=yes"}, "--json takes no value"},
        {{"hook", "--preset", "no such preset"}, "no preset or preset file \"no such preset\""},
        {{"paths", "find", "zz", "1000", "--pid", pid}, "\"zz\" is no process address"},
        {{"paths", "find", "10001000", "1000", "--levels", "4"},
         "--levels takes a whole number from 0 to 3, not \"4\""},
        {{"paths", "find", "10001000", "1000", "--system", "amiga"}, "--system takes pc, n64"},
        {{"paths", "find", "1000"}, "paths find needs ADDR and CONSOLE_ADDR"},
        {{"paths", "check", "f", "1000"}, "paths check takes FILE, or FILE ADDR CONSOLE_ADDR"},
        {{"paths"}, "paths needs find, check or preset"},
        {{"paths", "frob"}, "unknown command \"paths frob\""},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        // Values that do not fit the size.
        {{"write", "1000", "18446744073709551616", "--size", "8", "--pid", pid},
         "\"18446744073709551616\" is no 8-byte value"},
        {{"write", "1000", "99999999999999999999", "--size", "8", "--pid", pid},
         "\"99999999999999999999\" is no 8-byte value"},
        {{"write", "1000", "-9223372036854775809", "--size", "8", "--pid", pid},
         "\"-9223372036854775809\" is no 8-byte value"},
        {{"write", "1000", "3.99", "--size", "1", "--pid", pid}, "\"3.99\" is no 1-byte value"},
        {{"write", "1000", "1.5", "--size", "2", "--pid", pid}, "\"1.5\" is no 2-byte value"},
        {{"write", "1000", "0x100", "--size", "1", "--pid", pid}, "\"0x100\" is no 1-byte value"},
        {{"write", "1000", "-129", "--size", "1", "--pid", pid}, "\"-129\" is no 1-byte value"},
        {{"write", "1000", "1e5", "--size", "4", "--pid", pid}, "\"1e5\" is no 4-byte value"},
        {{"search", "known value", "300", "--size", "1", "--pid", pid},
         "\"300\" is no 1-byte value"},
        {{"search", "known value", "x7", "--size", "1", "--pid", pid}, "\"x7\" is no 1-byte value"},
        {{"search", "known value", "3.99", "--size", "1", "--pid", pid},
         "\"3.99\" is no 1-byte value"},
        {{"search", "known value", "99999999999999999999", "--size", "8", "--pid", pid},
         "\"99999999999999999999\" is no 8-byte value"},
        {{"search", "known value w/ wildcards", "1*G", "--pid", pid},
         "\"1*G\" is no 1-byte hexadecimal value with wildcards"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli.run(c.args);
        EXPECT_EQ(r.status, 2) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.message;
    }
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(ReadBytes(cli.file(kept[i])), before[i]) << kept[i];
    EXPECT_FALSE(std::filesystem::exists(cli.file("Searches/search3.bin")));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(target.value("lives"), 3u);
    // The program's own refusals keep their texts and fail with 1.
    const CliRun r =
        cli.run({"search", "greater than", "--size", "1", "--compare-to", "0", "--pid", pid});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("You can't compare without an initial dump, asshole."), std::string::npos);
}

// Values as typed: negative numbers and floats where they fit.
TEST(CliArgs, ValuesThatFit) {
    PracticeTarget target;
    Cli cli;
    const std::string pid = std::to_string(target.pid());
    ASSERT_EQ(cli.run({"hook", "--preset", PresetFile("practice-le.preset"), "--pid", pid}).status,
              0);
    EXPECT_EQ(cli.run({"write", "1000", "-1", "--size", "1", "--pid", pid}).status, 0);
    EXPECT_EQ(target.value("lives"), 255u);
    EXPECT_EQ(
        cli.run({"write", "1010", "18446744073709551615", "--size", "8", "--pid", pid}).status, 0);
    EXPECT_EQ(cli.run({"read", "1010", "--size", "8", "--pid", pid}).out,
              "0xFFFFFFFFFFFFFFFF 18446744073709551615\n");
    EXPECT_EQ(
        cli.run({"write", "1010", "-9223372036854775808", "--size", "8", "--pid", pid}).status, 0);
    EXPECT_EQ(cli.run({"read", "1010", "--size", "8", "--pid", pid}).out,
              "0x8000000000000000 9223372036854775808\n");
    EXPECT_EQ(cli.run({"write", "1008", "1.5", "--size", "4", "--pid", pid}).status, 0);
    EXPECT_EQ(cli.run({"read", "1008", "--pid", pid}).out, "0x3FC00000 1069547520\n");
    const CliRun r = cli.run({"write", "--", "1000", "-2", "--size", "1", "--pid", pid});
    EXPECT_EQ(r.status, 2) << "after --, --size is an argument";
}

}  // namespace
