#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "core/base/fixed_text.h"
#include "core/chain/search_chain.h"
#include "core/hook/hook_events.h"
#include "core/hook/hook_session.h"
#include "core/hook/ram_access.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/config.h"

// A search chain whose commands may run away from the GUI thread: it works on its own copy of the
// settings (the working preset included) and of the hooked process, taken between commands, and
// records every message so that the GUI shows them on its own thread once the command ends.
// Answers to file dialogs are asked on the GUI thread beforehand and queued in dialogs().
class StepRunner {
  public:
    explicit StepRunner(ProcessMemory& memory)
        : session_(memory, dialogs_, events_, settings_->CurrPreset) {
        session_.CurrPresetExt = &ext_;
    }

    // Only while no command runs.
    void Prepare(const ConfigData& settings, const HookedProcessInfo& hooked, const PresetExt& ext,
                 const std::optional<LocatedRam>& located) {
        *settings_ = settings;
        ext_ = ext;
        session_.HookedProcess = hooked;
        session_.Located = located;
        dialogs_.shown.clear();
        dialogs_.files.clear();
    }

    SearchChain& chain() { return chain_; }
    ScriptedDialogs& dialogs() { return dialogs_; }

    // After a command: when it found the DS RAM somewhere new, puts the RAM start it found into
    // working (the window's preset, unless the user chose another meanwhile) and says so.
    bool TakeFoundRam(Preset& working) {
        if (!events_.changed.exchange(false)) {
            return false;
        }
        const Preset& found = settings_->CurrPreset;
        if (FieldText(found.Name) != FieldText(working.Name) ||
            found.GameSystem != working.GameSystem) {
            return false;
        }
        working.RamStart = found.RamStart;
        working.RamStartType = found.RamStartType;
        return true;
    }

    // After a command: the DS RAM it found above 4 GiB, handed to the window's own access so
    // that its timers do not search again; nothing when there is none.
    std::optional<std::uint64_t> TakeFoundWideRam(RamAccess& windowRam) {
        if (!events_.wide.exchange(false)) {
            return std::nullopt;
        }
        windowRam.AdoptWideNdsRam(ram_);
        return windowRam.WideNdsRam();
    }

  private:
    // The worker's events: only a preset change matters, and it is taken on the GUI thread.
    struct StepEvents : HookEvents {
        std::atomic<bool> changed{false};
        std::atomic<bool> wide{false};
        void hookChanged(const std::string&, const std::string&) override {}
        void presetChanged() override { changed = true; }
        void ramFound(std::uint64_t) override { wide = true; }
    };

    std::unique_ptr<ConfigData> settings_ = std::make_unique<ConfigData>();
    PresetExt ext_;
    ScriptedDialogs dialogs_;
    StepEvents events_;
    HookSession session_;
    RamAccess ram_{session_};
    SearchChain chain_{session_, ram_, *settings_};
};
