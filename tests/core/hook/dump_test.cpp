/*
 * Tests DumpRAM, which copies a hooked process's RAM to a dump file and, where a layout is needed,
 * writes a map file whose entries give each region's offset in the dump, its address and its size.
 * A window preset copies one span from RamStart and writes a one-entry map for consoles with a
 * known address. A full-process preset walks the writable regions and picks the 12-byte narrow map
 * when every region lies wholly below 4 GiB, or the 24-byte wide map otherwise. When RamInfo.Old
 * names an earlier map, that map's layout is reused. DumpFixture, a FakeHook, supplies process 42,
 * whose regions the tests map, unmap and mark; the tests read the files back and check each
 * failure's dialog text. CheckMap and LoadDumpMap, which vet a map, are tested directly.
 */
#include "core/hook/dump.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/search/results_list.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

namespace {

// Copies whole MapEntry structs from the file, dropping any partial entry at its end.
std::vector<MapEntry> ReadMap(const std::string& path) {
    const auto bytes = ReadBytes(path);
    std::vector<MapEntry> entries(bytes.size() / sizeof(MapEntry));
    if (!entries.empty()) {
        std::memcpy(entries.data(), bytes.data(), entries.size() * sizeof(MapEntry));
    }
    return entries;
}

// The wide form decoded byte by byte, so the test holds the layout and not the struct.
std::vector<WideMapEntry> ReadWideMap(const std::string& path) {
    const auto bytes = ReadBytes(path);
    // Each wide entry is three little-endian 64-bit fields: offset, address and size.
    EXPECT_EQ(bytes.size() % 24, 0u);
    auto le64 = [&](std::size_t at) {
        std::uint64_t v = 0;
        // The value is built from byte 7 down to byte 0, so the first byte ends up lowest: 01
        // followed by seven 00 bytes decodes to 1.
        for (int i = 7; i >= 0; --i) {
            v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
        }
        return v;
    };
    std::vector<WideMapEntry> entries;
    for (std::size_t at = 0; at + 24 <= bytes.size(); at += 24) {
        entries.push_back({le64(at), le64(at + 8), le64(at + 16)});
    }
    return entries;
}

// Writes entries in the struct's own layout; the tests use it to plant earlier and damaged wide
// maps.
std::vector<std::uint8_t> WideMapBytes(const std::vector<WideMapEntry>& entries) {
    std::vector<std::uint8_t> bytes(entries.size() * sizeof(WideMapEntry));
    if (!entries.empty()) {
        std::memcpy(bytes.data(), entries.data(), bytes.size());
    }
    return bytes;
}

struct DumpFixture : FakeHook {
    TempDir dir;
    RamInfoData RamInfo;
    // Sets the paths and value size of the next dump; each test calls it before every DumpRAM so
    // that no file is overwritten.
    void name(const char* dump, const char* map, std::uint32_t valueSize = 4) {
        (void)SetFieldText(RamInfo.New.DumpPath, dir.file(dump));
        (void)SetFieldText(RamInfo.New.MapPath, dir.file(map));
        RamInfo.New.ValueSize = valueSize;
    }
};

TEST(Dump, WindowDumpsAndTheirMaps) {
    struct Case {
        std::uint32_t system, valueSize;
        std::vector<MapEntry> map;
    };
    // Every case dumps a 0x800000-byte window. For PSX, the map's address depends on the value
    // size: 0x30000000 for 1-byte values and 0x80000000 for 2-byte values. PS2 and PC get no map.
    const Case cases[] = {
        {SYSTEM_N64, 4, {{0, 0x80000000, 0x800000}}},
        {SYSTEM_PSX, 1, {{0, 0x30000000, 0x200000}}},
        {SYSTEM_PSX, 2, {{0, 0x80000000, 0x200000}}},
        {SYSTEM_GBA_WRAM, 4, {{0, 0x02000000, 0x40000}}},
        {SYSTEM_GBA_IRAM, 4, {{0, 0x03000000, 0x8000}}},
        {SYSTEM_PS2, 4, {}},
        {SYSTEM_PC, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        DumpFixture f;
        auto& ram = f.memory.map(42, 0x10000000, 0x800000);
        ram[0] = 0x11;
        ram[0x7FFFFE] = 0x22;
        ram[0x7FFFFF] = 0x33;  // the highest offset RamSize names
        // RamSize 0x7FFFFF names the last offset, so the window holds 0x800000 bytes.
        f.staticRam(0x10000000, 0x7FFFFF);
        f.CurrPreset.GameSystem = c.system;
        f.name("ram1.bin", "ram1.map", c.valueSize);
        EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0x800000u);
        const auto dump = ReadBytes(f.dir.file("ram1.bin"));
        ASSERT_EQ(dump.size(), 0x800000u);
        EXPECT_EQ(dump[0], 0x11);
        EXPECT_EQ(dump[0x7FFFFE], 0x22);
        EXPECT_EQ(dump[0x7FFFFF], 0x33);
        EXPECT_EQ(ReadMap(f.dir.file("ram1.map")), c.map);
        if (!c.map.empty()) {
            // The console's last RAM byte prints with its prefix, as every other one does.
            const auto map = ReadBytes(f.dir.file("ram1.map"));
            // For N64, offset 0x7FFFFF must translate to 0x80000000 + 0x7FFFFF = 0x807FFFFF.
            const std::uint32_t last = c.map[0].Size - 1;
            EXPECT_EQ(TranslateAddressMap(map.data(), map.size(), last, MAP_NARROW),
                      c.map[0].Address + last);
        }
        EXPECT_EQ(f.RamInfo.New.HasMap, c.map.empty() ? 0 : 1);
        // The data kept in memory is one byte longer than the dump: 0x800001 bytes for 0x800000.
        EXPECT_EQ(f.RamInfo.NewData.size(), 0x800001u);  // kept for the search
        EXPECT_TRUE(f.dialogs.shown.empty());
    }
}

// A watched dump reads a MiB at a time and says so after each; its bytes are the same.
TEST(Dump, WindowDumpReportsEachMiB) {
    DumpFixture f;
    auto& ram = f.memory.map(42, 0x10000000, 0x280000);
    ram[0x27FFFF] = 0x44;
    ram[0x100000] = 0x55;
    f.staticRam(0x10000000, 0x27FFFF);
    f.name("ram1.bin", "ram1.map");
    int steps = 0;
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo, nullptr, [&] { ++steps; }), 0x280000u);
    // 0x280000 bytes is 2.5 MiB, so the callback runs three times.
    EXPECT_EQ(steps, 3);  // two whole MiBs and the half one
    const auto dump = ReadBytes(f.dir.file("ram1.bin"));
    ASSERT_EQ(dump.size(), 0x280000u);
    EXPECT_EQ(dump[0x100000], 0x55);
    EXPECT_EQ(dump[0x27FFFF], 0x44);
    // A RAM that ends early fails as an unwatched dump does, after the MiBs that were read.
    f.staticRam(0x10000000, 0x2FFFFF);
    steps = 0;
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo, nullptr, [&] { ++steps; }), 0u);
    EXPECT_EQ(f.dialogs.lastText().rfind("Unable to dump RAM from process (DumpRAM, 1)", 0), 0u);
}

