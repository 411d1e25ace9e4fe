#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "core/settings/config.h"
#include "core/settings/preset_ext.h"

// Menu command ids whose checked item the settings remember.
constexpr std::uint32_t IDM_INPUT_HEX = 1794;
constexpr std::uint32_t IDM_RESVIEW_HEX = 514;
constexpr std::uint32_t IDM_RESWRITE_100MS = 524;
constexpr std::uint32_t IDM_CHEATWRITE_100MS = 2052;

// The 16 presets of the original record, then presets for native Linux emulators whose RAM
// location needs an extension block.
constexpr std::size_t BUILTIN_PRESET_COUNT = 16;
constexpr std::size_t BUILTIN_EXT_PRESET_COUNT = 13;
// Slots a fresh start fills; the first free slot is this one.
constexpr std::size_t BUILTIN_PRESETS_IN_ALL = BUILTIN_PRESET_COUNT + BUILTIN_EXT_PRESET_COUNT;

// A module file a built-in location depends on, by its GNU build id (lower-case hex).
struct BuildRequirement {
    const char* Module;  // file name as the mappings list shows it; empty: the executable
    const char* BuildId;
};

// How the RAM of a built-in preset is found on a build other than the one its location fits: by
// what the emulator's memory holds rather than where one build put it.
enum class RamLocator {
    None,
    MgbaGba,  // mGBA's GBA core (SDL, Qt and libretro builds alike)
};

// A built-in location that holds only for certain builds of an emulator. A preset whose
// location equals Location is checked against the process at hook.
struct BuildFit {
    PresetExt Location;
    const char* Fits;  // "mGBA 0.10.1 as packaged by Debian 12"
    const char* ProcessName;
    std::vector<BuildRequirement> Requires;
    RamLocator Locator = RamLocator::None;
};
const std::vector<BuildFit>& BuiltinBuildFits();

// The built-in preset of BuiltinBuildFits()[fit]: its name and game system.
struct FitPreset {
    std::string_view Name;
    std::uint32_t GameSystem;
};
FitPreset BuiltinPresetOfFit(std::size_t fit);

// The font the lists and edit boxes use: the "Terminal" face, width 10.
LogFontA DefaultFontInfo();

// Fills Defaults with the built-in configuration: zero bytes, the option defaults, the built-in
// presets in slots 0 to 15, the extended ones after them (records in their extended form) and the
// given dump folder (which must fit its field).
void FillDefaults(ConfigData& Defaults, std::string_view dumpFolder);
// The extensions of the built-in presets, by slot; empty for every other slot.
void FillDefaultExts(std::array<PresetExt, MAX_PRESETS>& exts);
