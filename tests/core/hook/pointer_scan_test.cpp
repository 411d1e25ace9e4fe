// Pointer paths from module data to an address: found in one process, checked in another.
#include "core/hook/pointer_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "core/hook/modules.h"
#include "core/platform/fake_process_memory.h"
#include "core/platform/linux_process_memory.h"
#include "support/practice_target.h"

namespace {

// Process id that every Emulator uses unless given another; scans and resolves pass it back to
// reach the same fake process.
constexpr int kPid = 7;

// Where a 64-bit and a 32-bit emulator keep things: executable and core library (code, data,
// .bss), a heap, and RAM in an anonymous mapping.
struct Bases {
    // Load addresses of the executable, the core library, the heap mapping and the anonymous RAM
    // mapping.
    std::uint64_t exe, lib, heap, ram;
};
// 64-bit layout: every base lies above 4 GiB, so a pointer to any of them needs all 8 bytes.
constexpr Bases k64{0x555500000000, 0x7f0000000000, 0x555600000000, 0x7e0000000000};
// 32-bit layout: every base fits in 32 bits, so the 4-byte pointers put() writes can reach each
// area.
constexpr Bases k32{0x08048000, 0xf7000000, 0x09000000, 0x20000000};
// Each module's data mapping starts kData past its base and its .bss starts kBss past it, so
// {LibData, 0x10} becomes a path with ModuleOffset 0x1010 and {ExeBss, 8} one with 0x2008.
constexpr std::uint64_t kData = 0x1000, kBss = 0x2000;  // from a module's base

// Which base an Addr counts from; ExeData, ExeBss and LibData lie in modules, while Heap and Ram
// do not.
enum class Area { ExeData, ExeBss, LibData, Heap, Ram };
// A place given as an area and a signed offset; a negative offset points below the area's base,
// which the kPathCases rows use to make a path need a positive offset.
struct Addr {
    Area area;
    std::int64_t offset;
};

// A FakeProcessMemory laid out like an emulator: two modules with code, data and .bss mappings, a
// heap and 0x10000 bytes of RAM, all at the bases that go with the pointer width.
class Emulator {
  public:
    // Width 4 always takes k32 and ignores the bases argument, so only 8-byte emulators can be
    // moved, as the restart test does.
    explicit Emulator(int width = 8, int pid = kPid, Bases bases = k64)
        : pid_(pid), width_(width), bases_(width == 4 ? k32 : bases) {
        // The process's pointer width matches the number of bytes put() writes, so the scanner
        // reads values as wide as they were stored.
        memory.addProcess(pid, "emu").PointerWidth = width;
        mapModule(bases_.exe, "/fake/emu");
        mapModule(bases_.lib, "/usr/lib/libcore.so");
        memory.map(pid, bases_.heap, 0x10000);
        // Only the heap gets a name; a pointer stored there is no root, as the heap row of
        // kPathCases expects.
        memory.Processes.at(pid).Regions.at(bases_.heap).Name = "[heap]";
        memory.map(pid, bases_.ram, 0x10000);
    }

    // Turns an Addr into a process address; under k64, {LibData, 0x10} is 0x7f0000000000 + 0x1000
    // + 0x10 = 0x7f0000001010.
    std::uint64_t at(Addr a) const {
        const std::uint64_t base = a.area == Area::ExeData   ? bases_.exe + kData
                                   : a.area == Area::ExeBss  ? bases_.exe + kBss
                                   : a.area == Area::LibData ? bases_.lib + kData
                                   : a.area == Area::Heap    ? bases_.heap
                                                             : bases_.ram;
        // A negative offset wraps on the cast, and the unsigned sum then subtracts it: {Ram,
        // -0x1000} gives 0x7e0000000000 - 0x1000 = 0x7dfffffff000.
        return base + static_cast<std::uint64_t>(a.offset);
    }
    void put(Addr where, Addr value) { put(at(where), at(value)); }
    void put(std::uint64_t where, std::uint64_t value) {
        // Writes the first width_ bytes of value's storage; the ASSERT ends the calling test if
        // fewer were written.
        ASSERT_TRUE(memory.write(pid_, where, &value, static_cast<std::size_t>(width_))
                        .ok(static_cast<std::size_t>(width_)));
    }
    PointerScanResult scan(std::uint64_t target, PointerScanOptions options = {}) {
        return FindPointerPaths(memory, pid_, target, options);
    }

