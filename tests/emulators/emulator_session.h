#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/chain/search_chain.h"
#include "core/hook/hook_session.h"
#include "core/hook/pointer_scan.h"
#include "core/hook/ram_access.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "core/search/results_list.h"
#include "core/settings/config.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_ext.h"
#include "emulators/headless_emulator.h"
#include "emulators/wait_until.h"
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
    }

    // Hooks the emulator once it has loaded the game: until then the preset's RAM location
    // leads nowhere, and a hook is refused.
    ::testing::AssertionResult hookWhenReady() {
        const bool hooked = WaitUntil([&] {
            session.HookedProcess = {0, 0, static_cast<std::uint32_t>(emulator.pid()), 0};
            return session.InitHook() == 0 || !emulator.ended().empty();
        });
        if (hooked && emulator.ended().empty()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << dialogs.lastText() << "; the emulator "
               << (emulator.ended().empty() ? "runs" : emulator.ended());
    }

    // Runs attempt (start the emulator and hook it; empty, or why not) until it works. An
    // emulator that ends at once (a display it could not open, a device it could not claim on a
    // busy machine) is started again, at most twice, and the test says so.
    ::testing::AssertionResult startWithRetries(const std::function<std::string()>& attempt) {
        for (int tries = 0;; ++tries) {
            const std::string why = attempt();
            if (why.empty()) {
                return ::testing::AssertionSuccess();
            }
            const std::string ended = emulator.ended();
            if (ended.empty() || tries == 2) {
                return ::testing::AssertionFailure()
                       << why << "; the emulator " << (ended.empty() ? "runs" : ended);
            }
            std::printf("the emulator %s at start; started again\n", ended.c_str());
            emulator.stop();
        }
    }

    // Whether the 4-byte value at offset (a frame counter) grows from what it is now: the game
    // runs.
    bool awaitFrame(std::uint32_t offset, std::uint32_t order = BYTEORDER_LITTLE) {
        std::uint32_t first = 0, now = 0;
        if (ram.ReadRAM(offset, &first, 4, order) != 4) {
            return false;
        }
        return WaitUntil([&] { return ram.ReadRAM(offset, &now, 4, order) == 4 && now > first; });
    }

    // The pointer paths to the hooked game's RAM start, first, found with the finder's defaults,
    // and how long the finder took.
    ::testing::AssertionResult findPathsToRam(std::uint64_t& first, PointerScanResult& found,
                                              long long& ms) {
        if (!ram.RamBase(first)) {
            return ::testing::AssertionFailure() << "the hooked preset leads to no RAM";
        }
        const auto start = std::chrono::steady_clock::now();
        found = FindPointerPaths(memory, emulator.pid(), first, {});
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now() - start)
                 .count();
        if (found.Status != PointerScanStatus::Done) {
            return ::testing::AssertionFailure() << "the finder did not end";
        }
        if (found.Paths.empty()) {
            return ::testing::AssertionFailure() << "no path found";
        }
        return ::testing::AssertionSuccess();
    }

    // The offsets of the 4-byte values that grew over an Initial Dump and two "Greater Than"
    // steps, each after the game's frame counter (at counter) has moved on: the counter and
    // nothing else, in the test games.
    ::testing::AssertionResult findGrowingWords(SearchChain& chain, std::uint32_t counter,
                                                std::vector<std::uint32_t>& found) {
        for (int step = 0; step < 3; ++step) {
            if (step > 0 && !awaitFrame(counter)) {
                return ::testing::AssertionFailure() << "the game does not run";
            }
            SearchChoices c;
            c.Type = step == 0 ? SEARCH_INITIAL_DUMP : SEARCH_GREATER;
            c.Size = 4;
            if (chain.CmdSearch(c) != 1) {
                return ::testing::AssertionFailure()
                       << "step " << step + 1 << ": " << dialogs.lastText();
            }
        }
        ResultsList list;
        list.LoadResultsList(dialogs, chain.Folder(), chain.Steps());
        found.clear();
        for (const auto& row : list.Page(0, 100)) {
            found.push_back(row.Offset);
        }
        return ::testing::AssertionSuccess();
    }
};
