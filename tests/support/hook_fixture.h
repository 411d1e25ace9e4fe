#pragma once

#include <memory>

#include "core/base/fixed_text.h"
#include "core/hook/dump.h"
#include "core/hook/hook_session.h"
#include "core/hook/ram_access.h"
#include "core/platform/fake_process_memory.h"
#include "core/platform/scripted_dialogs.h"

// Records the hook events for tests to check.
class RecordedHookEvents : public HookEvents {
  public:
    std::vector<std::string> Titles;
    int PresetChanges = 0;
    std::vector<int> Refused;
    void hookChanged(const std::string& title, const std::string&) override {
        Titles.push_back(title);
    }
    void presetChanged() override { ++PresetChanges; }
    void hookRefused(int pid) override { Refused.push_back(pid); }
};

// A hook session on a fake process 42 named "emu.exe", hooked, with a static preset.
struct FakeHook {
    FakeProcessMemory memory;
    ScriptedDialogs dialogs;
    RecordedHookEvents events;
    Preset CurrPreset{};
    HookSession session{memory, dialogs, events, CurrPreset};
    RamAccess ram{session};

    static constexpr int kPid = 42;

    FakeHook() {
        memory.addProcess(kPid, "emu.exe");
        (void)SetFieldText(CurrPreset.ProcessName, "EMU.exe");
        CurrPreset.HookType = HOOK_PROCESS;
        CurrPreset.RamSize = 0xFFFF;  // a hook refuses a RAM window of no size
        session.HookedProcess = {kPid, 0, kPid, 0};
    }
    void staticRam(std::uint32_t start, std::uint32_t ramSize) {
        CurrPreset.RamStartType = RAMSTART_STATIC;
        CurrPreset.RamStart = start;
        CurrPreset.RamSize = ramSize;
    }
};