TEST(Dump, WindowFailures) {
    DumpFixture f;
    f.memory.map(42, 0x10000000, 0x1000);
    f.name("ram1.bin", "ram1.map");
    // RamSize 0 fails with EINVAL rather than writing an empty dump.
    f.staticRam(0x10000000, 0);
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText(),
              "Unable to dump RAM from process (DumpRAM, 1) -- Error " + std::to_string(EINVAL));
    f.staticRam(0x10000000, 0xFFFFFFFF);  // far more than is mapped: refused before allocating
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText(),
              "Unable to dump RAM from process (DumpRAM, 1) -- Error " + std::to_string(EFAULT));
    // The pointer at 0x1234 lies in no mapped region, so reading it fails with EFAULT.
    f.CurrPreset.RamStartType = RAMSTART_POINTER;
    f.CurrPreset.RamStart = 0x1234;
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText(),
              "Unable to read pointer (DumpRAM, 1) -- Error " + std::to_string(EFAULT));
    // For NDS the RAM start must be verified first; here that check fails before anything is read.
    f.CurrPreset.GameSystem = SYSTEM_NDS;
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText().rfind("Unable to verify NDS RAM start location (DumpRAM, 1)", 0),
              0u);
    // A dead process gets its own message, without an error number.
    f.memory.Processes[42].Alive = false;
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText(),
              "ProcessID no longer valid. Unable to read memory (DumpRAM, 1)");
    // None of these failures leaves a dump file behind.
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("ram1.bin")));
}

