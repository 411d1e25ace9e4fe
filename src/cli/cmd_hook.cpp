// processes, hook: which program, which preset.
#include <cstdio>
#include <filesystem>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/hook/dump.h"
#include "core/settings/preset_store.h"

// With --json one array is printed, with a comma before every entry but the first. Otherwise a
// table shows resident bytes in MB; for example, 3145728 bytes shows as 3.00 MB.
int CmdProcesses(Session& s, const Args& args) {
    const bool json = args.has("--json");
    if (json)
        std::printf("[");
    bool first = true;
    for (const ProcessEntry& e : s.memory.listProcesses()) {
        if (json) {
            std::printf("%s{\"pid\": %d, \"name\": %s, \"resident_bytes\": %llu, \"path\": %s}",
                        first ? "" : ", ", e.Pid, Json(e.Name).c_str(),
                        static_cast<unsigned long long>(e.WorkingSet), Json(e.Path).c_str());
        } else {
            std::printf("%7d  %-32s %8.2f MB  %s\n", e.Pid, e.Name.c_str(),
                        static_cast<double>(e.WorkingSet) / (1024.0 * 1024.0), e.Path.c_str());
        }
        first = false;
    }
    if (json)
        std::printf("]\n");
    return kOk;
}

// Returns the slot that holds the working preset, or -1 when AddPreset gives none. A stored preset
// whose name matches without case is updated in place and sets replaced to true; otherwise a new
// slot is added.
int StoreWorkingPreset(Session& s, bool& replaced) {
    const std::string name = s.presetName();
    for (const PresetEntry& e : ListPresets(*s.settings)) {
        if (StringCompareCI(e.Name, name) == 0) {
            replaced = true;
            UpdatePreset(*s.settings, e.Slot, s.ext.get());
            return e.Slot;
        }
    }
    replaced = false;
    const std::optional<int> slot = AddPreset(s.dialogs, *s.settings, s.ext.get());
    return slot ? *slot : -1;
}

int CmdHook(Session& s, const Args& args) {
    // --preset is tried as a stored preset name first, with case ignored. Only when none matches
    // is it taken as a file path.
    const std::string which = args.get("--preset");
    if (which.empty())
        return Usage("hook needs --preset NAME|FILE");
    bool stored = false;
    for (const PresetEntry& e : ListPresets(*s.settings)) {
        if (StringCompareCI(e.Name, which) == 0) {
            // --add stores the working preset, so it is refused when the preset chosen is already
            // a stored one.
            if (args.has("--add"))
                return Usage("--add keeps a preset FILE; \"" + which + "\" is a stored preset");
            SelectPreset(*s.settings, e.Slot, s.ext.get());
            stored = true;
            break;
        }
    }
    if (!stored) {
        std::error_code ec;
        // The error_code form of exists does not throw. A path that cannot be checked counts as
        // missing.
        if (!std::filesystem::exists(which, ec))
            return Usage("no preset or preset file \"" + which + "\"");
        if (!RegularFile(which, "preset file") ||
            !ImportPreset(s.dialogs, s.settings->CurrPreset, which, &s.ext->CurrPreset)) {
            return kFailed;
        }
    }
    if (!s.Attach(true))
        return kFailed;
    std::uint64_t base = 0;
    if (!s.ram->RamBase(base)) {
        // Refused: the working preset and the hooked process stay as they were.
        std::fprintf(stderr, "trawler-cli: the RAM of \"%s\" cannot be found in process %d\n",
                     s.presetName().c_str(), s.hook->pid());
        return kFailed;
    }
    const Preset& p = s.preset();
    // The bytes a step dumps: the window, or the writable memory of the whole process.
    const std::uint64_t size = DumpSize(*s.hook);
    int slot = -1;
    bool replaced = false;
    // The && short-circuits, so StoreWorkingPreset runs only with --add. Without it slot stays -1
    // and no stored-slot line is printed.
    if (args.has("--add") && (slot = StoreWorkingPreset(s, replaced)) < 0)
        return kFailed;
    // the working preset (and a stored one) and the process, for the next commands
    if (!s.Save() || !s.RememberHook())
        return kFailed;
    const std::string name = s.memory.moduleName(s.hook->pid());
    // Only a FullProcess of exactly 1 counts as whole-process. Those presets print no base
    // address, because their RAM is the process's writable memory.
    const bool whole = p.FullProcess == 1;
    const std::string order = ByteOrderName(p.ByteOrder);
    // The JSON gives byte order and system both as numbers and as names. ram_base and ram_size are
    // decimal there, while the text form shows the base in hexadecimal.
    if (args.has("--json")) {
        std::printf(
            "{\"pid\": %d, \"process\": %s, \"preset\": %s, \"ram_base\": %llu, "
            "\"ram_size\": %llu, \"byte_order\": %u, \"byte_order_name\": %s, \"system\": %u, "
            "\"system_name\": %s, \"full_process\": %s",
            s.hook->pid(), Json(name).c_str(), Json(s.presetName()).c_str(),
            static_cast<unsigned long long>(base), static_cast<unsigned long long>(size),
            p.ByteOrder, Json(order).c_str(), p.GameSystem,
            Json(SystemShortName(p.GameSystem)).c_str(), whole ? "true" : "false");
        if (slot >= 0)
            std::printf(", \"stored_slot\": %d", slot);
        std::printf("}\n");
    } else {
        std::printf("hooked %s (process %d) with \"%s\"\n", name.c_str(), s.hook->pid(),
                    s.presetName().c_str());
        if (whole) {
            std::printf("RAM: the whole process, %llu writable bytes, %s, system %s\n",
                        static_cast<unsigned long long>(size), order.c_str(),
                        SystemName(p.GameSystem).c_str());
        } else {
            std::printf("RAM at 0x%s, %llu bytes, %s, system %s\n", AddressText(base).c_str(),
                        static_cast<unsigned long long>(size), order.c_str(),
                        SystemName(p.GameSystem).c_str());
        }
        if (slot >= 0) {
            std::printf("kept as stored preset \"%s\" (slot %d%s)\n", s.presetName().c_str(), slot,
                        replaced ? ", replacing the one of that name" : "");
        }
    }
    return kOk;
}
