// Preset files: any bytes are either a whole preset (with its extension block, if any) or
// refused, never a mix of two.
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
    if ((size == sizeof(Preset) && loaded != 1) || (size < sizeof(Preset) && loaded != 0)) {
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
