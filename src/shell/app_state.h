#pragma once

#include <memory>
#include <string>

#include "settings/config.h"

// The program-wide state, handed to the pages and the logic instead of living in globals.
struct AppState {
    ConfigData Settings{};
    ConfigData Defaults{};
    std::string INIFile;

    // Shut-down steps that later subsystems fill in; each must be safe to call at any time.
    void FreeShit() {}          // release the search working state and the results list
    void CloseHookHandles() {}  // let go of the hooked process without ending it

    // The records are large; keep the state off the stack.
    static std::unique_ptr<AppState> Create() { return std::make_unique<AppState>(); }
};