    // Public so tests can add mappings, mark regions Unreadable, end the process or copy its
    // Processes table.
    FakeProcessMemory memory;

  private:
    // The code page is executable, and only it and the data mapping carry the file name; the cases
    // still find .bss roots such as {"", 0x2008, ...}, counted from the module's base.
    void mapModule(std::uint64_t base, const std::string& path) {
        memory.map(pid_, base, 0x1000, PROT_FLAG_EXECUTE_READ);
        memory.map(pid_, base + kData, 0x1000);
        memory.map(pid_, base + kBss, 0x2000);  // .bss beyond the file: anonymous
        auto& regions = memory.Processes.at(pid_).Regions;
        regions.at(base).Name = path;
        regions.at(base + kData).Name = path;
    }

    int pid_;
    int width_;
    Bases bases_;
};

bool Contains(const std::vector<PointerPath>& paths, const PointerPath& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// One scan scenario: the pointers to store, the target, the level limit, and a path that must be
// present when found is true; when found is false the scan must return no paths at all.
struct PathCase {
    const char* name;
    int width;
    std::vector<std::pair<Addr, Addr>> pointers;  // location, value
    Addr target;
    int maxLevels;
    PointerPath path;
    bool found;
};

// Each expected offset follows from the stored values: in "offset at the limit" the library's data
// holds RAM - 0x1000 and the target is RAM, so the single offset is 0x1000 and the path is found,
// while 0x1001 in the next row is not. Executable paths carry module "" and library paths only the
// file name.
const PathCase kPathCases[] = {
    {"one level from the library's data",
     8,
     {{{Area::LibData, 0x10}, {Area::Ram, 0}}},
     {Area::Ram, 0},
     3,
     {"libcore.so", 0x1010, {0}},
     true},
    {"offset at the limit",
     8,
     {{{Area::LibData, 0x10}, {Area::Ram, -0x1000}}},
     {Area::Ram, 0},
     3,
     {"libcore.so", 0x1010, {0x1000}},
     true},
    {"offset just past the limit",
     8,
     {{{Area::LibData, 0x10}, {Area::Ram, -0x1001}}},
     {Area::Ram, 0},
     3,
     {"libcore.so", 0x1010, {0x1001}},
     false},
    {"two levels from the executable's .bss through the heap",
     8,
     {{{Area::ExeBss, 8}, {Area::Heap, 0x100}}, {{Area::Heap, 0x120}, {Area::Ram, 0}}},
     {Area::Ram, 0},
     3,
     {"", 0x2008, {0x20, 0}},
     true},
    {"three levels, offsets 0",
     8,
     {{{Area::LibData, 0}, {Area::Heap, 0}},
      {{Area::Heap, 0}, {Area::Heap, 0x2000}},
      {{Area::Heap, 0x2000}, {Area::Ram, 0}}},
     {Area::Ram, 0},
     3,
     {"libcore.so", 0x1000, {0, 0, 0}},
     true},
    {"three levels, offsets at the limit",
     8,
     {{{Area::LibData, 0x20}, {Area::Heap, 0}},
      {{Area::Heap, 0x1000}, {Area::Heap, 0x3000}},
      {{Area::Heap, 0x4000}, {Area::Ram, 0x10}}},
     {Area::Ram, 0x1010},
     3,
     {"libcore.so", 0x1020, {0x1000, 0x1000, 0x1000}},
     true},
    {"three levels not looked for at two",
     8,
     {{{Area::LibData, 0}, {Area::Heap, 0}},
      {{Area::Heap, 0}, {Area::Heap, 0x2000}},
      {{Area::Heap, 0x2000}, {Area::Ram, 0}}},
     {Area::Ram, 0},
     2,
     {"libcore.so", 0x1000, {0, 0, 0}},
     false},
    {"a pointer in the heap is no root",
     8,
     {{{Area::Heap, 0x10}, {Area::Ram, 0}}},
     {Area::Ram, 0},
     3,
     {},
     false},
    {"target in the executable's .bss", 8, {}, {Area::ExeBss, 0x40}, 3, {"", 0x2040, {}}, true},
    {"target in the library's data",
     8,
     {},
     {Area::LibData, 0x18},
     3,
     {"libcore.so", 0x1018, {}},
     true},
    {"4-byte pointers through the heap",
     4,
     {{{Area::ExeData, 0x24}, {Area::Heap, 0x100}}, {{Area::Heap, 0x104}, {Area::Ram, 0}}},
     {Area::Ram, 0},
     3,
     {"", 0x1024, {4, 0}},
     true},
    {"8-byte pointers are 8-aligned",
     8,
     {{{Area::LibData, 0x14}, {Area::Ram, 0}}},
     {Area::Ram, 0},
     3,
     {"libcore.so", 0x1014, {0}},
     false},
};

// Makes gtest print the case's name instead of the struct's raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class PathCases : public testing::TestWithParam<PathCase> {};

// Besides the expected path, every returned path must resolve back to the target and use no more
// offsets than MaxLevels.
TEST_P(PathCases, FoundAndResolvable) {
    const PathCase& c = GetParam();
    Emulator emu(c.width);
    for (const auto& [where, value] : c.pointers) {
        emu.put(where, value);
    }
    const std::uint64_t target = emu.at(c.target);
    PointerScanOptions options;
    options.MaxLevels = c.maxLevels;
    const PointerScanResult result = emu.scan(target, options);
    ASSERT_EQ(result.Status, PointerScanStatus::Done);
    EXPECT_EQ(Contains(result.Paths, c.path), c.found);
    // A case marked not found expects an empty result, so no other path may stand in for the
    // expected one.
    if (!c.found) {
        EXPECT_TRUE(result.Paths.empty());
    }
    for (const PointerPath& path : result.Paths) {
        EXPECT_EQ(ResolvePointerPath(emu.memory, kPid, path), target);
        EXPECT_LE(path.Offsets.size(), static_cast<std::size_t>(c.maxLevels));
    }
}

INSTANTIATE_TEST_SUITE_P(PointerScan, PathCases, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) {
                                     // The cast keeps chars above 0x7F from reaching isalnum as
                                     // negative values; every other character becomes '_', so
                                     // "4-byte pointers through the heap" is named
                                     // 4_byte_pointers_through_the_heap.
                                     return !std::isalnum(static_cast<unsigned char>(ch));
                                 },
                                 '_');
                             return name;
                         });