TEST(Dump, FullProcessWalksWritableRegions) {
    DumpFixture f;
    f.CurrPreset.FullProcess = 1;
    f.memory.map(42, 0x10000, 0x2000);  // starts below 0x11000
    f.memory.map(42, 0x20000, 0x1000)[0] = 0xAA;
    f.memory.map(42, 0x30000, 0x1000, PROT_FLAG_READONLY);  // not writable
    f.memory.map(42, 0x38000, 0x1000, PROT_FLAG_READWRITE | PROT_FLAG_GUARD);
    f.memory.map(42, 0x40000, 0x3000)[0x2FFF] = 0xBB;
    f.memory.map(42, 0x50000, 0x1000);
    f.memory.Processes[42].Regions[0x50000].Unreadable = true;  // a device mapping
    f.name("ram1.bin", "ram1.map");
    DumpStats stats;
    // Only 0x5000 bytes are taken: 0x1000 from the first region, counted from 0x11000, plus 0x1000
    // and 0x3000. The read-only, guard and unreadable regions are left out.
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo, &stats), 0x5000u);
    const std::vector<MapEntry> expected{
        {0, 0x11000, 0x1000}, {0x1000, 0x20000, 0x1000}, {0x2000, 0x40000, 0x3000}};
    EXPECT_EQ(ReadMap(f.dir.file("ram1.map")), expected);
    const auto dump = ReadBytes(f.dir.file("ram1.bin"));
    ASSERT_EQ(dump.size(), 0x5000u);
    EXPECT_EQ(dump[0x1000], 0xAA);
    EXPECT_EQ(dump[0x4FFF], 0xBB);
    EXPECT_EQ(f.RamInfo.New.HasMap, MAP_NARROW);  // every region below 4 GiB: the 12-byte form
    // Only the unreadable mapping is counted here; the read-only and guard regions are left out
    // without being counted.
    EXPECT_EQ(stats.SkippedUnreadable, 1);
    EXPECT_TRUE(f.dialogs.shown.empty());
}

// A whole process reports each MiB it copies, as a window does, so its progress can be shown
// against the writable total.
TEST(Dump, FullProcessReportsEachMiB) {
    DumpFixture f;
    f.CurrPreset.FullProcess = 1;
    f.memory.map(42, 0x100000, 0x180000);
    f.memory.map(42, 0x400000, 0x100000);
    f.name("ram1.bin", "ram1.map");
    int steps = 0;
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo, nullptr, [&] { ++steps; }), 0x280000u);
    // DumpSize reports the same writable total, 0x180000 + 0x100000, that the dump copies.
    EXPECT_EQ(DumpSize(f.session), 0x280000u);
    EXPECT_EQ(steps, 3);  // two whole MiBs and the half one
    EXPECT_TRUE(f.dialogs.shown.empty());
}

TEST(Dump, FullProcessReusesTheOlderMap) {
    DumpFixture f;
    f.CurrPreset.FullProcess = 1;
    f.memory.map(42, 0x20000, 0x1000)[0] = 1;
    f.memory.map(42, 0x40000, 0x3000)[0] = 2;
    f.name("ram1.bin", "ram1.map");
    // The first dump's size is kept in New, so it moves into Old with the rest.
    f.RamInfo.New.DumpSize = DumpRAM(f.ram, f.session, f.RamInfo);
    ASSERT_EQ(f.RamInfo.New.DumpSize, 0x4000u);

    // The process loses its first region and gains another: the second dump keeps the layout.
    f.RamInfo.Old = f.RamInfo.New;
    f.memory.unmap(42, 0x20000);
    f.memory.map(42, 0x60000, 0x1000);
    f.memory.Processes[42].Regions[0x40000].Bytes[0] = 3;
    f.name("ram2.bin", "ram2.map");
    DumpStats stats;
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo, &stats), 0x4000u);
    EXPECT_EQ(ReadMap(f.dir.file("ram2.map")), ReadMap(f.dir.file("ram1.map")));
    const auto dump = ReadBytes(f.dir.file("ram2.bin"));
    ASSERT_EQ(dump.size(), 0x4000u);
    // The vanished region still takes its 0x1000 bytes, as zeros, and counts as unreadable; the
    // region new at 0x60000 is not added.
    EXPECT_EQ(dump[0], 0);  // the vanished region keeps its size, as zeros
    EXPECT_EQ(dump[0x1000], 3);
    EXPECT_EQ(stats.UnreadableRegions, 1);
    // 24 bytes is two 12-byte narrow entries.
    EXPECT_EQ(f.RamInfo.MapSize, 24u);

    // Nothing readable at all: a message, and no dump.
    f.memory.unmap(42, 0x40000);
    f.name("ram3.bin", "ram3.map");
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    // When no region of the old layout can be read, the message gives the address and size of the
    // region that failed, in hex.
    EXPECT_EQ(f.dialogs.lastText(), "Unable to dump RAM from process (DumpRAM, 2) -- Error " +
                                        std::to_string(EFAULT) +
                                        "\nAddress: 00040000\nRegion Size: 3000");
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("ram3.bin")));
}

