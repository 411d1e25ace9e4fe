#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/platform/user_dialogs.h"
#include "core/settings/config.h"
#include "core/settings/preset_ext.h"

// The 100 preset slots of Settings. A slot is in use when its HookType, read as a signed byte, is
// above 0. The working preset is always Settings.CurrPreset; slots are only a store it is copied
// from and to. Each operation says which slot the Presets list should select and load afterwards.

bool SlotInUse(const Preset& preset);

// What makes a preset unusable, naming the field ("its byte order 3 is not 0, 1 or 2"), or
// empty: a hook type other than Process or File, a byte order above 2, a RAM Size of 0 for a
// process RAM window.
std::string CheckPreset(const Preset& preset);

struct PresetEntry {
    std::string Name;
    int Slot;
};

// One entry per slot in use, in slot order.
std::vector<PresetEntry> ListPresets(const ConfigData& Settings);

// Copies CurrPreset into the first free slot and returns it; with every slot in use, says "Max
// number of presets reached. Delete some." and changes nothing.
// Each operation moves a preset's extension (ext, when given) along with its record.
std::optional<int> AddPreset(UserDialogs& dialogs, ConfigData& Settings, PresetExts* ext = nullptr);

// Slot -1 stands for "no entry selected"; these then change nothing and return false.
bool UpdatePreset(ConfigData& Settings, int slot, PresetExts* ext = nullptr);
bool DeletePreset(ConfigData& Settings, int slot, PresetExts* ext = nullptr);

// Puts the built-in store back: the 16 built-in presets, every other slot free.
void ResetAllPresets(ConfigData& Settings, const ConfigData& Defaults, PresetExts* ext = nullptr);

// Copies a slot into the working preset; an invalid slot changes nothing.
void SelectPreset(ConfigData& Settings, int slot, PresetExts* ext = nullptr);

// A preset file is one raw Preset record, followed by the extension block when the preset has
// one. Export returns the record's length, 0 on failure.
std::size_t ExportPreset(UserDialogs& dialogs, const Preset& preset, const std::string& path,
                         const PresetExt* ext = nullptr);
// A file of exactly a preset's length, or a preset plus a valid block when ext is given; any
// other file is refused with a message and preset and ext are left as they were. 1 on success.
int ImportPreset(UserDialogs& dialogs, Preset& preset, const std::string& path,
                 PresetExt* ext = nullptr);
