/*
 * Google tests drive DumpRAM through a fake hooked process, checking the dump bytes, the map file,
 * the returned size and any error dialog. In window mode DumpRAM copies a fixed RAM range and
 * writes a system-specific map; in full-process mode it walks the mapped regions and writes one
 * map entry per dumped region. The entries seen here read as (dump offset, address, size). Each
 * test builds its own DumpFixture, whose name() sets the output paths before each DumpRAM call;
 * the reuse test copies New into Old so that the next dump follows the older map.
 */
#include "hook/dump.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/hook_fixture.h"
#include "support/temp_dir.h"

namespace {

// The file is read as a packed array of MapEntry. Trailing bytes too few for a whole entry are
// dropped, and an empty file skips memcpy and yields an empty vector.
std::vector<MapEntry> ReadMap(const std::string& path) {
    const auto bytes = ReadBytes(path);
    std::vector<MapEntry> entries(bytes.size() / sizeof(MapEntry));
    if (!entries.empty()) {
        std::memcpy(entries.data(), bytes.data(), entries.size() * sizeof(MapEntry));
    }
    return entries;
}

struct DumpFixture : FakeHook {
    TempDir dir;
    RamInfoData RamInfo;
    // Sets the dump and map paths inside the temp dir and the value size in RamInfo.New.
    // SetFieldText's results are discarded.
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
    // Every system dumps the same 0x7FFFFF bytes, so only the map differs: N64, PSX and GBA get
    // one entry whose base address depends on the system (and for PSX on the value size, 1 versus
    // 2), while PS2 and PC get no map and HasMap stays 0.
    const Case cases[] = {
        {SYSTEM_N64, 4, {{0, 0x80000000, 0x800000}}},
        {SYSTEM_PSX, 1, {{0, 0x30000000, 0x200000}}},
        {SYSTEM_PSX, 2, {{0, 0x80000000, 0x200000}}},
        {SYSTEM_GBA_WRAM, 4, {{0, 0x02000000, 0x3FFFF}}},
        {SYSTEM_GBA_IRAM, 4, {{0, 0x03000000, 0x7FFF}}},
        {SYSTEM_PS2, 4, {}},
        {SYSTEM_PC, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        DumpFixture f;
        // The 8 MiB region at 0x10000000 is mapped for process 42, but the window asks for
        // 0x7FFFFF bytes, one short of the whole region.
        auto& ram = f.memory.map(42, 0x10000000, 0x800000);
        ram[0] = 0x11;
        ram[0x7FFFFE] = 0x22;
        f.staticRam(0x10000000, 0x7FFFFF);
        f.CurrPreset.GameSystem = c.system;
        f.name("ram1.bin", "ram1.map", c.valueSize);
        // DumpRAM returns the number of bytes dumped, here 0x7FFFFF = 8388607, matching the file
        // size.
        EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0x7FFFFFu);
        const auto dump = ReadBytes(f.dir.file("ram1.bin"));
        ASSERT_EQ(dump.size(), 8388607u);
        EXPECT_EQ(dump[0], 0x11);
        EXPECT_EQ(dump[0x7FFFFE], 0x22);
        EXPECT_EQ(ReadMap(f.dir.file("ram1.map")), c.map);
        EXPECT_EQ(f.RamInfo.New.HasMap, c.map.empty() ? 0 : 1);
        // NewData is 0x800000 bytes long, one more than the file just written.
        EXPECT_EQ(f.RamInfo.NewData.size(), 0x800000u);  // kept for the search
        EXPECT_TRUE(f.dialogs.shown.empty());
    }
}

TEST(Dump, WindowFailures) {
    DumpFixture f;
    f.memory.map(42, 0x10000000, 0x1000);
    f.name("ram1.bin", "ram1.map");
    // A zero-length window is rejected with EINVAL before anything is read.
    f.staticRam(0x10000000, 0);
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText(),
              "Unable to dump RAM from process (DumpRAM, 1) -- Error " + std::to_string(EINVAL));
    // This case fails with EFAULT instead.
    f.staticRam(0x10000000, 0xFFFFFFFF);  // far more than is mapped: refused before allocating
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText(),
              "Unable to dump RAM from process (DumpRAM, 1) -- Error " + std::to_string(EFAULT));
    // Address 0x1234 is not mapped, so reading the start pointer fails with EFAULT.
    f.CurrPreset.RamStartType = RAMSTART_POINTER;
    f.CurrPreset.RamStart = 0x1234;
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText(),
              "Unable to read pointer (DumpRAM, 1) -- Error " + std::to_string(EFAULT));
    // Only the message's prefix is compared, since more text follows it.
    f.CurrPreset.GameSystem = SYSTEM_NDS;
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText().rfind("Unable to verify NDS RAM start location (DumpRAM, 1)", 0),
              0u);
    // The settings pile up, so each later case still carries the earlier faults yet expects its
    // own message as the last one shown.
    f.memory.Processes[42].Alive = false;
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    EXPECT_EQ(f.dialogs.lastText(),
              "ProcessID no longer valid. Unable to read memory (DumpRAM, 1)");
    // None of the failures above leaves a dump file behind.
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("ram1.bin")));
}

