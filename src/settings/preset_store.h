#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/user_dialogs.h"
#include "settings/config.h"

// The 100 preset slots of Settings. A slot is in use when its HookType, read as a signed byte, is
// above 0. The working preset is always Settings.CurrPreset; slots are only a store it is copied
// from and to. Each operation says which slot the Presets list should select and load afterwards.

bool SlotInUse(const Preset& preset);

struct PresetEntry {
    std::string Name;
    int Slot;
};

// One entry per slot in use, in slot order.
std::vector<PresetEntry> ListPresets(const ConfigData& Settings);

// Copies CurrPreset into the first free slot and returns it; with every slot in use, says "Max
// number of presets reached. Delete some." and changes nothing.
std::optional<int> AddPreset(UserDialogs& dialogs, ConfigData& Settings);

// Slot -1 stands for "no entry selected"; these then change nothing and return false.
bool UpdatePreset(ConfigData& Settings, int slot);
bool DeletePreset(ConfigData& Settings, int slot);

// Puts the built-in store back: the 16 built-in presets, every other slot free.
void ResetAllPresets(ConfigData& Settings, const ConfigData& Defaults);

// A preset file is exactly one raw Preset record. Export returns its length, 0 on failure.
std::size_t ExportPreset(UserDialogs& dialogs, const Preset& preset, const std::string& path);
// A file of any other length than a preset's is refused with a message; preset is then left as
// it was. 1 on success, 0 on failure.
int ImportPreset(UserDialogs& dialogs, Preset& preset, const std::string& path);
