#pragma once

#include <string_view>

#include "core/settings/config.h"

// Menu command ids whose checked item the settings remember.
constexpr std::uint32_t IDM_INPUT_HEX = 1794;
constexpr std::uint32_t IDM_RESVIEW_HEX = 514;
constexpr std::uint32_t IDM_RESWRITE_100MS = 524;
constexpr std::uint32_t IDM_CHEATWRITE_100MS = 2052;

constexpr std::size_t BUILTIN_PRESET_COUNT = 16;

// The font the lists and edit boxes use: the "Terminal" face, width 10.
LogFontA DefaultFontInfo();

// Fills Defaults with the built-in configuration: zero bytes, the option defaults, the built-in
// presets in slots 0 to 15 and the given dump folder (which must fit its field).
void FillDefaults(ConfigData& Defaults, std::string_view dumpFolder);
