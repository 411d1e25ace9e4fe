// presets: the names a hook --preset NAME takes (and the shell completes).
#include <cstdio>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "core/base/fixed_text.h"
#include "core/settings/preset_store.h"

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