// mGBA's layout: after the core library's data and .bss a small file (the ROM) is mapped, and
// after it an anonymous mapping that holds a pointer to the RAM.
TEST(PointerScan, RootsReachUpToTheNextModuleAcrossFileAndAnonymousMappings) {
    // next is the following module, 2 MiB after the core library; ram is a separate anonymous
    // mapping.
    constexpr std::uint64_t lib = 0x7f0000000000, next = lib + 0x200000, ram = 0x7e0000000000;
    FakeProcessMemory memory;
    memory.addProcess(kPid, "mgba");
    auto map = [&](std::uint64_t base, std::size_t size, std::uint32_t protection,
                   const std::string& name) {
        memory.map(kPid, base, size, protection);
        memory.Processes.at(kPid).Regions.at(base).Name = name;
    };
    const std::string core = "/usr/lib/libmgba.so.0.10.1";
    map(lib, 0x75000, PROT_FLAG_READONLY, core);
    map(lib + 0x75000, 0x1000, PROT_FLAG_EXECUTE_READ, core);
    // The core library's data mapping, then an anonymous .bss right after it.
    map(lib + 0x1e0000, 0x2000, PROT_FLAG_READWRITE, core);
    map(lib + 0x1e2000, 0x2000, PROT_FLAG_READWRITE, "");
    // The ROM file and the anonymous mapping after it lie between the core library and next, and
    // the expected result counts both as the core library's.
    map(lib + 0x1e9000, 0x1000, PROT_FLAG_READWRITE, "/tmp/game.gba");
    map(lib + 0x1ea000, 0x3000, PROT_FLAG_READWRITE, "");
    map(next, 0x1000, PROT_FLAG_EXECUTE_READ, "/usr/lib/ld-linux-x86-64.so.2");
    map(next + 0x1000, 0x1000, PROT_FLAG_READWRITE, "");    // the next module's
    map(lib + 0x2000000, 0x1000, PROT_FLAG_READWRITE, "");  // 32 MiB on: placed apart
    map(0x7ffc00000000, 0x1000, PROT_FLAG_READWRITE, "[stack]");
    map(ram, 0x40000, PROT_FLAG_READWRITE, "");
    auto put = [&](std::uint64_t where) { ASSERT_TRUE(memory.write(kPid, where, &ram, 8).ok(8)); };
    // Five copies of the RAM address: three are expected as roots, while the copy 32 MiB on and
    // the copy in the stack are not.
    for (const std::uint64_t where : {lib + 0x1ea028, lib + 0x1e9010, next + 0x1008,
                                      lib + 0x2000010, std::uint64_t{0x7ffc00000040}}) {
        put(where);
    }
    const PointerScanResult result = FindPointerPaths(memory, kPid, ram, {});
    ASSERT_EQ(result.Status, PointerScanStatus::Done);
    // ld-linux comes before libmgba, and the two libmgba roots are ordered by offset; module names
    // drop their folders.
    EXPECT_EQ(result.Paths, (std::vector<PointerPath>{{"ld-linux-x86-64.so.2", 0x1008, {0}},
                                                      {"libmgba.so.0.10.1", 0x1e9010, {0}},
                                                      {"libmgba.so.0.10.1", 0x1ea028, {0}}}));
}

