#include <gtest/gtest.h>

#include <cstring>

#include "support/hook_fixture.h"

namespace {

TEST(HookSession, InitVerifyReset) {
    FakeHook h;
    h.staticRam(0x10000, 0xFFFF);
    h.memory.map(FakeHook::kPid, 0x10000, 0x10000);
    h.session.HookedProcess = {0, 0, FakeHook::kPid, 0};
    EXPECT_EQ(h.session.VerifyHook(), 0);
    EXPECT_EQ(h.session.InitHook(), 0);
    EXPECT_EQ(h.session.HookedProcess.hProcess, 42u);
    EXPECT_EQ(h.events.Titles.back(), "Trawler v1.05 - emu.exe");
    EXPECT_EQ(h.session.VerifyHook(), 1);  // names compare without case

    (void)SetFieldText(h.CurrPreset.ProcessName, "other.exe");
    EXPECT_EQ(h.session.VerifyHook(), 0);
    (void)SetFieldText(h.CurrPreset.ProcessName, "emu.exe");
    h.memory.Processes[42].Alive = false;  // the emulator exited
    EXPECT_EQ(h.session.VerifyHook(), 0);

    EXPECT_EQ(h.session.ResetHook(), 0);
    EXPECT_EQ(h.session.HookedProcess.dwProcessId, 0u);
    EXPECT_EQ(h.events.Titles.back(), "Trawler v1.05");
    EXPECT_TRUE(h.dialogs.shown.empty());
}

TEST(HookSession, MissingPrivilegeIsReported) {
    FakeHook h;
    h.memory.Processes[42].AccessError = EPERM;
    h.session.HookedProcess = {0, 0, FakeHook::kPid, 0};
    EXPECT_EQ(h.session.InitHook(), 1);
    EXPECT_EQ(h.dialogs.lastText(), "Cannot get required privilege");
    EXPECT_EQ(h.session.HookedProcess.hProcess, 0u);
    EXPECT_EQ(h.session.HookedProcess.dwProcessId, 42u);

    // A process that is gone is no privilege problem: the hook just never verifies.
    h.session.HookedProcess = {0, 0, 777, 0};
    h.dialogs.shown.clear();
    EXPECT_EQ(h.session.InitHook(), 0);
    EXPECT_TRUE(h.dialogs.shown.empty());
    EXPECT_EQ(h.session.VerifyHook(), 0);
}

TEST(RamAccess, StartTypesAndByteOrders) {
    FakeHook h;
    auto& ram = h.memory.map(42, 0x10000000, 0x1000);
    for (int i = 0; i < 0x1000; ++i) {
        ram[i] = static_cast<std::uint8_t>(i);
    }
    h.staticRam(0x10000000, 0xFFF);
    struct Case {
        std::uint32_t address, size, order;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {0x100, 1, 1, 0x03},
        {0x102, 2, 1, 0x0100},
        {0x100, 4, 1, 0x03020100},
        {0x100, 1, 0, 0x00},
        {0x101, 2, 0, 0x0201},
        {0x101, 2, 2, 0x0201},
        {0x104, 8, 0, 0x0B0A090807060504},
    };
    for (const auto& c : cases) {
        std::uint64_t v = 0;
        EXPECT_EQ(h.ram.ReadRAM(c.address, &v, c.size, c.order), static_cast<int>(c.size));
        EXPECT_EQ(v, c.expected) << std::hex << c.address << " order " << c.order;
    }

    // A pointer preset follows the pointer on every call.
    auto& pointer = h.memory.map(42, 0x500000, 0x1000);
    auto& moved = h.memory.map(42, 0x20000000, 0x1000);
    moved[0] = 0x77;
    h.CurrPreset.RamStartType = RAMSTART_POINTER;
    h.CurrPreset.RamStart = 0x500010;
    const std::uint32_t first = 0x10000000, second = 0x20000000;
    std::memcpy(pointer.data() + 0x10, &first, 4);
    std::uint8_t b = 0xFF;
    EXPECT_EQ(h.ram.ReadRAM(0, &b, 1, 0), 1);
    EXPECT_EQ(b, 0x00);
    std::memcpy(pointer.data() + 0x10, &second, 4);
    EXPECT_EQ(h.ram.ReadRAM(0, &b, 1, 0), 1);
    EXPECT_EQ(b, 0x77);
    h.CurrPreset.RamStart = 0x900000;  // pointer unreadable
    EXPECT_EQ(h.ram.ReadRAM(0, &b, 1, 0), 0);

    // Full process: offsets are process addresses, RamStart is ignored.
    h.CurrPreset.FullProcess = 1;
    EXPECT_EQ(h.ram.ReadRAM(0x20000000, &b, 1, 0), 1);
    EXPECT_EQ(b, 0x77);
    EXPECT_TRUE(h.dialogs.shown.empty());
}

TEST(RamAccess, WritesLeastSignificantFirstAndStayInTheWindow) {
    FakeHook h;
    auto& ram = h.memory.map(42, 0x10000000, 0x2000);
    h.staticRam(0x10000000, 0xFFF);
    EXPECT_EQ(h.ram.WriteRAM(0x10, 0x1234, 2, 0), 2);
    EXPECT_EQ(ram[0x10], 0x34);
    EXPECT_EQ(ram[0x11], 0x12);
    EXPECT_EQ(h.ram.WriteRAM(0x20, 0x1122334455667788, 8, 0), 8);
    EXPECT_EQ(ram[0x20], 0x88);
    EXPECT_EQ(ram[0x27], 0x11);
    EXPECT_EQ(h.ram.WriteRAM(0x100, 0xAB, 1, 1), 1);  // word-swapped: XOR 3
    EXPECT_EQ(ram[0x103], 0xAB);

    // The last bytes of the window are reachable, one past them is not, though mapped.
    EXPECT_EQ(h.ram.WriteRAM(0xFFC, 0xFFFFFFFF, 4, 0), 4);
    EXPECT_EQ(h.ram.WriteRAM(0xFFD, 0xEEEEEEEE, 4, 0), 0);
    EXPECT_EQ(h.ram.WriteRAM(0x1000, 0xEE, 1, 0), 0);
    EXPECT_EQ(ram[0x1000], 0);
    EXPECT_EQ(h.ram.WriteRAM(0, 1, 0, 0), 0);
    EXPECT_EQ(h.ram.WriteRAM(0, 1, 9, 0), 0);

    h.memory.Processes[42].Alive = false;
    EXPECT_EQ(h.ram.WriteRAM(0x10, 1, 1, 0), 0);
    EXPECT_TRUE(h.dialogs.shown.empty());
}

void PutMarker(std::vector<std::uint8_t>& bytes, std::size_t at) {
    for (int i = 0; i < 3; ++i) {
        std::memcpy(bytes.data() + at + i * 4, &NDS_MARKER, 4);
    }
}

// The built-in DS preset's pointer, which the marker search replaces.
void DsPreset(Preset& p) {
    p.GameSystem = SYSTEM_NDS;
    p.RamStartType = RAMSTART_POINTER;
    p.RamStart = 0x473DE4;
    p.RamSize = 0x3FFFFF;
    p.NdsOffset = 0x4000;
}

// With no marker left, a read fails, and a second read does not search the process again.
void ExpectFailedSearchRemembered(FakeHook& h) {
    std::uint8_t b = 0;
    EXPECT_EQ(h.ram.ReadRAM(5, &b, 1, 0), 0);
    const int readsAfterFailure = h.memory.Reads;
    EXPECT_EQ(h.ram.ReadRAM(5, &b, 1, 0), 0);
    EXPECT_LE(h.memory.Reads - readsAfterFailure, 2);
    EXPECT_TRUE(h.dialogs.shown.empty());
}

TEST(RamAccess, NdsMarkerFoundMovedAndAbsent) {
    FakeHook h;
    DsPreset(h.CurrPreset);
    PutMarker(h.memory.map(42, 0x100000, 0x1000, PROT_FLAG_READONLY), 0x10);  // not writable
    auto& ds = h.memory.map(42, 0x30000000, 0x404000);
    PutMarker(ds, 0x4000 + 0x20);
    ds[0x20 + 5] = 0x5A;  // RAM offset 5: the RAM begins NdsOffset before the marker

    std::uint8_t b = 0;
    EXPECT_EQ(h.ram.ReadRAM(5, &b, 1, 0), 1);
    EXPECT_EQ(b, 0x5A);
    EXPECT_EQ(h.CurrPreset.RamStart, 0x30004020u);
    EXPECT_EQ(h.CurrPreset.RamStartType, RAMSTART_STATIC);
    EXPECT_EQ(h.events.PresetChanges, 1);
    const int readsAfterSearch = h.memory.Reads;
    EXPECT_EQ(h.ram.ReadRAM(5, &b, 1, 0), 1);
    EXPECT_EQ(h.memory.Reads - readsAfterSearch, 2);  // the marker check and the RAM read
    EXPECT_EQ(h.events.PresetChanges, 1);

    // The emulator moves its RAM: the next access finds the marker again.
    std::vector<std::uint8_t> copy = ds;
    h.memory.unmap(42, 0x30000000);
    h.memory.map(42, 0x38000000, copy.size()) = copy;
    EXPECT_EQ(h.ram.ReadRAM(5, &b, 1, 0), 1);
    EXPECT_EQ(b, 0x5A);
    EXPECT_EQ(h.CurrPreset.RamStart, 0x38004020u);

    // Gone altogether: a failed search is not repeated on every call.
    h.memory.unmap(42, 0x38000000);
    ExpectFailedSearchRemembered(h);
}

TEST(RamAccess, NdsMarkerSearchSkipsARegionItCannotRead) {
    FakeHook h;
    DsPreset(h.CurrPreset);
    h.memory.map(42, 0x20000000, 0x1000);
    h.memory.Processes[42].Regions[0x20000000].Unbacked = 0x1000;  // listed, but reads fail
    auto& ds = h.memory.map(42, 0x30000000, 0x404000);
    PutMarker(ds, 0x4000 + 0x20);
    ds[0x20 + 5] = 0x5A;
    std::uint8_t b = 0;
    EXPECT_EQ(h.ram.ReadRAM(5, &b, 1, 0), 1);
    EXPECT_EQ(b, 0x5A);
    EXPECT_EQ(h.CurrPreset.RamStart, 0x30004020u);

    // The marker gone: the failed search is remembered although a region failed on the way.
    h.memory.unmap(42, 0x30000000);
    ExpectFailedSearchRemembered(h);
}

TEST(RamAccess, FullProcessReachesEveryAddressUpToTheTop) {
    FakeHook h;
    h.CurrPreset.FullProcess = 1;
    auto& high = h.memory.map(42, 0x7FFF00000000, 0x1000);
    auto& top = h.memory.map(42, HIGHEST_APP_ADDRESS - 0xFFF, 0x1000);
    for (int i = 0; i < 0x1000; ++i) {
        high[i] = static_cast<std::uint8_t>(i);
        top[i] = static_cast<std::uint8_t>(0xFF - i);
    }
    struct Case {
        std::uint64_t address;
        std::uint32_t size, order;
        int moved;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {0x7FFF00000010, 4, 0, 4, 0x13121110},
        {0x7FFF00000100, 1, 1, 1, 0x03},                 // word-swapped: only the lowest bits flip
        {HIGHEST_APP_ADDRESS - 3, 4, 0, 4, 0x00010203},  // the last 4 bytes
        {HIGHEST_APP_ADDRESS - 2, 4, 0, 0, 0},           // one past the top
        {HIGHEST_APP_ADDRESS + 1, 1, 0, 0, 0},
        {~std::uint64_t{0} - 1, 4, 0, 0, 0},  // the sum would wrap to 2
        {0x10, 1, 0, 0, 0},                   // unmapped
    };
    for (const Case& c : cases) {
        std::uint64_t v = 0;
        EXPECT_EQ(h.ram.ReadRAM(c.address, &v, c.size, c.order), c.moved) << std::hex << c.address;
        EXPECT_EQ(v, c.expected) << std::hex << c.address;
    }
    EXPECT_EQ(h.ram.WriteRAM(0x7FFF00000020, 0x1122334455667788, 8, 0), 8);
    EXPECT_EQ(high[0x20], 0x88);
    EXPECT_EQ(high[0x27], 0x11);
    EXPECT_EQ(h.ram.WriteRAM(HIGHEST_APP_ADDRESS, 0xAB, 1, 0), 1);
    EXPECT_EQ(top[0xFFF], 0xAB);
    EXPECT_EQ(h.ram.WriteRAM(HIGHEST_APP_ADDRESS, 0xABCD, 2, 0), 0);

    // A RAM window keeps its RamSize limit: a wide offset never wraps back into the window.
    h.CurrPreset.FullProcess = 0;
    h.memory.map(42, 0x10000000, 0x1000)[0x10] = 0x77;
    h.staticRam(0x10000000, 0xFFF);
    std::uint8_t b = 0;
    EXPECT_EQ(h.ram.ReadRAM(0x10, &b, 1, 0), 1);
    EXPECT_EQ(b, 0x77);
    EXPECT_EQ(h.ram.ReadRAM(0x100000010, &b, 1, 0), 0);
    EXPECT_EQ(h.ram.ReadRAM(0x7FFF00000010, &b, 1, 0), 0);
    EXPECT_TRUE(h.dialogs.shown.empty());
}

TEST(RamAccess, NdsMarkerAbove4GiBIsKeptForTheProcessAndPreset) {
    FakeHook h;
    DsPreset(h.CurrPreset);
    (void)SetFieldText(h.CurrPreset.Name, "DS");
    h.memory.map(42, 0x10000, 0x1000);  // a low region without the marker
    auto& ds = h.memory.map(42, 0x7F1200000000, 0x404000);
    PutMarker(ds, 0x4000 + 0x20);
    ds[0x20 + 5] = 0x5A;

    std::uint8_t b = 0;
    EXPECT_EQ(h.ram.ReadRAM(5, &b, 1, 0), 1);
    EXPECT_EQ(b, 0x5A);
    EXPECT_EQ(h.ram.FindNDSRAM(), 0x7F1200000020u);
    // The 32-bit preset is left as it was: no cut address in RamStart.
    EXPECT_EQ(h.CurrPreset.RamStart, 0x473DE4u);
    EXPECT_EQ(h.CurrPreset.RamStartType, RAMSTART_POINTER);
    EXPECT_EQ(h.events.PresetChanges, 0);
    int before = h.memory.Reads;
    EXPECT_EQ(h.ram.ReadRAM(5, &b, 1, 0), 1);
    EXPECT_EQ(h.memory.Reads - before, 2);  // the kept marker is checked, not searched for

    // Another preset does not take the marker found for this one: it searches for itself.
    (void)SetFieldText(h.CurrPreset.Name, "Other DS");
    before = h.memory.Reads;
    EXPECT_EQ(h.ram.ReadRAM(5, &b, 1, 0), 1);
    EXPECT_GT(h.memory.Reads - before, 2);

    // The emulator moves its RAM: found again above 4 GiB, then below, where RamStart holds it.
    std::vector<std::uint8_t> copy = ds;
    h.memory.unmap(42, 0x7F1200000000);
    h.memory.map(42, 0x7F3400000000, copy.size()) = copy;
    EXPECT_EQ(h.ram.FindNDSRAM(), 0x7F3400000020u);
    h.memory.unmap(42, 0x7F3400000000);
    h.memory.map(42, 0x30000000, copy.size()) = copy;
    EXPECT_EQ(h.ram.ReadRAM(5, &b, 1, 0), 1);
    EXPECT_EQ(b, 0x5A);
    EXPECT_EQ(h.CurrPreset.RamStart, 0x30004020u);
    EXPECT_EQ(h.CurrPreset.RamStartType, RAMSTART_STATIC);
    EXPECT_EQ(h.events.PresetChanges, 1);
    EXPECT_TRUE(h.dialogs.shown.empty());
}

}  // namespace

namespace {

TEST(RamAccess, OneCheckPerTick) {
    FakeHook h;
    h.memory.map(42, 0x10000000, 0x100);
    h.staticRam(0x10000000, 0xFF);
    std::uint8_t b = 0;
    {
        RamAccess::OneCheck tick(h.ram);
        EXPECT_TRUE(tick.hooked());
        (void)SetFieldText(h.CurrPreset.ProcessName, "other.exe");  // not looked at again
        EXPECT_EQ(h.ram.ReadRAM(0, &b, 1, 0), 1);
    }
    EXPECT_EQ(h.ram.ReadRAM(0, &b, 1, 0), 0);  // the next access checks again
    {
        RamAccess::OneCheck tick(h.ram);
        EXPECT_FALSE(tick.hooked());
        (void)SetFieldText(h.CurrPreset.ProcessName, "emu.exe");
        EXPECT_EQ(h.ram.ReadRAM(0, &b, 1, 0), 0);
    }
}

}  // namespace
