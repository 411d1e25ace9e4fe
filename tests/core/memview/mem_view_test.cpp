// The memory editor's rows: texts, reads, and where the view may go at both ends of RAM.
#include <gtest/gtest.h>

#include <cstring>

#include "core/hook/ram_address.h"
#include "core/memview/mem_view.h"
#include "support/hook_fixture.h"

namespace {

// RAM base for the fake process; staticRam makes it a static RamStart.
constexpr std::uint64_t kBase = 0x10000000;

// Every group is marked readable, so RowText formats all four.
MemRow Row(std::uint32_t offset, std::array<std::uint32_t, 4> groups) {
    MemRow row;
    row.Offset = offset;
    row.Groups = groups;
    row.Readable = {true, true, true, true};
    return row;
}

TEST(MemRowText, AddressPrefixGroupsAndAscii) {
    struct Case {
        std::uint32_t system, offset;
        std::array<std::uint32_t, 4> groups;
        const char *address, *group0, *ascii;
    };
    // Worked: N64 at size 4 gives prefix 0x80000000, so offset 0x123450 shows as 80123450. ASCII
    // reads each group from its most significant byte down: 0x44434241 gives DCBA, and bytes such
    // as 0x00, 0x7F and 0xFF show as dots while 0x20 stays a space.
    const Case cases[] = {
        {SYSTEM_N64,
         0x123450,
         {0x44434241, 0, 0x7F20417E, 0xFFFFFFFF},
         "80123450",
         "44434241",
         "DCBA..... A~...."},
        {SYSTEM_GBA_WRAM,
         0x1230,
         {0x41424344, 0x30313233, 0, 0},
         "02001230",
         "41424344",
         "ABCD0123........"},
        {SYSTEM_PC, 0x7FFFFFF0, {1, 2, 3, 4}, "7FFFFFF0", "00000001", "................"},
    };
    for (const Case& c : cases) {
        const MemRowText text = RowText(Row(c.offset, c.groups), GetSystemAddressMask(c.system, 4));
        EXPECT_EQ(text.Address, c.address);
        EXPECT_EQ(text.Groups[0], c.group0);
        EXPECT_EQ(text.Ascii, c.ascii) << c.address;
    }
}

// Only the unreadable group shows question marks, in both its hex and its four ASCII characters.
TEST(MemRowText, UnreadableGroupShowsMarkers) {
    MemRow row = Row(0x20, {0x41414141, 0x42424242, 0x43434343, 0x44444444});
    row.Readable[1] = false;
    const MemRowText text = RowText(row, 0);
    EXPECT_EQ(text.Groups[0], "41414141");
    EXPECT_EQ(text.Groups[1], "????????");
    EXPECT_EQ(text.Ascii, "AAAA????CCCCDDDD");
}

// bytes is bound after the FakeHook base is built and before the body runs, so the fill sees the
// mapping. Byte i holds i*7 modulo 256, and ramSize is the window's last offset.
struct FakeRam : FakeHook {
    std::vector<std::uint8_t>& bytes;
    FakeRam(std::uint32_t ramSize, std::size_t mapped) : bytes(memory.map(kPid, kBase, mapped)) {
        staticRam(static_cast<std::uint32_t>(kBase), ramSize);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 7);
        }
    }
};

// Five 16-byte rows take a single process read. Unswapped, memory bytes 41 42 43 44 form the
// little-endian group 44434241, and swapped reverses each group back to 41424344.
TEST(MemView, OneReadFillsTheRowsInByteOrderAndSwapped) {
    FakeRam h(0x7FF, 0x800);
    std::memcpy(h.bytes.data() + 0x100, "\x41\x42\x43\x44\x01\x02\x03\x04", 8);
    MemView view;
    for (const bool swapped : {false, true}) {
        const int before = h.memory.Reads;
        {
            RamAccess::OneCheck check(h.ram);
            EXPECT_EQ(view.ShowRAM(h.ram, h.CurrPreset, 0x100, 5, swapped), 0x100u);
        }
        EXPECT_EQ(h.memory.Reads - before, 1);
        ASSERT_EQ(view.rows().size(), 5u);
        // Rows step by 16: 0x100 + 4 * 16 = 0x140.
        EXPECT_EQ(view.rows()[4].Offset, 0x140u);
        const MemRowText text = RowText(view.rows()[0], 0);
        EXPECT_EQ(text.Groups[0], swapped ? "41424344" : "44434241");
        EXPECT_EQ(text.Groups[1], swapped ? "01020304" : "04030201");
        EXPECT_EQ(text.Ascii.substr(0, 4), swapped ? "ABCD" : "DCBA");
    }
}

