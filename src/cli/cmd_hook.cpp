#include "cli/commands.h"

#include <cstdio>

#include "cli/output.h"
#include "cli/session.h"
#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/settings/preset_store.h"
#include "core/settings/settings_file.h"

int CmdProcesses(Session& s) {
    for (const ProcessEntry& e : s.memory.listProcesses()) {
        std::printf("%7d  %-32s %8.2f MB  %s\n", e.Pid, e.Name.c_str(),
                    static_cast<double>(e.WorkingSet) / (1024.0 * 1024.0), e.Path.c_str());
    }
    return kOk;
}

int CmdHook(Session& s, const Args& args) {
    const std::string which = args.get("--preset");
    if (which.empty())
        return Usage("hook needs --preset NAME|FILE");
    bool found = false;
    for (const PresetEntry& e : ListPresets(*s.settings)) {
        if (StringCompareCI(e.Name, which) == 0) {
            SelectPreset(*s.settings, e.Slot, s.ext.get());
            found = true;
            break;
        }
    }
    if (!found && !(FileExists(which) &&
                    ImportPreset(s.dialogs, s.settings->CurrPreset, which, &s.ext->CurrPreset))) {
        if (!found && !FileExists(which)) {
            return Usage("no preset or preset file \"" + which + "\"");
        }
        return kFailed;
    }
    if (!s.Attach(args))
        return kFailed;
    std::uint64_t base = 0;
    const bool haveBase = s.ram->RamBase(base);
    // the working preset for the next commands
    SaveSettings(s.dialogs, *s.settings, s.iniFile, s.ext.get());
    const Preset& p = s.preset();
    const std::string name = s.memory.moduleName(s.hook->pid());
    if (args.has("--json")) {
        std::printf(
            "{\"pid\": %d, \"process\": %s, \"preset\": %s, \"ram_base\": %llu, "
            "\"ram_size\": %u, \"byte_order\": %u, \"system\": %u, \"full_process\": %s}\n",
            s.hook->pid(), Json(name).c_str(), Json(std::string(FieldText(p.Name))).c_str(),
            static_cast<unsigned long long>(base), p.RamSize + 1, p.ByteOrder, p.GameSystem,
            p.FullProcess ? "true" : "false");
    } else {
        std::printf(
            "hooked %s (process %d) with \"%s\"\nRAM at 0x%llX, %u bytes, byte order %u, "
            "system %u%s\n",
            name.c_str(), s.hook->pid(), std::string(FieldText(p.Name)).c_str(),
            static_cast<unsigned long long>(base), p.RamSize + 1, p.ByteOrder, p.GameSystem,
            p.FullProcess ? ", whole process" : "");
    }
    return haveBase ? kOk : kFailed;
}
