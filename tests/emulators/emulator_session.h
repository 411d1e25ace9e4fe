#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/hook/hook_session.h"
#include "core/hook/ram_access.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/config.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_ext.h"
#include "emulators/headless_emulator.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

// What every real-emulator test holds: a folder of its own, the emulator it starts, and a hook
// session on the real process layer with settings of its own.
struct EmulatorSession {
    TempDir dir;
    HeadlessEmulator emulator;
    LinuxProcessMemory memory;
    ScriptedDialogs dialogs;
    RecordedHookEvents events;
    std::unique_ptr<ConfigData> settings = std::make_unique<ConfigData>();
    PresetExts exts;
    HookSession session{memory, dialogs, events, settings->CurrPreset};
    RamAccess ram{session};

    // The built-in presets and settings of a fresh start, with searches kept in dir.
    void loadDefaults() {
        std::filesystem::create_directories(dir.path() / "Searches");
        FillDefaults(*settings, (dir.path() / "Searches/").string());
        FillDefaultExts(exts.Presets);
        session.CurrPresetExt = &exts.CurrPreset;
        settings->InputType = 0;  // decimal
    }

    // Hooks the emulator once it has loaded the game: until then the preset's RAM location
    // leads nowhere, and a hook is refused.
    ::testing::AssertionResult hookWhenReady(int tries = 250) {
        for (int i = 0; i < tries; ++i) {
            session.HookedProcess = {0, 0, static_cast<std::uint32_t>(emulator.pid()), 0};
            if (session.InitHook() == 0) {
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionFailure() << dialogs.lastText();
    }
};
