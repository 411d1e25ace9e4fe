// presets: the names a hook --preset NAME takes (and the shell completes); presets make: a
// preset kept from the command line.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/settings/preset_store.h"

// Lists the names of slots in use, one per line or as a JSON array. The separator puts commas only
// between entries.
int CmdPresets(Session& s, const Args& args) {
    const bool json = args.has("--json");
    const char* separator = "";
    if (json) {
        std::printf("[");
    }
    for (const Preset& preset : s.settings->Presets) {
        if (!SlotInUse(preset)) {
            continue;
        }
        const std::string name(FieldText(preset.Name));
        if (json) {
            std::printf("%s%s", separator, Json(name).c_str());
            separator = ", ";
        } else {
            std::printf("%s\n", name.c_str());
        }
    }
    if (json) {
        std::printf("]\n");
    }
    return kOk;
}

int CmdPresetsMake(Session& s, const Args& args) {
    const std::string& name = args.positional[0];
    const std::string exe = args.get("--exe");
    // --exe is required, and so is either --full-process or --from.
    if (exe.empty())
        return Usage("presets make needs --exe PROGRAM: the process name, or the program's path");
    if (!args.has("--from") && !args.has("--full-process"))
        return Usage("presets make needs --full-process, or --from PRESET to start from");
    // PC is only a default. It is applied only when --system is given, so a preset taken with
    // --from keeps its own system.
    std::uint32_t system = SYSTEM_PC;
    if (args.has("--system") && !FindSystem(args.get("--system"), system))
        return Usage("--system takes " + SystemNames() + ", not \"" + args.get("--system") + "\"");
    std::uint64_t ramSize = 0;
    std::string error;
    if (!OptHex(args, "--ram-size", ramSize, error))
        return Usage(error);
    // 0 passes here as "not given". RamSize is set only when --ram-size is present.
    if (ramSize > 0xFFFFFFFFu)
        return Usage("--ram-size is the highest offset of the RAM, up to FFFFFFFF");
    Preset p{};
    PresetExt ext;
    // --from is first matched case-insensitively against stored names, and only then treated as a
    // preset file path.
    if (args.has("--from")) {
        const std::string from = args.get("--from");
        bool stored = false;
        for (const PresetEntry& e : ListPresets(*s.settings)) {
            if (StringCompareCI(e.Name, from) == 0) {
                p = s.settings->Presets[e.Slot];
                ext = s.ext->Presets[e.Slot];
                stored = true;
                break;
            }
        }
        std::error_code ec;
        // The error_code form of exists does not throw; an error counts as no such file.
        if (!stored && !std::filesystem::exists(from, ec))
            return Usage("no preset or preset file \"" + from + "\"");
        // Only a file that is not a stored preset is imported. ImportPreset fills both p and ext.
        if (!stored &&
            (!RegularFile(from, "preset file") || !ImportPreset(s.dialogs, p, from, &ext)))
            return kFailed;
    } else {
        // A whole-process preset, as "PC Games" is.
        p.HookType = HOOK_PROCESS;
        p.ByteOrder = BYTEORDER_LITTLE;
        p.SearchAccess = ACCESS_AUTO;
        p.GameSystem = SYSTEM_PC;
    }
    // The process name is the file name of --exe. "/opt/g/run.bin" gives ProcessName "run.bin" and
    // sets ProgramPath; a bare "run.bin" leaves ProgramPath as p had it.
    const std::string program = std::filesystem::path(exe).filename().string();
    const bool path = program != exe;
    // NAME replaces any name copied from --from. Text too long for a preset field fails before
    // anything is stored.
    if (!SetFieldText(p.Name, name) || !SetFieldText(p.ProcessName, program) ||
        (path && !SetFieldText(p.ProgramPath, exe))) {
        return Usage("NAME or --exe is too long for a preset");
    }
    // --full-process also drops any extension taken from --from.
    if (args.has("--full-process")) {
        p.FullProcess = 1;
        ext = {};
    }
    if (args.has("--system"))
        p.GameSystem = system;
    if (args.has("--ram-size"))
        p.RamSize = static_cast<std::uint32_t>(ramSize);
    // The preset is checked before the name test and before anything is stored, so a failure keeps
    // nothing.
    if (const std::string why = CheckPreset(p); !why.empty()) {
        std::fprintf(stderr,
                     "trawler-cli: the preset \"%s\" could not hook: %s; nothing was kept\n",
                     name.c_str(), why.c_str());
        return kFailed;
    }
    // Stored names are compared case-insensitively, so "Game" and "game" collide.
    for (const PresetEntry& e : ListPresets(*s.settings)) {
        if (StringCompareCI(e.Name, name) == 0) {
            std::fprintf(stderr,
                         "trawler-cli: a stored preset is named \"%s\" already (slot %d); choose "
                         "another name\n",
                         e.Name.c_str(), e.Slot);
            return kFailed;
        }
    }
    // As the window's "Add Preset": the working preset, kept in the first free slot.
    s.settings->CurrPreset = p;
    // The extension is set together with the working preset. An empty slot from AddPreset, or a
    // failed Save, fails the command.
    s.ext->CurrPreset = ext;
    const std::optional<int> slot = AddPreset(s.dialogs, *s.settings, s.ext.get());
    if (!slot || !s.Save())
        return kFailed;
    // The RAM byte count is RamSize + 1, so a RamSize of 7FFFFF prints 0x800000.
    std::printf(
        "made preset \"%s\" (slot %d): process %s, %s, system %s; it is the working "
        "preset now\n",
        name.c_str(), *slot, program.c_str(),
        p.FullProcess == 1
            ? "the whole process"
            : ("RAM of 0x" + HexText(std::uint64_t{p.RamSize} + 1, 1) + " bytes").c_str(),
        SystemName(p.GameSystem).c_str());
    return kOk;
}