// Two builds of one library loaded from two folders: each is a module of its own, named by its
// full file name, and its data leads from its own load address; a library alone keeps its name.
TEST(PointerScan, TwoLibrariesOfOneFileNameKeepTheirOwnRoots) {
    // Two libraries named libcore.so at a and b, and libz.so at z, each with code at its base and
    // data kData after it.
    constexpr std::uint64_t a = 0x7f0000000000, b = a + 0x100000, z = a + 0x400000;
    constexpr std::uint64_t ram = 0x7e0000000000;
    FakeProcessMemory memory;
    memory.addProcess(kPid, "emu");
    auto module = [&](std::uint64_t base, const std::string& file) {
        memory.map(kPid, base, 0x1000, PROT_FLAG_EXECUTE_READ);
        memory.map(kPid, base + kData, 0x1000);
        memory.Processes.at(kPid).Regions.at(base).Name = file;
        memory.Processes.at(kPid).Regions.at(base + kData).Name = file;
    };
    module(a, "/opt/a/libcore.so");
    module(b, "/opt/b/libcore.so");
    module(z, "/usr/lib/libz.so");
    memory.map(kPid, ram, 0x1000);
    for (const std::uint64_t where : {a + 0x1020, b + 0x1010, z + 0x1008}) {
        ASSERT_TRUE(memory.write(kPid, where, &ram, 8).ok(8));
    }
    const PointerScanResult result = FindPointerPaths(memory, kPid, ram, {});
    ASSERT_EQ(result.Status, PointerScanStatus::Done);
    // The two libcore.so paths keep their full file names to tell them apart, while libz.so keeps
    // its short name; each path resolves from its own base.
    const std::vector<PointerPath> expected = {{"/opt/a/libcore.so", 0x1020, {0}},
                                               {"/opt/b/libcore.so", 0x1010, {0}},
                                               {"libz.so", 0x1008, {0}}};
    EXPECT_EQ(result.Paths, expected);
    for (const PointerPath& path : expected) {
        EXPECT_EQ(ResolvePointerPath(memory, kPid, path), ram) << path.Module;
    }
}

TEST(PointerScan, LoopsAddNoLongerCopyOfAPath) {
    // root -> A; A -> B; B -> A (a ring); A + 8 -> RAM.
    Emulator emu;
    emu.put({Area::LibData, 0x10}, {Area::Heap, 0});
    emu.put({Area::Heap, 0}, {Area::Heap, 0x100});
    emu.put({Area::Heap, 0x100}, {Area::Heap, 0});
    emu.put({Area::Heap, 8}, {Area::Ram, 0});
    const PointerScanResult result = emu.scan(emu.at({Area::Ram, 0}));
    ASSERT_EQ(result.Status, PointerScanStatus::Done);
    // Only the two-level path is reported; no chain that goes round the ring through B appears.
    EXPECT_EQ(result.Paths, (std::vector<PointerPath>{{"libcore.so", 0x1010, {8, 0}}}));
}

