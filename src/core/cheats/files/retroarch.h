#pragma once

#include "core/cheats/files/cheat_file_forms.h"

// RetroArch's .cht: "cheats = N", then cheatK_desc, cheatK_code (lines joined by '+') and
// cheatK_enable. It holds the codes of every console, and each console's own form rules on
// its lines.
extern const CheatFileText kRetroArchText;
extern const CheatFileRules kRetroArchRules;
