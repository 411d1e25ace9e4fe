/*
 * Checks the cheat engine's pieces against a FakeRam that records each write. BitModValue does
 * 32-bit arithmetic. CompareActivatorValue reads memory through a CheatRam window and compares it
 * by mode and width. ApplyCheats runs the enabled codes in slot order, with the engine chosen by
 * the database's CodeSystem. It samples the activation key once per pass, limits addresses to the
 * preset's window and stops a pass at CheatRam::kPassBudget writes.
 */
#include <gtest/gtest.h>

#include "core/cheats/cheat_engine.h"
#include "core/cheats/engine_case.h"
#include "core/cheats/fake_ram.h"
#include "core/platform/scripted_keys.h"

namespace {

// Only RamSize and FullProcess are set; every other preset field is zero.
Preset Window(std::uint32_t ramSize, std::uint32_t fullProcess = 0) {
    Preset preset{};
    preset.RamSize = ramSize;
    preset.FullProcess = fullProcess;
    return preset;
}

TEST(BitModValue, EveryOpWrapsAt32Bits) {
    struct Row {
        std::uint32_t current, operand, op, want;
    };
    // The ops wrap at 32 bits: op 0 gives 0xFFFFFFFF + 2 = 1, op 1 gives 1 - 2 = 0xFFFFFFFF, op 2
    // gives 0xF0F0 & 0x0FF0 = 0x00F0, op 3 ORs and op 4 XORs. Ops 5 and 0xFFFFFFFF leave the
    // current value as it was.
    const Row rows[] = {
        {0xFFFFFFFF, 2, 0, 1},       {1, 2, 1, 0xFFFFFFFF},       {0xF0F0, 0x0FF0, 2, 0x00F0},
        {0xF000, 0x000F, 3, 0xF00F}, {0xFF00, 0x0FF0, 4, 0xF0F0}, {7, 9, 5, 7},
        {7, 9, 0xFFFFFFFF, 7},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(BitModValue(r.current, r.operand, r.op), r.want) << "op " << r.op;
    }
}

TEST(CompareActivatorValue, ModesWidthsAndFailedReads) {
    FakeRam fake(0x100);
    fake.poke(0x10, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88});
    // The window ends at 0xFF, so an 8-byte read at 0x10 gives the little-endian
    // 0x8807060504030201.
    CheatRam ram(fake, 0xFF);
    struct Row {
        std::uint64_t address, value;
        std::uint32_t width, mode, flip;
        int want;
    };
    // Mode 0 holds when the values are equal. Mode 3 holds here with a value one below the read,
    // and mode 2 with one above. Mode 1 fails when they are equal.
    const Row rows[] = {
        {0x10, 0x01, 1, 0, 0, 1},
        {0x10, 0x0201, 2, 0, 0, 1},
        {0x10, 0x8807060504030201, 8, 0, 0, 1},  // all 64 bits, unsigned
        {0x10, 0x8807060504030200, 8, 3, 0, 1},
        {0x10, 0x8807060504030202, 8, 2, 0, 1},
        {0x10, 0x01, 1, 1, 0, 0},
        {0x10, 0x04, 1, 0, 1, 1},  // flipped: the byte at 0x10 lies at 0x13
        {0x10, 0x01, 1, 4, 0, 0},  // no such mode
        {0x10, 0x00, 0, 1, 0, 0},  // no such width
        {0x10, 0x00, 9, 1, 0, 0},
        {0xFF, 0x00, 2, 1, 0, 0},  // straddles the window's end: a failed read never holds
        {0x1000, 0x00, 1, 1, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CompareActivatorValue(ram, r.address, r.value, r.width, r.mode, r.flip), r.want)
            << std::hex << r.address << " " << r.value << " w" << r.width << " m" << r.mode;
    }
}

