/*
 * Checks how the place of the emulated RAM is found in a 64-bit process and how reads, writes,
 * dumps and InitHook use that place. The place is either a module's base plus an offset, or the
 * end of a chain of pointers that starts in a module. The ModuleRam fixture maps an executable and
 * a library by file name, a heap page and a 0x10000-byte anonymous RAM. It plants pointers so that
 * kLib+0x4018 points at the RAM, and kLib+0x4020 points at a heap object whose field at +0x10
 * points at the RAM. Each test sets ext, which the session reads as the preset's extension, then
 * reads the 4 bytes at kValueAt through RamAccess to see which memory was reached.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/hook/dump.h"
#include "core/hook/modules.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

namespace {

constexpr std::uint64_t kExe = 0x555500000000;
constexpr std::uint64_t kLib = 0x7F0000000000;
constexpr std::uint64_t kHeap = 0x555600000000;
constexpr std::uint64_t kRam = 0x7F1000000000;
// Offset into the RAM where each test plants and reads its 4-byte value.
constexpr std::uint32_t kValueAt = 0x1000;

// A 64-bit emulator: its executable and core library mapped high, the RAM in an anonymous
// mapping reached from the library's data directly and through a heap object.
struct ModuleRam : FakeHook {
    ModuleRam() {
        auto& p = memory.Processes.at(kPid);
        p.Path = "/opt/emu/emu.exe";
        mapFile(kExe, 0x1000, PROT_FLAG_EXECUTE_READ, p.Path);
        // The executable's second, writable mapping lies 0x10000 above its base, so a module
        // offset of 0x10100 lands 0x100 into it.
        mapFile(kExe + 0x10000, 0x2000, PROT_FLAG_READWRITE, p.Path);
        mapFile(kLib, 0x1000, PROT_FLAG_EXECUTE_READ, "/usr/lib/libcore.so");
        mapFile(kLib + 0x4000, 0x1000, PROT_FLAG_READWRITE, "/usr/lib/libcore.so");
        // Mapped with no file name, as anonymous memory.
        memory.map(kPid, kHeap, 0x1000);
        memory.map(kPid, kRam, 0x10000);
        put(kLib + 0x4018, kRam);
        put(kLib + 0x4020, kHeap);
        put(kHeap + 0x10, kRam);
        put(kRam + kValueAt, 0x11223344);
        // Planted where the module-offset case reads: kExe + 0x10000 + 0x100 is that case's RAM
        // start, plus kValueAt.
        put(kExe + 0x10000 + 0x100 + kValueAt, 0x55667788);
        staticRam(0, 0xFFFF);
        // The session reads the extension through this pointer, so assigning to ext later changes
        // where the next read looks.
        session.CurrPresetExt = &ext;
    }
    void mapFile(std::uint64_t base, std::size_t size, std::uint32_t protection,
                 const std::string& file) {
        memory.map(kPid, base, size, protection);
        memory.Processes.at(kPid).Regions.at(base).Name = file;
    }
    // Writes the first size bytes of value as held in memory, which on a little-endian host are
    // its low bytes. The default of 8 matches a 64-bit pointer.
    void put(std::uint64_t address, std::uint64_t value, std::size_t size = 8) {
        ASSERT_TRUE(memory.write(kPid, address, &value, size).ok(size));
    }
    // 0 stands for no RAM here: any read that returns fewer than 4 bytes yields it, as the cases
    // below expect.
    std::uint32_t value() {
        std::uint32_t v = 0;
        return ram.ReadRAM(kValueAt, &v, 4, BYTEORDER_LITTLE) == 4 ? v : 0;
    }
    PresetExt ext;
};

TEST(ModuleBase, LowestMappingOfTheNamedFile) {
    const std::vector<MemoryRegion> regions = {
        {0x1000, 0x1000, PROT_FLAG_READWRITE, 0, 0, false, "[heap]"},
        {0x5000, 0x1000, PROT_FLAG_READONLY, 0, 0, false, "/lib/libz.so.1"},
        {0x3000, 0x1000, PROT_FLAG_READONLY, 0, 0, false, "/lib/libz.so.1"},
        {0x9000, 0x1000, PROT_FLAG_READONLY, 0, 0, false, "/usr/bin/emu"},
    };
    // Among regions of the same file the lowest start wins, 0x3000 over the 0x5000 listed first.
    // The module is named by its file name alone, and an empty name means the executable path
    // given.
    EXPECT_EQ(ModuleBase(regions, "libz.so.1", "/usr/bin/emu"), 0x3000u);
    EXPECT_EQ(ModuleBase(regions, "", "/usr/bin/emu"), 0x9000u);
    // A shorter prefix of the file name matches nothing; neither does [heap] or an empty
    // executable path.
    EXPECT_EQ(ModuleBase(regions, "libz.so", "/usr/bin/emu"), std::nullopt);
    EXPECT_EQ(ModuleBase(regions, "[heap]", "/usr/bin/emu"), std::nullopt);
    EXPECT_EQ(ModuleBase(regions, "", ""), std::nullopt);
}

TEST(ModuleRamStart, EachLocationFindsItsRam) {
    // The last field lists the pointer hops. {0} reads the pointer at module+offset and adds 0;
    // {0x10, 0} reads once more at that pointer plus 0x10. In the last case the offset added to
    // the base 0x555500000000 wraps past 2^64 to 0x5554FFFFFFEF, where nothing is mapped.
    const struct {
        const char* what;
        PresetExt ext;
        std::uint32_t expected;  // 0: no RAM
    } cases[] = {
        {"executable + offset", {RAMSTART_MODULE_OFFSET, "", 0x10100, {}}, 0x55667788},
        {"library pointer", {RAMSTART_POINTER_PATH, "libcore.so", 0x4018, {0}}, 0x11223344},
        {"through the heap", {RAMSTART_POINTER_PATH, "libcore.so", 0x4020, {0x10, 0}}, 0x11223344},
        {"module not loaded", {RAMSTART_POINTER_PATH, "libother.so", 0x4018, {0}}, 0},
        {"null pointer", {RAMSTART_POINTER_PATH, "libcore.so", 0x4010, {0}}, 0},
        {"offset off the map", {RAMSTART_MODULE_OFFSET, "", ~0ull - 0x10, {}}, 0},
    };
    // Each case gets a fresh fixture and reads twice, alone and while a RamAccess::OneCheck lives;
    // both reads must give the same answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleRam fake;
        fake.ext = c.ext;
        EXPECT_EQ(fake.value(), c.expected);
        RamAccess::OneCheck tick(fake.ram);
        EXPECT_EQ(fake.value(), c.expected);
    }
}

TEST(ModuleRamStart, FollowsTheRamWhenTheEmulatorMovesIt) {
    ModuleRam fake;
    fake.ext = {RAMSTART_POINTER_PATH, "libcore.so", 0x4020, {0x10, 0}};
    ASSERT_EQ(fake.value(), 0x11223344u);
    // The emulator moves its RAM 0x100000 bytes higher and updates the heap object. The next read
    // must follow the new pointer, not a remembered address.
    fake.memory.map(FakeHook::kPid, kRam + 0x100000, 0x10000);
    fake.put(kRam + 0x100000 + kValueAt, 0x99);
    fake.put(kHeap + 0x10, kRam + 0x100000);
    EXPECT_EQ(fake.value(), 0x99u);
    // The 1-byte write replaces the low byte of 0x99, so the 4-byte read sees 0x42.
    EXPECT_EQ(fake.ram.WriteRAM(kValueAt, 0x42, 1, BYTEORDER_LITTLE), 1);
    EXPECT_EQ(fake.value(), 0x42u);
}

TEST(ModuleRamStart, ThirtyTwoBitProcessesHoldFourBytePointers) {
    ModuleRam fake;
    // With a pointer width of 4, each hop reads 4 bytes instead of 8.
    fake.memory.Processes.at(FakeHook::kPid).PointerWidth = 4;
    fake.memory.map(FakeHook::kPid, 0x20000000, 0x2000);
    fake.put(0x20000000 + kValueAt, 0xABCD, 4);
    // The upper half holds junk a 4-byte read must not take.
    fake.put(kLib + 0x4030, 0xDEADBEEF20000000ull);
    // Read as 4 bytes, the pointer is 0x20000000, the mapping made above; read as all 8 bytes, it
    // would lead to an unmapped address.
    fake.ext = {RAMSTART_POINTER_PATH, "libcore.so", 0x4030, {0}};
    EXPECT_EQ(fake.value(), 0xABCDu);
}

TEST(ModuleRamStart, ARecordChangedElsewhereWins) {
    ModuleRam fake;
    fake.ext = {RAMSTART_POINTER_PATH, "libcore.so", 0x4018, {0}};
    fake.memory.map(FakeHook::kPid, 0x30000000, 0x2000);
    fake.put(0x30000000 + kValueAt, 0x77, 4);
    // A RamStart set on the preset itself is used instead of the path held in ext.
    fake.CurrPreset.RamStart = 0x30000000;
    EXPECT_EQ(fake.value(), 0x77u);
}

TEST(ModuleRamStart, DumpsTakeTheWindowWhereThePathLeads) {
    ModuleRam fake;
    TempDir dir;
    RamInfoData info;
    (void)SetFieldText(info.New.DumpPath, dir.file("ram1.bin"));
    (void)SetFieldText(info.New.MapPath, dir.file("ram1.map"));
    info.New.ValueSize = 4;
    fake.ext = {RAMSTART_POINTER_PATH, "libcore.so", 0x4020, {0x10, 0}};
    // DumpRAM returns the number of bytes it wrote: the 0x10000-byte window that starts where the
    // path leads.
    ASSERT_EQ(DumpRAM(fake.ram, fake.session, info), 0x10000u);
    const std::vector<std::uint8_t> dump = ReadBytes(dir.file("ram1.bin"));
    ASSERT_EQ(dump.size(), 0x10000u);  // RamSize + 1 bytes, as every window dump
    std::uint32_t value = 0;
    std::memcpy(&value, dump.data() + kValueAt, 4);
    EXPECT_EQ(value, 0x11223344u);

    // With the module gone, DumpRAM writes nothing, returns 0 and shows the path it tried, each
    // bracket being one pointer read.
    fake.ext.Module = "libgone.so";
    EXPECT_EQ(DumpRAM(fake.ram, fake.session, info), 0u);
    EXPECT_EQ(fake.dialogs.lastText(),
              "Unable to find the RAM at [[libgone.so+0x4020]+0x10]+0x0: the module is not "
              "loaded or a pointer on the way cannot be read. (DumpRAM, 1)");
}

// A location that leads nowhere a RAM of RamSize bytes could be is refused at hook, saying why,
// rather than hooking and failing every read afterwards.
TEST(ModuleRamStart, ALocationThatLeadsNowhereIsRefusedAtHook) {
    // libcore.so's mappings cover kLib to kLib+0xFFF and kLib+0x4000 to kLib+0x4FFF, so
    // kLib+0x8000, printed as 7F0000008000, is unmapped. RamSize 0x1FFFF asks for 0x20000 bytes,
    // more than the 0x10000 the RAM mapping holds.
    const struct {
        const char* what;
        PresetExt ext;
        std::uint32_t ramSize;
        std::string why;  // empty: hooks
    } cases[] = {
        {"to the RAM", {RAMSTART_POINTER_PATH, "libcore.so", 0x4018, {0}}, 0xFFFF, ""},
        {"through the heap", {RAMSTART_POINTER_PATH, "libcore.so", 0x4020, {0x10, 0}}, 0xFFFF, ""},
        {"module not loaded",
         {RAMSTART_POINTER_PATH, "libother.so", 0x4018, {0}},
         0xFFFF,
         "its module libother.so is not loaded in the process"},
        {"null pointer",
         {RAMSTART_POINTER_PATH, "libcore.so", 0x4010, {0}},
         0xFFFF,
         "its RAM start reads NULL (is a game running?)"},
        {"through a null pointer",
         {RAMSTART_POINTER_PATH, "libcore.so", 0x4010, {0x10, 0}},
         0xFFFF,
         "its path [[libcore.so+0x4010]+0x10]+0x0 cannot be followed: a pointer on the way "
         "cannot be read"},
        {"into unmapped memory",
         {RAMSTART_MODULE_OFFSET, "libcore.so", 0x8000, {}},
         0xFFFF,
         "nothing is mapped at its RAM start 7F0000008000"},
        {"a mapping smaller than RAM Size",
         {RAMSTART_POINTER_PATH, "libcore.so", 0x4018, {0}},
         0x1FFFF,
         "the memory at its RAM start 7F1000000000 holds 0x10000 bytes, less than its RAM Size "
         "0x20000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleRam fake;
        fake.ext = c.ext;
        // RamSize 0xFFFF asks for 0x10000 bytes, exactly what the RAM mapping holds.
        fake.CurrPreset.RamSize = c.ramSize;
        (void)SetFieldText(fake.CurrPreset.Name, "Emu");
        // Only the process id is given. hProcess becomes that id once InitHook hooks, and stays 0
        // when InitHook refuses with return value 2.
        fake.session.HookedProcess = {0, 0, FakeHook::kPid, 0};
        EXPECT_EQ(fake.session.InitHook(), c.why.empty() ? 0 : 2);
        if (c.why.empty()) {
            EXPECT_EQ(fake.session.HookedProcess.hProcess, std::uint32_t{FakeHook::kPid});
            EXPECT_TRUE(fake.dialogs.shown.empty());
        } else {
            EXPECT_EQ(fake.session.HookedProcess.hProcess, 0u);
            EXPECT_EQ(fake.dialogs.lastText(),
                      "The preset Emu cannot hook: " + c.why + ". (InitHook)");
        }
    }
    // The same reach is not asked of a whole process, nor of a DS RAM found by its marker.
    for (const std::uint32_t system : {SYSTEM_PC, SYSTEM_NDS}) {
        ModuleRam fake;
        fake.staticRam(0x20000000, 0xFFFF);
        fake.CurrPreset.GameSystem = system;
        fake.CurrPreset.FullProcess = system == SYSTEM_PC ? 1 : 0;
        fake.session.HookedProcess = {0, 0, FakeHook::kPid, 0};
        EXPECT_EQ(fake.session.InitHook(), 0) << fake.dialogs.lastText();
    }
}

// The path found for a DS emulator leads to its RAM even when the DS marker lies elsewhere too.
TEST(ModuleRamStart, APathWinsOverTheDsMarker) {
    ModuleRam fake;
    fake.ext = {RAMSTART_POINTER_PATH, "libcore.so", 0x4018, {0}};
    fake.CurrPreset.GameSystem = SYSTEM_NDS;
    fake.CurrPreset.NdsOffset = 0x10;
    // Three marker words sit in the heap, away from the RAM the path reaches; RamBase still
    // returns the path's kRam.
    for (int word = 0; word < 3; ++word) {
        fake.put(kHeap + 0x100 + 4 * word, NDS_MARKER, 4);
    }
    std::uint64_t base = 0;
    ASSERT_TRUE(fake.ram.RamBase(base));
    EXPECT_EQ(base, kRam);
    EXPECT_EQ(fake.value(), 0x11223344u);
}

// A DS preset that names its RAM's place reads, writes and dumps there: the marker of a game,
// 0x4000 bytes in, neither moves the RAM nor turns the preset into a static one.
TEST(ModuleRamStart, DsWritesAndDumpsGoWhereThePathLeadsNotToTheMarker) {
    ModuleRam fake;
    fake.CurrPreset.GameSystem = SYSTEM_NDS;
    fake.ext = {RAMSTART_POINTER_PATH, "libcore.so", 0x4018, {0}};
    for (int i = 0; i < 3; ++i) {
        fake.put(kRam + 0x4000 + 4 * i, NDS_MARKER, 4);
    }
    const Preset before = fake.CurrPreset;
    EXPECT_EQ(fake.value(), 0x11223344u);
    EXPECT_EQ(fake.ram.WriteRAM(kValueAt, 0x42, 1, BYTEORDER_LITTLE), 1);
    // The 1-byte write changes only the low byte: 0x11223344 becomes 0x11223342, in the process
    // and in the dump below.
    EXPECT_EQ(fake.value(), 0x11223342u);
    TempDir dir;
    RamInfoData info;
    (void)SetFieldText(info.New.DumpPath, dir.file("ram1.bin"));
    (void)SetFieldText(info.New.MapPath, dir.file("ram1.map"));
    info.New.ValueSize = 4;
    ASSERT_EQ(DumpRAM(fake.ram, fake.session, info), 0x10000u);
    const std::vector<std::uint8_t> dump = ReadBytes(dir.file("ram1.bin"));
    ASSERT_EQ(dump.size(), 0x10000u);
    std::uint32_t value = 0;
    std::memcpy(&value, dump.data() + kValueAt, 4);
    EXPECT_EQ(value, 0x11223342u);
    // The preset's bytes match the copy taken before the reads, write and dump, and no preset
    // change event fired.
    EXPECT_EQ(std::memcmp(&before, &fake.CurrPreset, sizeof before), 0);
    EXPECT_EQ(fake.events.PresetChanges, 0);

    // A path that leads nowhere fails; it does not fall back on the marker.
    fake.ext.Module = "libgone.so";
    // The read gives 0 rather than reading at the marker that still sits inside the old RAM.
    EXPECT_EQ(fake.value(), 0u);
    EXPECT_EQ(DumpRAM(fake.ram, fake.session, info), 0u);
    EXPECT_EQ(fake.events.PresetChanges, 0);
}

}  // namespace
