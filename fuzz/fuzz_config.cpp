// "Trw.cfg": any bytes load without a crash, every text reads within its field, and the record
// and the presets' extensions save back and load again as they were.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/fixed_text.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/preset_store.h"
#include "core/settings/settings_file.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Loading creates the dump folder the file names; keep the fuzzer from making folders
    // anywhere by naming one that is always there.
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() > offsetof(ConfigData, DumpFolder) + 1) {
        bytes[offsetof(ConfigData, DumpFolder)] = '/';
        bytes[offsetof(ConfigData, DumpFolder) + 1] = 0;
    }
    FuzzInputFile input(bytes.data(), bytes.size());
    struct Records {
        ConfigData Settings;
        ConfigData Defaults;
        PresetExts Ext;
    };
    auto records = std::make_unique<Records>();
    ConfigData& s = records->Settings;
    std::string problem;
    const int loaded =
        LoadSettings(s, records->Defaults, {input.path(), "/"}, &records->Ext, &problem);
    std::size_t total = FieldText(s.CheatDbPath).size() + FieldText(s.CurrPreset.Name).size() +
                        FieldText(s.CurrPreset.ProcessName).size() +
                        FieldText(s.CurrPreset.ProgramPath).size();
    for (const PresetEntry& entry : ListPresets(s)) {
        total += entry.Name.size();
    }
    if (loaded == 2) {
        return 0;  // refused: never saved over, as the front ends do
    }
    ScriptedDialogs dialogs;
    SaveSettings(dialogs, s, input.path(), &records->Ext);
    auto again = std::make_unique<Records>();
    std::string reloaded;
    LoadSettings(again->Settings, again->Defaults, {input.path(), "/"}, &again->Ext, &reloaded);
    // What was saved may still hold what loading complained of (presets that cannot hook, an
    // extension block of an unknown version, both kept as they were), but nothing new.
    std::istringstream lines(reloaded);
    for (std::string line; std::getline(lines, line);) {
        if (problem.find(line) == std::string::npos) {
            std::abort();
        }
    }
    if (!(again->Ext.CurrPreset == records->Ext.CurrPreset) ||
        !(again->Ext.Presets == records->Ext.Presets)) {
        std::abort();
    }
    return total > sizeof(ConfigData) * 2 ? 1 : 0;
}
