// Codes applied to the practice target as a real process: an enabled code pins a value the game
// keeps changing, a disabled one leaves its value alone.
#include <gtest/gtest.h>

#include "core/cheats/cheat_engine.h"
#include "core/cheats/code_text.h"
#include "core/platform/key_state.h"
#include "core/platform/linux_process_memory.h"
#include "core/settings/preset_store.h"
#include "support/hook_fixture.h"
#include "support/practice_target.h"

namespace {

// Attaches a hook session to a running practice target. The members are built in declaration
// order, and session takes memory, dialogs, events and preset, while ram takes session, so those
// members must stay declared before the ones that use them.
struct CheatRun {
    PracticeTarget target;
    LinuxProcessMemory memory;
    ScriptedDialogs dialogs;
    RecordedHookEvents events;
    Preset preset{};
    HookSession session{memory, dialogs, events, preset};
    RamAccess ram{session};
    std::unique_ptr<CheatDBData> db = NewCheatDB();
    NoKeysHeld keys;

    CheatRun(const char* layout, const char* presetFile, std::uint32_t system)
        : target({"--layout", layout, "--ram-size", "0x10000"}) {
        EXPECT_EQ(
            ImportPreset(dialogs, preset, std::string(TRAWLER_PRESET_FOLDER) + "/" + presetFile),
            1);
        // RamSize names the highest offset, so 0xFFFF covers all 0x10000 bytes of the target.
        preset.RamSize = 0xFFFF;
        preset.GameSystem = system;
        db->CodeSystem = system;
        // The hook finds the process by the target's pid.
        session.HookedProcess = {0, 0, static_cast<std::uint32_t>(target.pid()), 0};
        EXPECT_EQ(session.InitHook(), 0);
    }
    void code(int slot, const char* text, bool enabled) {
        std::uint8_t changed = 0;
        // ParseCode returns 1 on success; on a failure the dialog's last text is printed.
        ASSERT_EQ(ParseCode(dialogs, *db, changed, text, "", slot), 1) << dialogs.lastText();
        db->Codes[slot].Enabled = enabled ? 1 : 0;
    }
    // Each call applies the enabled codes once, so anything the game changes afterwards stays
    // changed until the next call.
    void apply() { ApplyCheats(ram, preset, *db, keys, 0); }
};

TEST(PracticeCheats, N64CodeOnAWordSwappedConsole) {
    CheatRun r("swapped", "practice-swapped.preset", SYSTEM_N64);
    r.code(0, "80001000 0009", true);   // lives: 9
    r.code(1, "81001002 1234", false);  // coins: 0x1234, switched off
    // The game lowers lives before the cheat runs, so 9 can only come from the enabled code.
    r.target.send("lose");
    r.apply();
    r.target.send("step");
    EXPECT_EQ(r.target.value("lives"), 9u);
    EXPECT_EQ(r.target.value("mirror"), 9u);
    // Coins stay 0 because the switched-off code at slot 1 never writes 0x1234.
    EXPECT_EQ(r.target.value("coins"), 0u);
    r.target.send("lose");
    // A second loss is undone by the next apply, and no dialog may appear at any point.
    r.apply();
    EXPECT_EQ(r.target.value("lives"), 9u);
    EXPECT_TRUE(r.dialogs.shown.empty());
}

TEST(PracticeCheats, GbaCodeOnALittleEndianConsole) {
    CheatRun r("le", "practice-le.preset", SYSTEM_GBA_WRAM);
    r.code(0, "02001000 00000005", true);
    r.code(1, "12001002 00000077", false);
    r.target.send("lose");
    // Ten ticks earn one coin; the coin count of 1 shows that the disabled code's 0x77 was never
    // written.
    r.target.send("step 10");  // a coin every ten ticks
    r.apply();
    r.target.send("step");
    EXPECT_EQ(r.target.value("mirror"), 5u);
    EXPECT_EQ(r.target.value("coins"), 1u);
}

}  // namespace