TEST(MemView, RowsStopAtTheLimit) {
    struct Case {
        std::uint32_t ramSize, address;
        int rows;
        std::size_t shown;
        std::uint32_t result;
        bool lastGroupRead;
    };
    // Worked: with last offset 0x7FF, a start at 0x7C0 leaves 64 bytes, so four rows; at 0x7F8
    // with limit 0x800, the groups at 0x800 and 0x804 run past the RAM and are not read.
    const Case cases[] = {
        {0x7FF, 0x7C0, 8, 4, 0x7C0, true},  // a short last page; the last row starts at 0x7F0
        {0x7FF, 0x7F0, 8, 1, 0x7F0, true},
        {0x7FF, 0x000, 8, 8, 0x000, true},
        // An offset off the 16-byte grid is kept; the groups past the RAM are not read.
        {0x800, 0x7F8, 8, 1, 0x7F8, false},
        {0x7FF, 0x7FF, 8, 3, 0x7FF, true},  // at the limit: the rows of the call before stay
        {0x7FF, 0xFFFFFFF0, 8, 3, 0x7FF, true},
    };
    for (const Case& c : cases) {
        FakeRam h(c.ramSize, 0x1000);
        MemView view;
        // Three rows at 0x20 come first, so a call that shows nothing visibly leaves them in
        // place.
        ASSERT_EQ(view.ShowRAM(h.ram, h.CurrPreset, 0x20, 3, false), 0x20u);
        EXPECT_EQ(view.ShowRAM(h.ram, h.CurrPreset, c.address, c.rows, false), c.result)
            << std::hex << c.address;
        ASSERT_EQ(view.rows().size(), c.shown) << std::hex << c.address;
        // Only a start inside the RAM produces new rows. At or beyond the limit, the result is
        // clamped to the limit (0xFFFFFFF0 gives 0x7FF) and the earlier rows stay.
        if (c.address < c.ramSize) {
            EXPECT_EQ(view.rows().back().Offset, c.address + 16 * (c.shown - 1));
            EXPECT_EQ(view.rows().back().Readable[3], c.lastGroupRead);
            EXPECT_TRUE(view.rows().back().Readable[0]);
        } else {
            EXPECT_EQ(view.rows()[0].Offset, 0x20u);
        }
    }
}

// With FullProcess the offset is a process address, and each group is read or marked on its own.
// The 0x18-byte region at 0x20000 fills row 1 and the first two groups of row 2 (0x20010 to
// 0x20017); rows 0 and 3 are unmapped.
TEST(MemView, FullProcessShowsWhatIsMappedAndMarksTheRest) {
    FakeHook h;
    auto& low = h.memory.map(FakeHook::kPid, 0x20000, 0x18);  // ends inside the second row
    std::memset(low.data(), 0x55, low.size());
    h.CurrPreset.FullProcess = 1;
    MemView view;
    ASSERT_EQ(view.ShowRAM(h.ram, h.CurrPreset, 0x1FFF0, 4, false), 0x1FFF0u);
    const bool expected[4][4] = {{false, false, false, false},
                                 {true, true, true, true},
                                 {true, true, false, false},
                                 {false, false, false, false}};
    for (int r = 0; r < 4; ++r) {
        for (int g = 0; g < 4; ++g) {
            EXPECT_EQ(view.rows()[r].Readable[g], expected[r][g]) << r << "," << g;
        }
    }
    EXPECT_EQ(RowText(view.rows()[1], 0).Groups[0], "55555555");
}

// Whether the session was never hooked or its process has exited, the check fails before any read.
// The requested rows are still produced, filled with markers, and no dialog appears.
TEST(MemView, NotHookedOrGoneShowsMarkersWithoutReading) {
    for (const bool gone : {false, true}) {
        FakeRam h(0x7FF, 0x800);
        if (gone) {
            h.memory.Processes[FakeHook::kPid].Alive = false;
        } else {
            h.session.HookedProcess = {};
        }
        MemView view;
        const int before = h.memory.Reads;
        {
            RamAccess::OneCheck check(h.ram);
            EXPECT_EQ(view.ShowRAM(h.ram, h.CurrPreset, 0, 4, false), 0u);
        }
        EXPECT_EQ(h.memory.Reads, before);
        ASSERT_EQ(view.rows().size(), 4u);
        EXPECT_EQ(RowText(view.rows()[3], 0).Ascii, "????????????????");
        EXPECT_TRUE(h.dialogs.shown.empty());
    }
}

