/*
 * Tests the console pointer search. FindConsolePointers looks through a console's RAM for chains
 * of pointers whose last offset lands on a target address. FollowConsolePath walks a chain back to
 * its address, and KeepConsolePaths drops chains that no longer reach a moved value. The tests
 * also cover a path's text form, the pointers file that stores paths with their value and check
 * count, and MakePointerCode, which turns a path into engine code lines. Each RAM comes from the
 * Ram helper.
 */
#include "core/pointers/console_pointers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "core/platform/scripted_dialogs.h"
#include "core/pointers/console_pointers_file.h"
#include "core/pointers/pointer_code.h"
#include "core/settings/config.h"
#include "support/temp_dir.h"

// Failures show paths as the file writes them.
void PrintTo(const ConsolePointerPath& path, std::ostream* os) {
    *os << ConsolePathText(path);
}

namespace {

// A console's RAM of its own size, zero but for the words put in it.
struct Ram {
    // The system constant handed to the search with the bytes, so each case picks its console's
    // addressing.
    std::uint32_t system;
    std::vector<std::uint8_t> bytes;

    explicit Ram(std::uint32_t s, std::size_t size) : system(s), bytes(size, 0) {}
    // Copies the word in host byte order at a byte offset; offset + 4 must not pass the end of
    // bytes. Returning *this lets the cases chain several writes.
    Ram& word(std::uint32_t offset, std::uint32_t value) {
        std::memcpy(bytes.data() + offset, &value, 4);
        return *this;
    }
    ConsoleRam view() const { return {system, bytes}; }
};

using Path = ConsolePointerPath;

}  // namespace

// In the first case the word at 0x100 holds 0x02000800 and the target is 0x02000810. The path is
// therefore the word's own address 0x02000100 plus offset 0x10.
TEST(ConsolePointers, FindsThePathsThatLeadToTheValue) {
    const struct {
        const char* name;
        Ram ram;
        std::uint32_t target;
        // Read from the cases: levels, largest offset and most paths kept. {1, 0x100, 100} accepts
        // 0x02000800 - 0x02000700 = 0x100 but not 0x101.
        ConsolePointerOptions options;
        std::vector<Path> paths;  // all, best first
    } cases[] = {
        {"DS: a pointer to the structure's start",
         Ram(SYSTEM_NDS, 0x1000).word(0x100, 0x02000800),
         0x02000810,
         {},
         {{0x02000100, {0x10}}}},
        {"DS: a pointer into the structure's middle and one to its start, nearer first",
         Ram(SYSTEM_NDS, 0x1000).word(0x100, 0x02000800).word(0x200, 0x02000808),
         0x02000810,
         {},
         {{0x02000200, {0x8}}, {0x02000100, {0x10}}}},
        {"DS: the pointer in the last word",
         Ram(SYSTEM_NDS, 0x1000).word(0xFFC, 0x02000800),
         0x02000800,
         {},
         {{0x02000FFC, {0x0}}}},
        {"DS: offsets at the limit and one past it",
         Ram(SYSTEM_NDS, 0x1000).word(0x100, 0x02000700).word(0x104, 0x020006FF),
         0x02000800,
         {1, 0x100, 100},
         {{0x02000100, {0x100}}}},
        {"DS: two levels, after the one",
         Ram(SYSTEM_NDS, 0x1000).word(0x100, 0x02000800).word(0x40, 0x020000F8),
         0x02000804,
         {2, 0x10, 100},
         {{0x02000100, {0x4}}, {0x02000040, {0x8, 0x4}}}},
        {"DS: a loop is followed once",
         Ram(SYSTEM_NDS, 0x1000).word(0x100, 0x02000100),
         0x02000104,
         {3, 0x10, 100},
         {{0x02000100, {0x4}}}},
        {"DS: pointers beyond the RAM are no pointers",
         Ram(SYSTEM_NDS, 0x1000).word(0x100, 0x02400800).word(0x104, 0x00000800),
         0x02000800,
         {},
         {}},
        {"PS2: pointers without a prefix",
         Ram(SYSTEM_PS2, 0x2000).word(0x10, 0x1000),
         0x1020,
         {},
         {{0x00000010, {0x20}}}},
        {"PlayStation: cached and uncached pointers",
         Ram(SYSTEM_PSX, 0x2000).word(0x10, 0x80001000).word(0x20, 0xA0001000),
         0x80001004,
         {},
         {{0x80000010, {0x4}}, {0x80000020, {0x4}}}},
        {"N64: no path", Ram(SYSTEM_N64, 0x2000).word(0x10, 0x80001100), 0x80001000, {}, {}},
        {"keeps the best when there are more",
         Ram(SYSTEM_NDS, 0x1000).word(0x100, 0x02000800).word(0x200, 0x02000808),
         0x02000810,
         {1, 0x1000, 1},
         {{0x02000200, {0x8}}}},
    };
    for (const auto& c : cases) {
        const ConsolePointerFind find = FindConsolePointers(c.ram.view(), c.target, c.options);
        // Cases with no path still expect an empty Problem: finding nothing is not a refusal.
        EXPECT_EQ(find.Problem, "") << c.name;
        EXPECT_EQ(find.Paths, c.paths) << c.name;
        // Each found path is followed back through the same RAM, so the search and
        // FollowConsolePath must agree on every step.
        for (const Path& p : find.Paths) {
            EXPECT_EQ(FollowConsolePath(c.ram.view(), p), c.target) << c.name;
        }
    }
}

