// Preset files: any bytes are either a whole preset (with its extension block, if any) or
// refused, never a mix of two; a preset that could never hook is refused.
#include <cstdlib>
#include <cstring>

#include "core/base/fixed_text.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/preset_store.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInputFile input(data, size);
    ScriptedDialogs dialogs;
    Preset preset;
    std::memset(&preset, 0x5A, sizeof preset);
    const PresetExt before{RAMSTART_MODULE_OFFSET, "before", 1, {}};
    PresetExt ext = before;
    const int loaded = ImportPreset(dialogs, preset, input.path(), &ext);
    // A whole record loads unless it is a preset that could never hook.
    bool hooks = false;
    if (size >= sizeof(Preset)) {
        Preset record;
        std::memcpy(&record, data, sizeof record);
        hooks = CheckPreset(record).empty();
    }
    if ((size == sizeof(Preset) && loaded != (hooks ? 1 : 0)) ||
        (size < sizeof(Preset) && loaded != 0) || (loaded && !hooks)) {
        std::abort();
    }
    if (loaded) {
        const bool extended = size > sizeof(Preset);
        if (std::memcmp(&preset, data, sizeof preset) != 0 || ext.used() != extended ||
            (extended && (!CheckPresetExt(ext).empty() || !StillExtended(preset)))) {
            std::abort();
        }
    } else if (dialogs.shown.size() != 1 || !(ext == before)) {
        std::abort();
    }
    return FieldText(preset.Name).size() + FieldText(preset.ProcessName).size() > 2048 ? 1 : 0;
}