// Many roots and branches: every order and cap must agree with the full list.
Emulator ManyPaths() {
    Emulator emu;
    // The only one-level path: the executable's .bss base holds the RAM address, and the sort test
    // expects it first as {"", 0x2000, {0}}.
    emu.put({Area::ExeBss, 0}, {Area::Ram, 0});
    for (std::int64_t i = 0; i < 6; ++i) {
        // Six two-level chains: library data 8*i points to heap 0x100*i, whose +0x40 holds RAM -
        // 8*i, which gives offsets {0x40, 8*i}.
        emu.put({Area::LibData, 8 * i}, {Area::Heap, 0x100 * i});
        emu.put({Area::Heap, 0x100 * i + 0x40}, {Area::Ram, -8 * i});
        // Six more chains reach the same heap nodes through an extra pointer at heap 0x2000 +
        // 0x10*i, one level longer.
        emu.put({Area::ExeData, 8 * i}, {Area::Heap, 0x2000 + 0x10 * i});
        emu.put({Area::Heap, 0x2000 + 0x10 * i}, {Area::Heap, 0x100 * i});
    }
    return emu;
}

TEST(PointerScan, ShortestFirstThenSmallestOffsetsAndCapKeepsTheBest) {
    Emulator emu = ManyPaths();
    const std::uint64_t target = emu.at({Area::Ram, 0});
    const PointerScanResult all = emu.scan(target);
    ASSERT_EQ(all.Status, PointerScanStatus::Done);
    EXPECT_FALSE(all.Truncated);
    // Offsets up to the limit can also join one heap node to a later one, so the full list may
    // hold more than the chains written in ManyPaths.
    ASSERT_GE(all.Paths.size(), 12u);
    EXPECT_EQ(all.Paths.front(), (PointerPath{"", 0x2000, {0}}));
    for (std::size_t i = 1; i < all.Paths.size(); ++i) {
        const PointerPath& a = all.Paths[i - 1];
        const PointerPath& b = all.Paths[i];
        EXPECT_TRUE(a.Offsets.size() < b.Offsets.size() ||
                    (a.Offsets.size() == b.Offsets.size() && a.Offsets <= b.Offsets))
            << i;
    }
    // A cap of 0 still reports Truncated and returns nothing, so 0 does not mean unlimited; each
    // capped list must equal the first cap paths of the full sorted list.
    for (std::size_t cap : {0u, 1u, 2u, 5u, 9u}) {
        PointerScanOptions options;
        options.MaxResults = cap;
        const PointerScanResult some = emu.scan(target, options);
        EXPECT_TRUE(some.Truncated) << cap;
        EXPECT_EQ(some.Paths, std::vector<PointerPath>(all.Paths.begin(), all.Paths.begin() + cap))
            << cap;
    }
}

// One unreadable page elsewhere is counted in BytesUnreadable, and the chain from the library
// through the heap to RAM is still found.
TEST(PointerScan, UnreadableOrHugeMemoryIsLeftOutNotFatal) {
    Emulator emu;
    emu.memory.map(kPid, 0x600000000000, 0x1000);
    emu.memory.Processes.at(kPid).Regions.at(0x600000000000).Unreadable = true;
    emu.put({Area::LibData, 0x10}, {Area::Heap, 0});
    emu.put({Area::Heap, 0}, {Area::Ram, 0});
    const PointerScanResult result = emu.scan(emu.at({Area::Ram, 0}));
    ASSERT_EQ(result.Status, PointerScanStatus::Done);
    EXPECT_EQ(result.BytesUnreadable, 0x1000u);
    EXPECT_EQ(result.Paths, (std::vector<PointerPath>{{"libcore.so", 0x1010, {0, 0}}}));

    // The same chain with its middle pointer in a mapping too large to read: no path.
    PointerScanOptions small;
    // Heap and RAM are each 0x10000 bytes, over the 0x8000 limit, so both are skipped, 0x20000
    // bytes in all, and the heap pointer the chain needs is never read.
    small.MaxRegionSize = 0x8000;
    const PointerScanResult skipped = emu.scan(emu.at({Area::Ram, 0}), small);
    EXPECT_EQ(skipped.Status, PointerScanStatus::Done);
    EXPECT_EQ(skipped.BytesSkipped, 0x20000u);  // heap and RAM
    EXPECT_TRUE(skipped.Paths.empty());

    // Or in a mapping that fails to read.
    emu.memory.Processes.at(kPid).Regions.at(k64.heap).Unreadable = true;
    // With the whole heap failing to read, the middle pointer is lost, yet the status stays Done.
    const PointerScanResult blind = emu.scan(emu.at({Area::Ram, 0}));
    EXPECT_EQ(blind.Status, PointerScanStatus::Done);
    EXPECT_TRUE(blind.Paths.empty());
}