// ScrollTarget moves by delta bytes, never below 0. With a ten-row page of 160 bytes and limit
// 0x7FFFFF, the last page starts at 0x800000 - 0xA0 = 0x7FFF60.
TEST(MemView, ScrollTargetsAtBothEnds) {
    struct Case {
        std::uint32_t limit, current;
        std::int64_t delta;
        std::uint32_t expected;
    };
    const int page = 10;  // the last page of 0x7FFFFF starts at 0x7FFF60
    // Worked: 0x100 - 160 = 0x60. From 0x7FFF55, +160 stops at the last page start plus the
    // start's low nibble, 0x7FFF65. A start inside the RAM but past the last page does not move
    // forward, while one beyond the RAM goes to the last page.
    const Case cases[] = {
        {0x7FFFFF, 0x000, -16, 0x000},
        {0x7FFFFF, 0x000, -160, 0x000},
        {0x7FFFFF, 0x010, -32, 0x000},
        {0x7FFFFF, 0x100, 16, 0x110},
        {0x7FFFFF, 0x100, -160, 0x060},
        {0x7FFFFF, 0x7FFF50, 16, 0x7FFF60},
        {0x7FFFFF, 0x7FFF50, 160, 0x7FFF60},
        {0x7FFFFF, 0x7FFF60, 16, 0x7FFF60},
        {0x7FFFFF, 0x7FFFF0, 16, 0x7FFFF0},  // shown by a jump: no further forward
        {0x7FFFFF, 0x7FFFF0, -16, 0x7FFFE0},
        {0x7FFFFF, 0x800000, 16, 0x7FFF60},  // beyond the RAM (a smaller preset): last page
        {0x7FFFFFFF, 0x7FFFFF00, 160, 0x7FFFFF60},
        {0x7FFFFFFF, 0x7FFFFF60, 16, 0x7FFFFF60},
        {0x7F, 0x000, 16, 0x000},  // less than a page of RAM
        {0x7F, 0x030, -16, 0x020},
        {0x7FFFFF, 0x105, 16, 0x115},  // a start off the 16-byte grid keeps its alignment
        {0x7FFFFF, 0x7FFF65, 160, 0x7FFF65},
        {0x7FFFFF, 0x7FFF55, 160, 0x7FFF65},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrollTarget(c.current, c.delta, c.limit, page), c.expected)
            << std::hex << c.limit << " " << c.current << " " << c.delta;
    }
    // A target leaving a full page stays; one near the end moves back to 0x7FFF60; a zero limit
    // gives 0.
    EXPECT_EQ(PlaceInRam(0x123450, 0x7FFFFF, page), 0x123450u);
    EXPECT_EQ(PlaceInRam(0x7FFFFF, 0x7FFFFF, page), 0x7FFF60u);
    EXPECT_EQ(PlaceInRam(0x10, 0, page), 0u);
}

// typed is a bitmask of digit positions the user typed, bit 0 being the leftmost digit;
// byteswapped reverses which address each byte goes to.
TEST(MemView, GroupEditsWriteOnlyTheTypedBytes) {
    struct Case {
        const char *shown, *text;
        std::uint32_t typed;
        bool byteswapped;
        std::vector<std::pair<std::uint64_t, std::uint8_t>> expected;
    };
    // Worked: unswapped, the two leftmost digits are the group's top byte at 0x100 + 3, and bits 4
    // and 5 select 0x101. One typed digit still writes its whole byte, while typed 0 writes only
    // the bytes that differ. A short text is padded with leading zeros and writes all four bytes;
    // empty or non-hex text writes nothing.
    const Case cases[] = {
        {"11223344", "AB223344", 0b11, false, {{0x103, 0xAB}}},
        {"11223344", "AB223344", 0b11, true, {{0x100, 0xAB}}},
        {"11223344", "1122AB44", 0b110000, false, {{0x101, 0xAB}}},
        {"11223344", "11223344", 0b11000000, false, {{0x100, 0x44}}},  // typed as it was
        {"11223344", "A1223344", 0b1, false, {{0x103, 0xA1}}},         // one digit of the byte
        {"11223344", "11223355", 0, false, {{0x100, 0x55}}},           // pasted: what changed
        {"11223344", "11223344", 0, false, {}},
        {"11223344", "AB", 0b11, false, {{0x100, 0xAB}, {0x101, 0}, {0x102, 0}, {0x103, 0}}},
        {"11223344", "", 0, false, {}},
        {"11223344", "XY223344", 0b11, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::uint64_t, std::uint8_t>> got;
        for (const MemByteEdit& e : GroupEdits(0x100, c.shown, c.text, c.typed, c.byteswapped)) {
            got.emplace_back(e.Offset, e.Value);
        }
        EXPECT_EQ(got, c.expected) << c.text << " " << c.typed << " " << c.byteswapped;
    }
}

}  // namespace
