#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cheats/cheat_files.h"
#include "core/cheats/files/form_codes.h"

// How a form's text holds codes.
struct CheatFileText {
    bool (*looksLike)(std::string_view text);
    // Fills the codes as the file gives them (game picks one of several); the error refuses it.
    std::string (*read)(std::string_view text, std::string_view game, FileCodes& out);
    std::string (*write)(const std::vector<OutCode>& codes, const CheatDBData& db,
                         const N64RomId* rom);
    // Why the file cannot hold a code's name as it stands, or empty.
    std::string (*nameCheck)(const std::string& name);
    bool needsRom;  // the file names its game by the ROM's header
};

// What the form's emulator runs as this program does.
struct CheatFileRules {
    // Why lines that pass the "Set Code" rules would run otherwise there, or empty; may be null.
    std::string (*importCheck)(std::uint32_t system, const CodeLines& lines);
    // Why a code's lines would not run there as here, or empty.
    std::string (*exportCheck)(std::uint32_t system, const CheatCode& code);
};

// A row of the table of forms; each form's file gives its text and rules.
struct CheatFileFormEntry {
    CheatFileForm form;
    const char* name;       // for messages
    const char* shortName;  // trawler-cli's
    const char* extension;  // of a file saved in the form
    // The systems whose codes it holds; none listed: every system's.
    std::span<const std::uint32_t> systems;
    const CheatFileText* text;
    const CheatFileRules* rules;
};

// The row of form, or nothing for a value no form has.
const CheatFileFormEntry* FindCheatFileForm(CheatFileForm form);
// The form of the emulator that runs the system's codes alone (a row listing the system), or
// nothing.
const CheatFileFormEntry* ConsoleForm(std::uint32_t system);
