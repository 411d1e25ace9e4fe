#pragma once

#include "core/cheats/files/cheat_file_forms.h"

// PCSX-R's cheat file: "[name]" ("[*name]" when switched on), then the code's lines.
// Playstation codes only.
extern const CheatFileText kPcsxrText;
extern const CheatFileRules kPcsxrRules;
