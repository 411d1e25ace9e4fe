#pragma once

#include <cstdint>

#include "gui/app_state.h"

// The game the window is hooked to (its process and system), so a page can tell a hook of another
// game, where codes ticked for the last one must not be written, from the same one hooked again.
class HookedGame {
  public:
    // Takes the hook as it is now; whether it is another game than the one taken before. Letting
    // go of a process is no new game: what was ticked waits for the next hook.
    bool changed(const AppState& state) {
        if (!state.Hook || state.Hook->HookedProcess.dwProcessId == 0) {
            return false;
        }
        const std::uint32_t pid = state.Hook->HookedProcess.dwProcessId;
        const std::uint32_t system = state.Settings.CurrPreset.GameSystem;
        const bool another = pid_ != 0 && (pid != pid_ || system != system_);
        pid_ = pid;
        system_ = system;
        return another;
    }

  private:
    std::uint32_t pid_ = 0;
    std::uint32_t system_ = 0;
};