TEST(Dump, FullProcessWalksWritableRegions) {
    DumpFixture f;
    f.CurrPreset.FullProcess = 1;
    // The map entry for this region starts at 0x11000 with size 0x1000, so the part below 0x11000
    // is cut off.
    f.memory.map(42, 0x10000, 0x2000);  // starts below 0x11000
    f.memory.map(42, 0x20000, 0x1000)[0] = 0xAA;
    f.memory.map(42, 0x30000, 0x1000, PROT_FLAG_READONLY);  // not writable
    f.memory.map(42, 0x38000, 0x1000, PROT_FLAG_READWRITE | PROT_FLAG_GUARD);
    f.memory.map(42, 0x40000, 0x3000)[0x2FFF] = 0xBB;
    f.memory.map(42, 0x50000, 0x1000);
    f.memory.Processes[42].Regions[0x50000].Unreadable = true;  // a device mapping
    f.memory.map(42, 0x200000000, 0x1000);                      // above 4 GiB
    f.name("ram1.bin", "ram1.map");
    DumpStats stats;
    // The total 0x5000 is 0x1000 + 0x1000 + 0x3000, from the three regions kept. The read-only,
    // guard, unreadable and above-4-GiB regions are dropped, and only the last two are counted in
    // stats.
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo, &stats), 0x5000u);
    const std::vector<MapEntry> expected{
        {0, 0x11000, 0x1000}, {0x1000, 0x20000, 0x1000}, {0x2000, 0x40000, 0x3000}};
    EXPECT_EQ(ReadMap(f.dir.file("ram1.map")), expected);
    const auto dump = ReadBytes(f.dir.file("ram1.bin"));
    ASSERT_EQ(dump.size(), 0x5000u);
    // Offset 0x1000 is where the 0x20000 region begins in the dump, and 0x4FFF = 0x2000 + 0x2FFF
    // is the last byte of the 0x40000 region.
    EXPECT_EQ(dump[0x1000], 0xAA);
    EXPECT_EQ(dump[0x4FFF], 0xBB);
    EXPECT_EQ(f.RamInfo.New.HasMap, 1);
    EXPECT_EQ(stats.SkippedAbove4GiB, 1);
    EXPECT_EQ(stats.SkippedUnreadable, 1);
    EXPECT_TRUE(f.dialogs.shown.empty());
}

TEST(Dump, FullProcessReusesTheOlderMap) {
    DumpFixture f;
    f.CurrPreset.FullProcess = 1;
    f.memory.map(42, 0x20000, 0x1000)[0] = 1;
    f.memory.map(42, 0x40000, 0x3000)[0] = 2;
    f.name("ram1.bin", "ram1.map");
    ASSERT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0x4000u);

    // The process loses its first region and gains another: the second dump keeps the layout.
    f.RamInfo.Old = f.RamInfo.New;
    f.memory.unmap(42, 0x20000);
    f.memory.map(42, 0x60000, 0x1000);
    f.memory.Processes[42].Regions[0x40000].Bytes[0] = 3;
    f.name("ram2.bin", "ram2.map");
    DumpStats stats;
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo, &stats), 0x4000u);
    // The map equals the first one: the 0x60000 region added since is not dumped, and the removed
    // 0x20000 entry stays.
    EXPECT_EQ(ReadMap(f.dir.file("ram2.map")), ReadMap(f.dir.file("ram1.map")));
    const auto dump = ReadBytes(f.dir.file("ram2.bin"));
    ASSERT_EQ(dump.size(), 0x4000u);
    EXPECT_EQ(dump[0], 0);  // the vanished region keeps its size, as zeros
    EXPECT_EQ(dump[0x1000], 3);
    // The vanished region is counted as unreadable rather than failing the dump.
    EXPECT_EQ(stats.UnreadableRegions, 1);
    // 24 bytes for the two entries carried over from the older map.
    EXPECT_EQ(f.RamInfo.MapSize, 24u);

    // Nothing readable at all: a message, and no dump.
    f.memory.unmap(42, 0x40000);
    f.name("ram3.bin", "ram3.map");
    EXPECT_EQ(DumpRAM(f.ram, f.session, f.RamInfo), 0u);
    // The message gives the failing region's address as eight hex digits and its size in hex, both
    // without a 0x prefix.
    EXPECT_EQ(f.dialogs.lastText(), "Unable to dump RAM from process (DumpRAM, 2) -- Error " +
                                        std::to_string(EFAULT) +
                                        "\nAddress: 00040000\nRegion Size: 3000");
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("ram3.bin")));
}

TEST(Dump, FreeRamInfoKeepsTheAccessMode) {
    RamInfoData RamInfo;
    RamInfo.AccessMode = ACCESSMODE_FILE;
    RamInfo.NewData.assign(10, 1);
    RamInfo.New.DumpSize = 5;
    RamInfo.MapSize = 12;
    // The second call on the already-emptied state must also work; data and sizes are cleared, but
    // the access mode survives.
    FreeRamInfo(RamInfo);
    FreeRamInfo(RamInfo);
    EXPECT_TRUE(RamInfo.NewData.empty());
    EXPECT_EQ(RamInfo.New.DumpSize, 0u);
    EXPECT_EQ(RamInfo.MapSize, 0u);
    EXPECT_EQ(RamInfo.AccessMode, ACCESSMODE_FILE);
}

}  // namespace
