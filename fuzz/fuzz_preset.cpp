// Preset files: any bytes are either a whole preset or refused, never a mix of two.
#include <cstdlib>
#include <cstring>

#include "fuzz_input_file.h"
#include "platform/scripted_dialogs.h"
#include "settings/preset_store.h"
#include "shell/fixed_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInputFile input(data, size);
    ScriptedDialogs dialogs;
    Preset preset;
    std::memset(&preset, 0x5A, sizeof preset);
    const int loaded = ImportPreset(dialogs, preset, input.path());
    if (loaded != (size == sizeof(Preset) ? 1 : 0)) {
        std::abort();
    }
    if (loaded ? std::memcmp(&preset, data, sizeof preset) != 0 : dialogs.shown.size() != 1) {
        std::abort();
    }
    return FieldText(preset.Name).size() + FieldText(preset.ProcessName).size() > 2048 ? 1 : 0;
}