// A PC preset is refused by name. A DS target outside a 0x100-byte RAM is refused with the range
// 02000000 to 02000000 + 0xFF.
TEST(ConsolePointers, RefusesWhatItCannotLookFor) {
    const Ram pc(SYSTEM_PC, 0x100), ds(SYSTEM_NDS, 0x100);
    EXPECT_NE(FindConsolePointers(pc.view(), 0x10, {}).Problem.find("PC game"), std::string::npos);
    EXPECT_EQ(FindConsolePointers(ds.view(), 0x03000000, {}).Problem,
              "03000000 is not an address of the console's RAM (02000000-020000FF)");
}

// The value moves; the path that still leads to it is kept, the one that led there by chance is
// not.
TEST(ConsolePointers, CheckKeepsThePathsThatFollowTheValue) {
    Ram before(SYSTEM_NDS, 0x1000);
    before.word(0x100, 0x02000800).word(0x200, 0x02000800);
    const std::vector<Path> found = FindConsolePointers(before.view(), 0x02000810, {}).Paths;
    ASSERT_EQ(found.size(), 2u);
    // At first both words point to 0x02000800 and reach 0x02000810 through offset 0x10. Afterwards
    // only the word at 0x100 moves, to 0x02000A00, and 0x02000A00 + 0x10 is the new target. So
    // only that path survives.
    Ram after(SYSTEM_NDS, 0x1000);
    after.word(0x100, 0x02000A00).word(0x200, 0x02000800);
    const std::vector<Path> kept{{0x02000100, {0x10}}};
    EXPECT_EQ(KeepConsolePaths(found, after.view(), 0x02000A10), kept);
    // A value that no found path reaches leaves nothing.
    EXPECT_EQ(KeepConsolePaths(found, after.view(), 0x02000C00), std::vector<Path>{});
}

TEST(ConsolePointers, PathTextRoundTripsAndRefusesOtherText) {
    const Path two{0x02001000, {0x4, 0x10}};
    EXPECT_EQ(ConsolePathText(two), "[[02001000]+0x4]+0x10");
    Path read;
    EXPECT_EQ(ReadConsolePathText("[[02001000]+0x4]+0x10", read), "");
    EXPECT_EQ(read, two);
    // Refused forms: empty text, no brackets, no offset, an offset without 0x, unbalanced
    // brackets, four levels, a non-hex digit and a trailing space.
    for (const char* bad :
         {"", "02001000", "[02001000]", "[02001000]+10", "[[02001000]+0x4",
          "[[[[02001000]+0x1]+0x1]+0x1]+0x1", "[0200100G]+0x4", "[02001000]+0x4 "}) {
        EXPECT_NE(ReadConsolePathText(bad, read), "") << bad;
    }
    // None of the refused texts changed the path read by the one good call.
    EXPECT_EQ(read, two);
}

