#pragma once

#include "core/cheats/files/cheat_file_forms.h"

// mGBA's .cheats: "# name", "!" directives ("!disabled", "!GSAv1 raw", "!reset"), the code's
// lines. Gameboy Advance codes only.
extern const CheatFileText kMgbaText;
extern const CheatFileRules kMgbaRules;
