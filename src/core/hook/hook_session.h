#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/hook/hook_events.h"
#include "core/hook/ram_locate.h"
#include "core/platform/process_memory.h"
#include "core/platform/user_dialogs.h"
#include "core/settings/config.h"
#include "core/settings/preset_ext.h"

constexpr const char* APP_TITLE = "Trawler v1.05";

// The hooked process. A process is named by its id; hProcess holds that id while a session is
// open and 0 when none is. hThread and dwThreadId are set when we started the process.
struct HookedProcessInfo {
    std::uint32_t hProcess;
    std::uint32_t hThread;
    std::uint32_t dwProcessId;
    std::uint32_t dwThreadId;
};

// The connection to one emulator process, checked against the working preset before every use.
class HookSession {
  public:
    HookSession(ProcessMemory& memory, UserDialogs& dialogs, HookEvents& events, Preset& CurrPreset)
        : CurrPreset(CurrPreset), memory_(memory), dialogs_(dialogs), events_(events) {}

    HookedProcessInfo HookedProcess{};

    // Opens the process whose id stands in HookedProcess.dwProcessId: 0 when hooked (or when it
    // does not exist, which VerifyHook then rejects), 1 without the privilege, 2 when the working
    // preset is a built-in location made for another build of the emulator and its locator did
    // not find the RAM either (after a message).
    int InitHook();
    // 1 when the hooked process lives and runs the preset's executable.
    int VerifyHook();
    int ResetHook();
    // Starts a program file in its own folder (a Windows program through wine, found at
    // winePath) and hooks it; 1 on success, 0 after a message.
    int LaunchAndHook(const std::string& program, const std::string& winePath);

    ProcessMemory& memory() { return memory_; }
    UserDialogs& dialogs() { return dialogs_; }
    HookEvents& events() { return events_; }
    int pid() const { return static_cast<int>(HookedProcess.hProcess); }

    Preset& CurrPreset;
    // The working preset's RAM location beyond its record, when the owner keeps one.
    const PresetExt* CurrPresetExt = nullptr;
    // Where the locator found the RAM at hook, for a built-in location whose build did not fit.
    std::optional<LocatedRam> Located;
    // Located, while it applies to the hooked process and ext; else nullptr.
    const LocatedRam* LocatedFor(const PresetExt& ext) const {
        return Located && Located->Pid == pid() && Located->For == ext ? &*Located : nullptr;
    }

  private:
    ProcessMemory& memory_;
    UserDialogs& dialogs_;
    HookEvents& events_;
};