// A fake whose one page fails to read, as a mapping past its file's end does, and whose process
// can end during the scan.
class PatchyMemory : public FakeProcessMemory {
  public:
    std::uint64_t badPage = 0;
    // The errno returned for that page; EFAULT costs only the page, while EPERM stops the scan.
    int failWith = EFAULT;
    // A negative value keeps the process alive; otherwise the process is marked ended once Reads
    // reaches this count.
    int readsBeforeDeath = -1;
    IoResult read(int pid, std::uint64_t address, void* buffer, std::size_t size) override {
        if (readsBeforeDeath >= 0 && Reads >= readsBeforeDeath) {
            Processes.at(pid).Alive = false;
        }
        // Half-open ranges overlap: a 0x10000-byte read from the heap's base touches heap+0x2000
        // and fails as a whole with 0 bytes.
        if (address < badPage + 0x1000 && badPage < address + size) {
            ++Reads;
            return {0, failWith};
        }
        return FakeProcessMemory::read(pid, address, buffer, size);
    }
};

TEST(PointerScan, APageThatFailsCostsOnlyThatPageWhileAnEndedProcessOrRefusalStopsTheScan) {
    Emulator emu;
    PatchyMemory patchy;
    // Same mappings as the emulator, but the pointers below are written into patchy only.
    patchy.Processes = emu.memory.Processes;
    const std::uint64_t target = emu.at({Area::Ram, 0});
    // The middle pointer sits at heap+0x5008, past the failing page at heap+0x2000, so it is found
    // only if the heap is read around that page.
    std::uint64_t root = emu.at({Area::LibData, 0x10}), middle = emu.at({Area::Heap, 0x5008});
    ASSERT_TRUE(patchy.write(kPid, root, &middle, 8).ok(8));
    ASSERT_TRUE(patchy.write(kPid, middle, &target, 8).ok(8));
    patchy.badPage = k64.heap + 0x2000;
    const PointerScanResult result = FindPointerPaths(patchy, kPid, target, {});
    ASSERT_EQ(result.Status, PointerScanStatus::Done);
    // Only the failing page is counted, and the heap pointer after it is still followed.
    EXPECT_EQ(result.BytesUnreadable, 0x1000u);
    EXPECT_EQ(result.Paths, (std::vector<PointerPath>{{"libcore.so", 0x1010, {0, 0}}}));

    patchy.Reads = 0;
    // The process ends after three counted reads; NoProcess drops any paths found up to then.
    patchy.readsBeforeDeath = 3;
    const PointerScanResult ended = FindPointerPaths(patchy, kPid, target, {});
    EXPECT_EQ(ended.Status, PointerScanStatus::NoProcess);
    EXPECT_TRUE(ended.Paths.empty());

    patchy.Processes.at(kPid).Alive = true;
    patchy.readsBeforeDeath = -1;
    // The same page now refused: NoAccess and no paths.
    patchy.failWith = EPERM;
    const PointerScanResult refused = FindPointerPaths(patchy, kPid, target, {});
    EXPECT_EQ(refused.Status, PointerScanStatus::NoAccess);
    EXPECT_TRUE(refused.Paths.empty());
}

TEST(PointerScan, DeadProcessAndWrongAddressGiveAClearStatus) {
    Emulator emu;
    emu.put({Area::LibData, 0x10}, {Area::Ram, 0});
    // 0x1234 lies in no mapping.
    EXPECT_EQ(emu.scan(0x1234).Status, PointerScanStatus::TargetUnmapped);
    const PointerPath path{"libcore.so", 0x1010, {0}};
    // Resolving works while the process lives, so the nullopt below comes from the ended process
    // alone.
    ASSERT_EQ(ResolvePointerPath(emu.memory, kPid, path), k64.ram);

    emu.memory.Processes.at(kPid).Alive = false;
    const PointerScanResult result = emu.scan(k64.ram);
    EXPECT_EQ(result.Status, PointerScanStatus::NoProcess);
    EXPECT_TRUE(result.Paths.empty());
    EXPECT_EQ(ResolvePointerPath(emu.memory, kPid, path), std::nullopt);
    EXPECT_TRUE(VerifyPointerPaths(emu.memory, kPid, {path}, k64.ram).empty());
}

