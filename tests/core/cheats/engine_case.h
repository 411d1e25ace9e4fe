#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/cheats/cheat_db.h"
#include "core/cheats/cheat_engine.h"
#include "core/cheats/code_text.h"
#include "core/cheats/fake_ram.h"
#include "core/hook/ram_address.h"
#include "core/platform/scripted_keys.h"
#include "core/settings/config.h"

// One engine pass as a table row: RAM before, the code's text lines and the button, then the RAM
// after. The RAM runs on past the window, so a write outside it shows as a changed byte.
struct Poke {
    std::uint32_t at;  // raw position in the RAM image, after any byte-order flip
    std::vector<std::uint8_t> bytes;
};

struct EngineCase {
    const char* name;
    std::uint32_t system;
    std::vector<std::string> code;
    bool button;
    std::vector<Poke> before;
    std::vector<Poke> after;
    int writes = -1;  // exact count of WriteRAM calls when not -1
};

// Failures name the row, not its bytes.
inline void PrintTo(const EngineCase& c, std::ostream* os) {
    *os << c.name;
}

// The highest RAM offset each system's tests run with.
inline std::uint32_t TestWindow(std::uint32_t system) {
    switch (system) {
        case SYSTEM_N64:
            return 0x7FFFFF;
        case SYSTEM_GBA_WRAM:
            return 0x3FFFF;
        case SYSTEM_GBA_IRAM:
            return 0x7FFF;
        case SYSTEM_NDS:
            return 0x3FFFFF;
        default:
            return 0x1FFFFF;
    }
}

inline std::unique_ptr<CheatDBData> OneCodeDB(std::uint32_t system,
                                              const std::vector<std::string>& code) {
    auto db = NewCheatDB();
    db->CodeSystem = system;
    std::string text;
    for (const auto& line : code) {
        text += line + "\r\n";
    }
    const ParsedCode parsed = ParseCodeText(system, text);
    EXPECT_EQ(parsed.message, "");
    CheatCode& slot = db->Codes[0];
    SetCodeLines(slot, parsed.lines);
    slot.Enabled = 1;
    return db;
}

inline void ExpectSameBytes(const std::vector<std::uint8_t>& got,
                            const std::vector<std::uint8_t>& want) {
    ASSERT_EQ(got.size(), want.size());
    int shown = 0;
    for (std::size_t i = 0; i < got.size() && shown < 8; ++i) {
        if (got[i] != want[i]) {
            char line[80];
            std::snprintf(line, sizeof line, "at 0x%zX: got %02X, want %02X", i, got[i], want[i]);
            ADD_FAILURE() << line;
            ++shown;
        }
    }
}

inline void RunEngineCase(const EngineCase& c) {
    SCOPED_TRACE(c.name);
    const std::uint32_t window = TestWindow(c.system);
    FakeRam ram(window + 1 + 0x1000);
    for (const Poke& p : c.before) {
        ram.poke(p.at, p.bytes);
    }
    std::vector<std::uint8_t> want = ram.bytes;
    for (const Poke& p : c.after) {
        std::copy(p.bytes.begin(), p.bytes.end(), want.begin() + p.at);
    }
    const auto db = OneCodeDB(c.system, c.code);
    Preset preset{};
    preset.RamSize = window;
    preset.GameSystem = c.system;
    ScriptedKeys keys;
    if (c.button) {
        keys.held.insert(DEFAULT_CHEAT_BUTTON);
    }
    ApplyCheats(ram, preset, *db, keys, 0);
    ExpectSameBytes(ram.bytes, want);
    if (c.writes >= 0) {
        EXPECT_EQ(ram.writes.size(), static_cast<std::size_t>(c.writes));
    }
    for (const FakeRam::Write& w : ram.writes) {
        const std::uint32_t at = FlipAddress(w.address, w.size, w.byteOrder);
        EXPECT_LE(std::uint64_t{at} + w.size - 1, window) << "write outside the RAM window";
    }
}
