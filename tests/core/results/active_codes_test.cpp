/*
 * Tests ActiveCodes, the list of addresses whose values are written back on each Tick, and
 * ApplyResult, which writes a search result's value into hooked RAM. FakeHook supplies fake
 * process memory and a preset. The last test instead hooks a live practice process through
 * LinuxProcessMemory, with a preset imported from the preset folder. The tests check that rows are
 * keyed by address, checked for alignment to their write size, and all turned off together when a
 * write fails.
 */
#include "core/results/active_codes.h"

#include <gtest/gtest.h>

#include <random>

#include "core/platform/linux_process_memory.h"
#include "core/search/value_codec.h"
#include "core/settings/preset_store.h"
#include "support/hook_fixture.h"
#include "support/practice_target.h"

namespace {

TEST(ActiveCodes, OneRowPerAddressAndAlignment) {
    ScriptedDialogs dialogs;
    ActiveCodes codes;
    bool appended = false;
    // The appended flag is optional; a first add at an address sets it and returns the new row's
    // index.
    EXPECT_EQ(codes.Add(dialogs, 0x1000, 5, 4, &appended), 0);
    EXPECT_TRUE(appended);
    // The same address again updates row 0's value and size instead of adding a row, and reports
    // appended false.
    EXPECT_EQ(codes.Add(dialogs, 0x1000, 7, 2, &appended), 0);
    EXPECT_FALSE(appended);
    ASSERT_EQ(codes.Rows().size(), 1u);
    EXPECT_EQ(codes.Rows()[0].Value, 7u);
    EXPECT_EQ(codes.Rows()[0].Size, 2u);
    EXPECT_TRUE(codes.Rows()[0].Enabled);
    // 0x1001 is odd, so a 2-byte write there is refused with -1 and a dialog. A 1-byte write at
    // the same address is allowed and becomes row 1.
    EXPECT_EQ(codes.Add(dialogs, 0x1001, 1, 2), -1);
    EXPECT_EQ(dialogs.lastText(),
              "Address must be aligned to match the number of bytes being written, fucknut.");
    EXPECT_EQ(codes.Add(dialogs, 0x1001, 1, 1), 1);
    // The row appended this way stays unticked, unlike one from Add.
    EXPECT_EQ(codes.Result2ActiveList(0x2000, 9, 8), 2);
    EXPECT_FALSE(codes.Rows()[2].Enabled);  // a double click does not tick it
    // Deleting row 0 moves the later rows up one place.
    codes.Delete(0);
    EXPECT_EQ(codes.Rows()[0].Address, 0x1001u);
}

TEST(ActiveCodes, FreezingAnUnchangedValueChangesNothing) {
    std::mt19937 rng(3);
    // The byte orders 0 to 2 and the sizes 1 to 8 cover every layout. For each, writing back the
    // value just read must leave every byte as it was.
    for (std::uint32_t order : {0u, 1u, 2u}) {
        for (std::uint32_t size : {1u, 2u, 4u, 8u}) {
            FakeHook h;
            auto& ram = h.memory.map(42, 0x10000000, 0x100);
            for (auto& b : ram)
                b = static_cast<std::uint8_t>(rng());
            const auto before = ram;
            h.staticRam(0x10000000, 0xFF);
            h.CurrPreset.ByteOrder = order;
            h.CurrPreset.GameSystem = SYSTEM_N64;
            const std::uint32_t offset = 0x40;
            const std::uint64_t seen = LoadValue(ram.data(), offset, size, order);
            // The result as the Results tab shows it: with the console's prefix.
            EXPECT_TRUE(ApplyResult(h.ram, h.CurrPreset, 0x80000000 | offset, seen, size));
            EXPECT_EQ(ram, before) << "order " << order << " size " << size;
            // And a new value reads back as written.
            EXPECT_TRUE(ApplyResult(h.ram, h.CurrPreset, offset, 0x0123456789ABCDEF, size));
            // For size 8 the shift 1ull << 64 would be undefined, so the mask is all ones. Size 2
            // gives 0xFFFF.
            const std::uint64_t mask = size == 8 ? ~0ull : (1ull << (8 * size)) - 1;
            EXPECT_EQ(LoadValue(ram.data(), offset, size, order), 0x0123456789ABCDEF & mask);
        }
    }
}

TEST(ActiveCodes, FullProcessCodesKeepTheirWholeAddress) {
    FakeHook h;
    h.CurrPreset.FullProcess = 1;
    h.CurrPreset.GameSystem = SYSTEM_PC;
    auto& high = h.memory.map(42, 0x7FFF00010000, 0x100);
    // With FullProcess set, a row at 0x7FFF00010010 must write into the high map. The separate row
    // at 0x10010 is the only write the low map gets.
    auto& low = h.memory.map(42, 0x10000, 0x100);  // where a cut address would land
    ScriptedDialogs dialogs;
    ActiveCodes codes;
    EXPECT_EQ(codes.Add(dialogs, 0x7FFF00010010, 0x11223344, 4), 0);
    EXPECT_EQ(codes.Add(dialogs, 0x10010, 0xCD, 1), 1);  // another address, another row
    EXPECT_EQ(codes.Rows()[0].Address, 0x7FFF00010010u);
    EXPECT_TRUE(codes.Tick(h.ram, h.CurrPreset));
    // The low byte 0x44 lands first and the high byte 0x11 last under the preset's byte order.
    EXPECT_EQ(high[0x10], 0x44);
    EXPECT_EQ(high[0x13], 0x11);
    EXPECT_EQ(low[0x10], 0xCD);
    EXPECT_EQ(low[0x11], 0);
    EXPECT_TRUE(codes.Rows()[0].Enabled);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(ActiveCodes, AFailedWriteTurnsEveryCodeOff) {
    FakeHook h;
    h.memory.map(42, 0x10000000, 0x100);
    h.staticRam(0x10000000, 0xFF);
    ScriptedDialogs dialogs;
    ActiveCodes codes;
    codes.Add(dialogs, 0x10, 1, 1);
    codes.Add(dialogs, 0x20, 1, 1);
    EXPECT_TRUE(codes.Tick(h.ram, h.CurrPreset));
    EXPECT_TRUE(codes.Rows()[1].Enabled);
    h.memory.Processes[42].Alive = false;  // the emulator closed
    // A dead process makes the write fail, and every row is turned off, not just the one that
    // failed.
    EXPECT_TRUE(codes.Tick(h.ram, h.CurrPreset));
    EXPECT_FALSE(codes.Rows()[0].Enabled);
    EXPECT_FALSE(codes.Rows()[1].Enabled);
    const int writes = h.memory.Writes;
    codes.Tick(h.ram, h.CurrPreset);
    // Rows that are off are not written, so the write count does not change.
    EXPECT_EQ(h.memory.Writes, writes);
    codes.ClearAll();
    EXPECT_FALSE(codes.Tick(h.ram, h.CurrPreset));  // the timer stays stopped
}

TEST(ActiveCodes, FrozenLivesOnThePracticeTarget) {
    PracticeTarget target({"--ram-size", "0x10000"});
    LinuxProcessMemory memory;
    ScriptedDialogs dialogs;
    RecordedHookEvents events;
    Preset preset{};
    ASSERT_EQ(
        ImportPreset(dialogs, preset, std::string(TRAWLER_PRESET_FOLDER) + "/practice-le.preset"),
        1);
    // The practice target runs with 0x10000 bytes of RAM and the preset is given 0xFFFF.
    preset.RamSize = 0xFFFF;
    HookSession session(memory, dialogs, events, preset);
    RamAccess ram(session);
    session.HookedProcess = {0, 0, static_cast<std::uint32_t>(target.pid()), 0};
    ASSERT_EQ(session.InitHook(), 0);
    ActiveCodes codes;
    codes.Add(dialogs, 0x1000, 99, 1);
    // Each "lose" lowers lives in the target, and the following Tick writes 99 back.
    for (int i = 0; i < 3; ++i) {
        target.send("lose");
        codes.Tick(ram, preset);
        EXPECT_EQ(target.value("lives"), 99u);
    }
    // Once row 0 is disabled, Tick leaves it alone, so one more loss shows as 98.
    codes.SetEnabled(0, false);
    target.send("lose");
    codes.Tick(ram, preset);
    EXPECT_EQ(target.value("lives"), 98u);
}

}  // namespace