TEST(Dump, FullProcessAbove4GiBWritesTheWideMap) {
    struct Case {
        const char* what;
        // "across" starts below 4 GiB, but 0xFFFFF000 + 0x3000 ends past it, so even this case
        // needs the wide map.
        std::uint64_t low, high;  // the second region starts above or runs across 4 GiB
    };
    const Case cases[] = {
        {"above", 0x20000, 0x7FFF12340000},
        {"across", 0x20000, 0xFFFFF000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DumpFixture f;
        f.CurrPreset.FullProcess = 1;
        f.memory.map(42, c.low, 0x1000)[0] = 0xAA;
        f.memory.map(42, c.high, 0x3000)[0x2FFF] = 0xBB;
        f.name("ram1.bin", "ram1.map");
        ASSERT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0x4000u) << f.dialogs.lastText();
        EXPECT_EQ(f.RamInfo.New.HasMap, MAP_WIDE);
        const std::vector<WideMapEntry> expected{{0, c.low, 0x1000}, {0x1000, c.high, 0x3000}};
        EXPECT_EQ(ReadWideMap(f.dir.file("ram1.map")), expected);
        // 48 bytes is two 24-byte wide entries.
        EXPECT_EQ(std::filesystem::file_size(f.dir.file("ram1.map")), 48u);
        const auto dump = ReadBytes(f.dir.file("ram1.bin"));
        ASSERT_EQ(dump.size(), 0x4000u);
        EXPECT_EQ(dump[0], 0xAA);
        EXPECT_EQ(dump[0x3FFF], 0xBB);

        // The next step reads the wide map back and keeps its layout, form and all.
        f.RamInfo.Old = f.RamInfo.New;
        // The earlier dump's size is compared with the map's total when the map is loaded, so it
        // is set here by hand.
        f.RamInfo.Old.DumpSize = 0x4000;
        f.memory.Processes[42].Regions[c.high].Bytes[0x2FFF] = 0xCC;
        f.memory.map(42, 0x60000, 0x1000);  // new since: not in the layout
        f.name("ram2.bin", "ram2.map");
        ASSERT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0x4000u) << f.dialogs.lastText();
        EXPECT_EQ(f.RamInfo.New.HasMap, MAP_WIDE);
        EXPECT_EQ(ReadWideMap(f.dir.file("ram2.map")), expected);
        EXPECT_EQ(ReadBytes(f.dir.file("ram2.bin"))[0x3FFF], 0xCC);
        EXPECT_TRUE(f.dialogs.shown.empty());
    }
}

