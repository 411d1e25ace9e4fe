#include "settings/preset_store.h"

#include <cerrno>
#include <cstring>

#include "shell/fileio.h"
#include "shell/fixed_text.h"

namespace {

bool ValidSlot(int slot) {
    return slot >= 0 && slot < static_cast<int>(MAX_PRESETS);
}

}  // namespace

bool SlotInUse(const Preset& preset) {
    return static_cast<std::int8_t>(preset.HookType) > 0;
}

std::vector<PresetEntry> ListPresets(const ConfigData& Settings) {
    std::vector<PresetEntry> entries;
    for (int slot = 0; slot < static_cast<int>(MAX_PRESETS); ++slot) {
        if (SlotInUse(Settings.Presets[slot])) {
            entries.push_back({std::string(FieldText(Settings.Presets[slot].Name)), slot});
        }
    }
    return entries;
}

std::optional<int> AddPreset(UserDialogs& dialogs, ConfigData& Settings) {
    for (int slot = 0; slot < static_cast<int>(MAX_PRESETS); ++slot) {
        if (!SlotInUse(Settings.Presets[slot])) {
            Settings.Presets[slot] = Settings.CurrPreset;
            return slot;
        }
    }
    dialogs.error("Max number of presets reached. Delete some.");
    return std::nullopt;
}

bool UpdatePreset(ConfigData& Settings, int slot) {
    if (!ValidSlot(slot)) {
        return false;
    }
    Settings.Presets[slot] = Settings.CurrPreset;
    return true;
}

bool DeletePreset(ConfigData& Settings, int slot) {
    if (!ValidSlot(slot)) {
        return false;
    }
    std::memset(&Settings.Presets[slot], 0, sizeof(Preset));
    return true;
}

void ResetAllPresets(ConfigData& Settings, const ConfigData& Defaults) {
    std::memcpy(Settings.Presets, Defaults.Presets, sizeof Settings.Presets);
}

std::size_t ExportPreset(UserDialogs& dialogs, const Preset& preset, const std::string& path) {
    return SaveStruct(dialogs, preset, path);
}

int ImportPreset(UserDialogs& dialogs, Preset& preset, const std::string& path) {
    const long long length = FileLength(path);
    if (length < 0) {
        dialogs.error(ErrorText("Unable to open/create file (LoadStruct,1) -- Error %u",
                                static_cast<unsigned>(errno)));
        return 0;
    }
    if (length != static_cast<long long>(sizeof(Preset))) {
        // A shorter file would mix the start of one preset with the rest of another.
        dialogs.error("Not a preset file: a preset file is exactly " +
                      std::to_string(sizeof(Preset)) + " bytes long, this one has " +
                      std::to_string(length) + ". (ImportPreset)");
        return 0;
    }
    Preset loaded{};
    if (LoadStruct(dialogs, &loaded, sizeof loaded, path) == 0) {
        return 0;
    }
    preset = loaded;
    return 1;
}