TEST(ConsolePointers, FileKeepsThePathsAndRefusesADamagedOne) {
    TempDir dir;
    ConsolePointersFile file{
        SYSTEM_NDS, 0x02000810, 2, {{0x02000100, {0x10}}, {0x2000040, {8, 4}}}};
    const std::string path = dir.file(kConsolePointersName);
    ScriptedDialogs dialogs;
    ASSERT_TRUE(SaveConsolePointers(dialogs, path, file));
    ConsolePointersFile read;
    EXPECT_EQ(LoadConsolePointers(path, read), "");
    EXPECT_EQ(read.Paths, file.Paths);
    EXPECT_EQ(read.Value, file.Value);
    EXPECT_EQ(read.Checks, 2u);
    const std::string text = ConsolePointersText(file);
    const struct {
        std::string text, why;
    } damaged[] = {
        {text.substr(0, text.rfind("2 [")), "2 paths announced, 1 found"},
        {text + "3 [02000000]+0x0\n", "line 10: more paths than the 2 announced"},
        {"trawler-console-pointers 2\n", "line 1: a bad value for \"trawler-console-pointers\""},
        {"trawler-paths 1\n", "line 1: \"trawler-console-pointers\" expected"},
    };
    for (const auto& d : damaged) {
        ConsolePointersFile kept = read;
        EXPECT_EQ(ReadConsolePointersText(d.text, kept), d.why);
        // kept starts as a copy of what was read, so a refused text must leave its paths as they
        // were.
        EXPECT_EQ(kept.Paths, file.Paths);
    }
}

TEST(PointerCode, WritesWhereThePathLeadsThroughTheEngine) {
    Ram ds(SYSTEM_NDS, 0x400000);
    ds.word(0x100, 0x02123400);
    // The RAM is 0x400000 bytes, so 0x02123400 + 0x10 lies inside it.
    PointerCode code = MakePointerCode(ds.view(), {0x02000100, {0x10}}, 0x63, 1);
    EXPECT_EQ(code.Why, "");
    // The first line carries the base's RAM offset 0x100 and the value 0x63. For the second line
    // the 1-byte write gives 00320000 and the 2-byte write below gives 01320000.
    EXPECT_EQ(code.Text, "60000100 00000063\r\n00000010 00320000\r\n");
    code = MakePointerCode(ds.view(), {0x02000100, {0x10}}, 0x1234, 2);
    EXPECT_EQ(code.Text, "60000100 00001234\r\n00000010 01320000\r\n");

    Ram ps2(SYSTEM_PS2, 0x2000000);
    ps2.word(0x40, 0x00100000);
    // 999 appears in hex as 000003E7, and the offset 0x20 fills the second word of the second
    // line.
    code = MakePointerCode(ps2.view(), {0x00000040, {0x20}}, 999, 4);
    EXPECT_EQ(code.Why, "");
    EXPECT_EQ(code.Text, "60000040 000003E7\r\n00020000 00000020\r\n");
}

TEST(PointerCode, SaysWhyNoCodeRunsAPath) {
    Ram ds(SYSTEM_NDS, 0x400000), psx(SYSTEM_PSX, 0x200000);
    // The word at 0x200 points to 0x02000100, whose word points on again, so a two-level path
    // exists. The word at 0x300 stays zero.
    ds.word(0x100, 0x02123400).word(0x200, 0x02000100);
    psx.word(0x100, 0x80001000);
    const struct {
        const char* name;
        // A reference, so the table uses the two RAMs above, which outlive it.
        const Ram& ram;
        Path path;
        std::uint32_t value, width;
        const char* why;
    } cases[] = {
        {"two pointers", ds, {0x02000200, {0x0, 0x10}}, 1, 1, "follows 2"},
        {"no pointer code form",
         psx,
         {0x80000100, {0x4}},
         1,
         1,
         "only Gameboy DS and Playstation 2"},
        {"a value wider than the write", ds, {0x02000100, {0x10}}, 0x100, 1, "does not fit"},
        {"a width the form has not", ds, {0x02000100, {0x10}}, 1, 8, "1, 2 or 4 bytes"},
        {"a pointer that leads nowhere", ds, {0x02000300, {0x10}}, 1, 1, "leads nowhere"},
        {"past the window", ds, {0x02000100, {0x2DCBFF}}, 1, 4, "leads nowhere"},
    };
    for (const auto& c : cases) {
        const PointerCode code = MakePointerCode(c.ram.view(), c.path, c.value, c.width);
        EXPECT_NE(code.Why.find(c.why), std::string::npos) << c.name << ": " << code.Why;
        // Every refusal leaves the code text empty.
        EXPECT_EQ(code.Text, "") << c.name;
    }
}