TEST(Dump, FullProcessBeyondDumpSizeIsRefusedBeforeWriting) {
    // 4294971392 is 0x1000 + 0x1000 + 0xFFFFF000, one region more than the 0xFFFFFFFF bytes a dump
    // can hold.
    const std::string refusal =
        "The process has 4294971392 bytes of writable memory, more than a dump can hold (4 GiB "
        "less one byte). Use a preset with a RAM window instead of the full process. (DumpRAM, 4)";
    DumpFixture f;
    f.CurrPreset.FullProcess = 1;
    f.memory.map(42, 0x20000, 0x1000);
    f.memory.map(42, 0x7F0000000000, 0x1000);
    f.memory.Processes[42].Regions[0x7F0000000000].Unbacked = 0xFFFFF000;  // 4 GiB in all
    f.name("ram1.bin", "ram1.map");
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText(), refusal);
    // The total is checked before any memory is read.
    EXPECT_EQ(f.memory.Reads, 0);
    EXPECT_TRUE(std::filesystem::is_empty(f.dir.path()));  // not even a temporary file

    // The layout of an earlier step that adds up to as much is refused as damaged.
    const MapEntry old[] = {{0, 0x20000, 0x1000}, {0x1000, 0x10000000, 0xFFFFFFFF}};
    std::vector<std::uint8_t> bytes(sizeof old);
    std::memcpy(bytes.data(), old, sizeof old);
    WriteBytes(f.dir.file("old.map"), bytes);
    f.RamInfo.Old.HasMap = MAP_NARROW;
    (void)SetFieldText(f.RamInfo.Old.MapPath, f.dir.file("old.map"));
    f.dialogs.shown.clear();
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText(),
              "Map file " + f.dir.file("old.map") +
                  " is damaged: entry 2 lies outside a process's address space. (LoadMapFile)");
    EXPECT_EQ(f.memory.Reads, 0);
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("ram1.bin")));
    // Neither the new dump nor its map is created.
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("ram1.map")));
}

std::vector<std::uint8_t> NarrowMapBytes(const std::vector<MapEntry>& entries) {
    std::vector<std::uint8_t> bytes(entries.size() * sizeof(MapEntry));
    if (!entries.empty()) {
        std::memcpy(bytes.data(), entries.data(), bytes.size());
    }
    return bytes;
}

TEST(DumpMap, DamagedMapsAreRefused) {
    const std::vector<WideMapEntry> good{{0, 0x7F0000000000, 0x1000}, {0x1000, 0x20000, 0x10}};
    const std::vector<MapEntry> narrow{{0, 0x10000000, 0x1000}, {0x1000, 0x20000000, 0x10}};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string why;  // empty: usable
        std::uint8_t form = MAP_WIDE;
    };
    // A fixed byte pattern: its first byte is 13, so the first narrow entry's offset is not 0.
    std::vector<std::uint8_t> random(36);
    for (std::size_t i = 0; i < random.size(); ++i) {
        random[i] = static_cast<std::uint8_t>(i * 97 + 13);
    }
    auto changed = [&](auto change) {
        std::vector<WideMapEntry> entries = good;
        change(entries);
        return WideMapBytes(entries);
    };
    // One byte short of two wide entries: 47 bytes.
    std::vector<std::uint8_t> torn = WideMapBytes(good);
    torn.pop_back();
    // The past-the-address-space entry covers 0x1000 bytes from 0x7FFFFFFFF800 and ends at
    // 0x800000000800. In the too-big case, offset 0x1000 plus size 0xFFFFF000 reaches 0x100000000,
    // one byte beyond the largest dump.
    const Case cases[] = {
        {"good", WideMapBytes(good), ""},
        {"torn", torn, "its 47 bytes are not a whole number of 24-byte entries"},
        {"12-byte entries", std::vector<std::uint8_t>(36, 0),
         "its 36 bytes are not a whole number of 24-byte entries"},
        {"gap", changed([](auto& e) { e[1].Offset = 0x1001; }),
         "entry 2 does not start where the one before it ends"},
        {"first not at 0", changed([](auto& e) { e[0].Offset = 4; }),
         "entry 1 does not start where the one before it ends"},
        {"past the address space", changed([](auto& e) { e[0].Address = 0x7FFFFFFFF800; }),
         "entry 1 lies outside a process's address space"},
        {"wrapping size", changed([](auto& e) { e[1].Size = ~std::uint64_t{0}; }),
         "entry 2 lies outside a process's address space"},
        {"too big for a dump", changed([](auto& e) { e[1].Size = 0xFFFFF000; }),
         "entry 2 ends beyond the largest dump"},
        {"empty", {}, "its 0 bytes are not a whole number of 24-byte entries"},
        {"good 12-byte", NarrowMapBytes(narrow), "", MAP_NARROW},
        {"empty 12-byte", {}, "its 0 bytes are not a whole number of 12-byte entries", MAP_NARROW},
        {"torn 12-byte", std::vector<std::uint8_t>(30, 0),
         "its 30 bytes are not a whole number of 12-byte entries", MAP_NARROW},
        {"random 12-byte", random, "entry 1 does not start where the one before it ends",
         MAP_NARROW},
        {"12-byte past 4 GiB", NarrowMapBytes({{0, 0xFFFFF000, 0x2000}}),
         "entry 1 lies outside a process's address space", MAP_NARROW},
    };
    TempDir dir;
    ScriptedDialogs dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckMap(c.bytes.data(), c.bytes.size(), c.form), c.why);
        WriteBytes(dir.file("ram1.map"), c.bytes);
        // Starts as {9}, so the test can see that a refused load leaves the buffer untouched.
        std::vector<std::uint8_t> loaded{9};
        dialogs.shown.clear();
        // Returns the map's length on success; on refusal it returns 0 and shows the same reason
        // CheckMap gives.
        const std::size_t length = LoadDumpMap(dialogs, dir.file("ram1.map"), c.form, loaded);
        if (c.why.empty()) {
            EXPECT_EQ(length, c.bytes.size());
            EXPECT_EQ(loaded, c.bytes);
            EXPECT_TRUE(dialogs.shown.empty());
        } else {
            EXPECT_EQ(length, 0u);
            EXPECT_EQ(loaded, std::vector<std::uint8_t>{9});
            EXPECT_EQ(dialogs.lastText(), "Map file " + dir.file("ram1.map") +
                                              " is damaged: " + c.why + ". (LoadMapFile)");
        }
    }
}