// Resolving starts at the module base plus ModuleOffset, then for each offset reads a pointer
// there and adds the offset: lib+0x1010 holds heap+0x100, +0x80 gives heap+0x180, which holds
// RAM+0x20, and +4 gives RAM+0x24.
TEST(PointerScan, ResolveFollowsEachPointerThenAddsItsOffset) {
    Emulator emu;
    emu.put({Area::LibData, 0x10}, {Area::Heap, 0x100});
    emu.put({Area::Heap, 0x180}, {Area::Ram, 0x20});
    struct {
        PointerPath path;
        std::optional<std::uint64_t> address;
    } const cases[] = {
        {{"libcore.so", 0x1010, {}}, k64.lib + 0x1010},
        {{"libcore.so", 0x1010, {0x80}}, k64.heap + 0x180},
        {{"libcore.so", 0x1010, {0x80, 4}}, k64.ram + 0x24},
        {{"", 0x40, {}}, k64.exe + 0x40},
        {{"libother.so", 0x10, {}}, std::nullopt},                   // not loaded
        {{"libcore.so", 0x1010, {0x80, 0x10000, 0}}, std::nullopt},  // past the RAM's end
        {{"libcore.so", 0x9000, {0}}, std::nullopt},                 // past the module's mappings
    };
    // In the past-RAM row the second step lands at RAM+0x10020, beyond the 0x10000-byte mapping,
    // so the next read fails; the library's mappings end at base + 0x4000, so 0x9000 is outside
    // them.
    for (const auto& c : cases) {
        EXPECT_EQ(ResolvePointerPath(emu.memory, kPid, c.path), c.address)
            << c.path.Module << "+" << c.path.ModuleOffset << " " << c.path.Offsets.size();
    }
}

// The first run finds two paths; the moved second run rebuilds only the library chain, so Verify
// keeps that one, and checking against the old RAM address keeps none.
TEST(PointerScan, VerifyKeepsThePathsThatSurviveARestart) {
    Emulator first;
    first.put({Area::LibData, 0x10}, {Area::Heap, 0x100});
    first.put({Area::Heap, 0x108}, {Area::Ram, 0});
    first.put({Area::ExeData, 0x30}, {Area::Ram, 0});  // a copy the next run does not make
    const PointerScanResult found = first.scan(k64.ram);
    ASSERT_EQ(found.Paths.size(), 2u);

    // The next run: everything elsewhere, the library's pointer again in its place.
    constexpr Bases moved{0x565600000000, 0x7f1100000000, 0x565700000000, 0x7e5500000000};
    // Width 8, so the moved bases are used; pid 8 keeps this fake apart from the first one.
    Emulator second(8, 8, moved);
    second.put({Area::LibData, 0x10}, {Area::Heap, 0x100});
    second.put({Area::Heap, 0x108}, {Area::Ram, 0});
    EXPECT_EQ(VerifyPointerPaths(second.memory, 8, found.Paths, moved.ram),
              (std::vector<PointerPath>{{"libcore.so", 0x1010, {8, 0}}}));
    EXPECT_TRUE(VerifyPointerPaths(second.memory, 8, found.Paths, k64.ram).empty());
}

