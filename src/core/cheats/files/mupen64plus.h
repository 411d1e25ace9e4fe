#pragma once

#include "core/cheats/files/cheat_file_forms.h"

// mupen64plus's cheat file (mupencheat.txt): per game a "crc" and a "gn" line, then per code a
// "cn" name, "cd" notes and its lines. Nintendo 64 codes only.
extern const CheatFileText kMupen64PlusText;
extern const CheatFileRules kMupen64PlusRules;