TEST(Dump, FullProcessRefusesADamagedWideMapOfTheEarlierStep) {
    DumpFixture f;
    f.CurrPreset.FullProcess = 1;
    f.memory.map(42, 0x7F0000000000, 0x1000);
    // 40 bytes is not a multiple of 24, so the earlier map is refused before the process is read.
    WriteBytes(f.dir.file("old.map"), std::vector<std::uint8_t>(40, 0));
    f.RamInfo.Old.HasMap = MAP_WIDE;
    (void)SetFieldText(f.RamInfo.Old.MapPath, f.dir.file("old.map"));
    f.name("ram2.bin", "ram2.map");
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText(),
              "Map file " + f.dir.file("old.map") +
                  " is damaged: its 40 bytes are not a whole number of 24-byte entries. "
                  "(LoadMapFile)");
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("ram2.bin")));
}

TEST(Dump, FullProcessRefusesAMapThatDoesNotDescribeItsDump) {
    // Regions adding up to gigabytes the earlier dump never held: nothing is written.
    DumpFixture f;
    f.CurrPreset.FullProcess = 1;
    f.memory.map(42, 0x7F0000000000, 0x1000);
    WriteBytes(f.dir.file("old.map"),
               WideMapBytes({{0, 0x7F0000000000, 0x1000}, {0x1000, 0x10000000, 0xF0000000}}));
    f.RamInfo.Old.HasMap = MAP_WIDE;
    f.RamInfo.Old.DumpSize = 0x1000;
    (void)SetFieldText(f.RamInfo.Old.MapPath, f.dir.file("old.map"));
    f.name("ram2.bin", "ram2.map");
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText(), "Map file " + f.dir.file("old.map") +
                                        " is damaged: its regions hold 4026535936 bytes, not "
                                        "the 4096 of its dump. (LoadMapFile)");
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("ram2.bin")));
}

TEST(Dump, FreeRamInfoKeepsTheAccessMode) {
    RamInfoData RamInfo;
    RamInfo.AccessMode = ACCESSMODE_FILE;
    RamInfo.NewData.assign(10, 1);
    RamInfo.New.DumpSize = 5;
    RamInfo.MapSize = 12;
    FreeRamInfo(RamInfo);
    // A second call on already freed data must be harmless.
    FreeRamInfo(RamInfo);
    EXPECT_TRUE(RamInfo.NewData.empty());
    EXPECT_EQ(RamInfo.New.DumpSize, 0u);
    EXPECT_EQ(RamInfo.MapSize, 0u);
    // Freeing clears the data and sizes but keeps the access mode for the next dump.
    EXPECT_EQ(RamInfo.AccessMode, ACCESSMODE_FILE);
}

}  // namespace