// Reading progress never goes back and ends at its total, and the last Searching value is 3 with
// these options; a callback that sets the flag makes the scan end as Cancelled with no paths.
TEST(PointerScan, ReportsProgressAndStopsWhenCancelled) {
    Emulator emu = ManyPaths();
    std::atomic<bool> cancel{false};
    std::uint64_t lastRead = 0, total = 0, levels = 0;
    PointerScanControl control;
    control.cancel = &cancel;
    control.progress = [&](PointerScanStage stage, std::uint64_t done, std::uint64_t of) {
        if (stage == PointerScanStage::Reading) {
            EXPECT_GE(done, lastRead);
            lastRead = done;
            total = of;
        } else if (stage == PointerScanStage::Searching) {
            levels = done;
        }
    };
    PointerScanOptions options;
    options.ChunkSize = 0x1000;
    const PointerScanResult result = FindPointerPaths(emu.memory, kPid, k64.ram, options, control);
    EXPECT_EQ(result.Status, PointerScanStatus::Done);
    EXPECT_GT(total, 0u);
    EXPECT_EQ(lastRead, total);
    EXPECT_EQ(levels, 3u);

    control.progress = [&](PointerScanStage, std::uint64_t, std::uint64_t) { cancel = true; };
    const PointerScanResult stopped = FindPointerPaths(emu.memory, kPid, k64.ram, options, control);
    EXPECT_EQ(stopped.Status, PointerScanStatus::Cancelled);
    EXPECT_TRUE(stopped.Paths.empty());
}

// Against the practice target, started twice so that everything moves.

std::uint64_t CoreLibraryBase(LinuxProcessMemory& memory, int pid) {
    // value_or(0): a library that is not found gives 0, which the test rejects.
    return ModuleBase(memory, pid, "libtrawler-practice-core.so").value_or(0);
}

TEST(PointerScanPractice, HighLayoutPathThroughTheCoreLibrarySurvivesARestart) {
    LinuxProcessMemory memory;
    PointerPath throughCore;
    std::vector<PointerPath> paths;
    std::uint64_t firstRam = 0;
    {
        PracticeTarget run({"--layout", "high"});
        firstRam = run.value("ram");
        // core_slot is the place in the core library that holds the RAM address, so the expected
        // path is that slot less the library's base, with one offset 0.
        const std::uint64_t slot = run.value("core_slot");
        const std::uint64_t core = CoreLibraryBase(memory, run.pid());
        ASSERT_NE(core, 0u);
        const PointerScanResult result = FindPointerPaths(memory, run.pid(), firstRam, {});
        ASSERT_EQ(result.Status, PointerScanStatus::Done);
        throughCore = {"libtrawler-practice-core.so", slot - core, {0}};
        EXPECT_TRUE(Contains(result.Paths, throughCore));
        for (const PointerPath& path : result.Paths) {
            EXPECT_EQ(ResolvePointerPath(memory, run.pid(), path), firstRam);
        }
        paths = result.Paths;
    }
    PracticeTarget run({"--layout", "high"});
    const std::uint64_t ram = run.value("ram");
    // RAM must have moved, or a path could match without following any pointer.
    ASSERT_NE(ram, firstRam);
    EXPECT_EQ(ResolvePointerPath(memory, run.pid(), throughCore), ram);
    const auto kept = VerifyPointerPaths(memory, run.pid(), paths, ram);
    EXPECT_TRUE(Contains(kept, throughCore));
    for (const PointerPath& path : kept) {
        EXPECT_EQ(ResolvePointerPath(memory, run.pid(), path), ram);
    }
}

// In the bss layout the first path has no offsets: executable "" plus RAM minus the executable's
// base.
TEST(PointerScanPractice, BssLayoutIsTheExecutablePlusAnOffsetInBothRuns) {
    LinuxProcessMemory memory;
    PointerScanResult first;
    std::uint64_t firstRam = 0;
    {
        PracticeTarget run({"--layout", "bss"});
        firstRam = run.value("ram");
        first = FindPointerPaths(memory, run.pid(), firstRam, {});
        ASSERT_EQ(first.Status, PointerScanStatus::Done);
        ASSERT_FALSE(first.Paths.empty());
        const std::uint64_t exe = ModuleBase(memory, run.pid(), "").value_or(0);
        EXPECT_EQ(first.Paths.front(), (PointerPath{"", firstRam - exe, {}}));
    }
    PracticeTarget run({"--layout", "bss"});
    const std::uint64_t ram = run.value("ram");
    ASSERT_NE(ram, firstRam);
    // That same module offset reaches RAM in the second run, though the executable and RAM both
    // moved.
    EXPECT_EQ(ResolvePointerPath(memory, run.pid(), first.Paths.front()), ram);
    EXPECT_EQ(VerifyPointerPaths(memory, run.pid(), {first.Paths.front()}, ram).size(), 1u);
}

}  // namespace