TEST(ApplyCheats, RunsEnabledSlotsInOrderWithTheirSystemsEngine) {
    auto db = NewCheatDB();
    db->CodeSystem = SYSTEM_PS2;
    for (int slot : {3, 7}) {
        CheatCode& code = db->Codes[slot];
        code.NumLines = 1;
        code.LineType[0] = 0;
        code.LineAddress[0] = 0x10;
        code.LineValue[0] = static_cast<std::uint32_t>(slot);
        code.Enabled = 1;
    }
    // Slot 9 is a disabled copy of slot 3, and slot 5 is enabled but has no lines; neither may
    // write.
    db->Codes[9] = db->Codes[3];
    db->Codes[9].Enabled = 0;
    db->Codes[9].LineValue[0] = 9;
    db->Codes[5].Enabled = 1;  // enabled but empty
    FakeRam ram(0x100);
    NoKeysHeld keys;
    ApplyCheats(ram, Window(0xFF), *db, keys, 0);
    // Slots 3 and 7 both write their number to 0x10, and slot 7 runs last.
    EXPECT_EQ(ram.bytes[0x10], 7);
    ASSERT_EQ(ram.writes.size(), 2u);
    EXPECT_EQ(ram.writes[0].value, 3u);

    // The same lines mean something else to another engine, and nothing to an unknown system.
    db->CodeSystem = SYSTEM_N64;  // type 00 is an add there
    ram.writes.clear();
    ApplyCheats(ram, Window(0xFF), *db, keys, 0);
    // On N64 both lines add to the flipped address: 0 + 3 + 7 = 10.
    EXPECT_EQ(ram.bytes[0x10 ^ 3], 10);
    // 3 is no system named here, so no engine runs.
    db->CodeSystem = 3;
    ram.writes.clear();
    ApplyCheats(ram, Window(0xFF), *db, keys, 0);
    EXPECT_TRUE(ram.writes.empty());
}

TEST(ApplyCheats, SamplesThePickedButtonOncePerPass) {
    auto db = OneCodeDB(SYSTEM_N64, {"88000010 0001", "88000011 0002"});
    db->Codes[1] = db->Codes[0];
    FakeRam ram(0x100);
    ScriptedKeys keys;
    keys.held = {0x41};
    ApplyCheats(ram, Window(0xFF), *db, keys, 0x41);
    // Two slots of two lines each make four writes, yet the key is asked for only once.
    EXPECT_EQ(keys.asked, std::vector<std::uint32_t>{0x41});
    EXPECT_EQ(ram.writes.size(), 4u);

    keys.asked.clear();
    ram.writes.clear();
    ApplyCheats(ram, Window(0xFF), *db, keys, 0);  // not picked yet: the default key
    // The default key is not held here, so no line writes.
    EXPECT_EQ(keys.asked, std::vector<std::uint32_t>{DEFAULT_CHEAT_BUTTON});
    EXPECT_TRUE(ram.writes.empty());
}

TEST(ApplyCheats, TheWindowIsRamSizeOrTheWholeProcess) {
    auto db = OneCodeDB(SYSTEM_PC, {"20000100 12345678"});
    FakeRam ram(0x200);
    NoKeysHeld keys;
    ApplyCheats(ram, Window(0xFF), *db, keys, 0);
    // 0x100 lies past a window ending at 0xFF.
    EXPECT_TRUE(ram.writes.empty());
    // With FullProcess set and RamSize 0, the whole process is the window.
    ApplyCheats(ram, Window(0, 1), *db, keys, 0);
    ASSERT_EQ(ram.writes.size(), 1u);
    // The low byte of 0x12345678 at 0x100 shows the write is little-endian.
    EXPECT_EQ(ram.bytes[0x100], 0x78);
}

TEST(ApplyCheats, APassEndsAtItsTransferBudget) {
    // 1000 codes of 25 patches of 65535 writes each would be 1.6 billion writes.
    std::vector<std::string> lines;
    for (int i = 0; i < MAX_CODE_LINES / 2; ++i) {
        lines.insert(lines.end(), {"50FFFF00 0001", "81000010 0000"});
    }
    auto db = OneCodeDB(SYSTEM_N64, lines);
    // Every slot becomes a copy of slot 0, so the pass would far exceed its budget.
    for (CheatCode& code : db->Codes) {
        code = db->Codes[0];
    }
    FakeRam ram(0x100);
    NoKeysHeld keys;
    ApplyCheats(ram, Window(0xFF), *db, keys, 0);
    // The pass stops at exactly kPassBudget writes, and the last value written tells how far it
    // got.
    EXPECT_EQ(ram.writes.size(), CheatRam::kPassBudget);
    EXPECT_EQ(ram.writes.back().value, (CheatRam::kPassBudget - 1) % 0xFFFF);
}

}  // namespace
