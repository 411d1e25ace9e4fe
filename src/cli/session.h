#pragma once

#include <memory>
#include <string>

#include "cli/cli_args.h"
#include "cli/cli_dialogs.h"
#include "core/hook/hook_events.h"
#include "core/hook/hook_session.h"
#include "core/hook/ram_access.h"
#include "core/platform/linux_process_memory.h"
#include "core/settings/config.h"

// What every command works with: the window's Trw.cfg, its working preset and a hook on the
// emulator's process.
struct Session {
    std::unique_ptr<ConfigData> settings = std::make_unique<ConfigData>();
    std::unique_ptr<ConfigData> defaults = std::make_unique<ConfigData>();
    std::unique_ptr<PresetExts> ext = std::make_unique<PresetExts>();
    std::string iniFile;
    bool iniUnreadable = false;
    LinuxProcessMemory memory;
    CliDialogs dialogs;
    NoHookEvents events;
    std::unique_ptr<HookSession> hook;
    std::unique_ptr<RamAccess> ram;
    int pidArg = 0;  // --pid, 0 when not given

    Session();
    const Preset& preset() const { return settings->CurrPreset; }
    std::string presetName() const;

    // Hooks --pid, else the process the last hook chose while it runs, else the one running
    // process of the working preset's executable (several are named and refused); false after a
    // message. A hook asks for byName: it chooses again, whatever was hooked before.
    bool Attach(bool byName = false);
    // Keeps the hooked process for the next commands; false after a message.
    bool RememberHook();
    // Whether the hooked process still runs the preset's executable; false after a message.
    bool StillHooked();
    // Saves Trw.cfg; false after a message.
    bool Save();
};

// A file argument that can be read without waiting: a regular file. Else prints why and false.
bool RegularFile(const std::string& path, const char* what);
