// "Trw.cfg": any bytes load without a crash, every text reads within its field, and the record
// saves back.
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_input_file.h"
#include "platform/scripted_dialogs.h"
#include "settings/preset_store.h"
#include "settings/settings_file.h"
#include "shell/fixed_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Loading creates the dump folder the file names; keep the fuzzer from making folders
    // anywhere by leaving that text empty.
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() > offsetof(ConfigData, DumpFolder)) {
        bytes[offsetof(ConfigData, DumpFolder)] = 0;
    }
    FuzzInputFile input(bytes.data(), bytes.size());
    struct Records {
        ConfigData Settings;
        ConfigData Defaults;
    };
    auto records = std::make_unique<Records>();
    ConfigData& s = records->Settings;
    LoadSettings(s, records->Defaults, {input.path(), ""});
    std::size_t total = FieldText(s.CheatDbPath).size() + FieldText(s.CurrPreset.Name).size() +
                        FieldText(s.CurrPreset.ProcessName).size() +
                        FieldText(s.CurrPreset.ProgramPath).size();
    for (const PresetEntry& entry : ListPresets(s)) {
        total += entry.Name.size();
    }
    ScriptedDialogs dialogs;
    SaveSettings(dialogs, s, input.path());
    return total > sizeof(ConfigData) * 2 ? 1 : 0;
}
