#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/hook/hook_events.h"
#include "core/hook/hook_session.h"
#include "core/hook/ram_access.h"
#include "core/settings/config.h"

class ProcessMemory;
class UserDialogs;

// The program-wide state, handed to the pages and the logic instead of living in globals.
struct AppState {
    ConfigData Settings{};
    ConfigData Defaults{};
    PresetExts SettingsExt;  // RAM locations of the presets that their records cannot hold
    std::string INIFile;

    // The connection to the emulator, shared by every page; its events reach the window through
    // the relay once the window is there.
    HookEventRelay Events;
    std::unique_ptr<HookSession> Hook;
    std::unique_ptr<RamAccess> Ram;
    // The address of the result last picked on the Results tab: "Find pointer paths" starts
    // from it.
    std::optional<std::uint64_t> PickedResult;

    // Opens the hook session on a process-memory layer; both must outlive the state's users.
    void OpenHookSession(ProcessMemory& memory, UserDialogs& dialogs) {
        Hook = std::make_unique<HookSession>(memory, dialogs, Events, Settings.CurrPreset);
        Hook->CurrPresetExt = &SettingsExt.CurrPreset;
        Ram = std::make_unique<RamAccess>(*Hook);
    }

    // The records are large; keep the state off the stack.
    static std::unique_ptr<AppState> Create() { return std::make_unique<AppState>(); }
};
