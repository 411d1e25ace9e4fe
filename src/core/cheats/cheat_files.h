#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cheats/cheat_db.h"
#include "core/cheats/code_text.h"

// The cheat files emulators read: RetroArch's .cht, mupen64plus's cheat file (mupencheat.txt),
// PCSX-R's cheat file and mGBA's .cheats. Codes come in only when their lines pass the "Set
// Code" rules of the database's system and act here as the emulator would run them; codes go out
// only in the lines the target emulator runs the same way. A code is whole or not at all.

enum class CheatFileForm { RetroArch, Mupen64Plus, Pcsxr, Mgba };

// "RetroArch .cht" and so on, for messages.
const char* CheatFileFormName(CheatFileForm form);
// The form a file's text is written in, or nothing when it is none of them.
std::optional<CheatFileForm> DetectCheatFileForm(std::string_view text);
// Whether the form can hold codes of the system: the emulators' own files hold their console's.
bool CheatFileFormHolds(CheatFileForm form, std::uint32_t system);
// The "Code Type" caption of a system ("Nintendo 64").
std::string CheatSystemName(std::uint32_t system);

struct TravellingCode {
    std::string name;
    std::string notes;
    bool enabled = false;
    CodeLines lines;
};

// A code passed over, and why.
struct CodeRefusal {
    std::string name;
    std::string reason;
};

struct CheatFileRead {
    std::string error;  // the file as a whole is refused: nothing else is filled
    std::vector<TravellingCode> codes;
    std::vector<CodeRefusal> skipped;
    std::string game;  // the game name the file gives, if any
};

// Reads the codes of a file of the form for a database of the system. A mupen64plus file holding
// several games takes the one whose crc or gn line matches game (ignoring case).
[[nodiscard]] CheatFileRead ReadCheatFile(CheatFileForm form, std::uint32_t system,
                                          std::string_view text, std::string_view game = {});

// The 8-byte header of a Nintendo 64 ROM as mupen64plus names its game: "crc 1234ABCD-...-C:45".
struct N64RomId {
    std::uint32_t crc1 = 0, crc2 = 0;
    std::uint8_t country = 0;
};
// From the first 64 bytes of a ROM in any of its three byte orders; empty message on success.
std::string ReadN64RomId(const std::vector<std::uint8_t>& head, N64RomId& id);

struct CheatFileWrite {
    std::string error;  // nothing can be written
    std::string text;
    int written = 0;
    std::vector<CodeRefusal> refused;
};

// The database's codes (only the ticked ones when tickedOnly) as a file of the form. A
// mupen64plus file needs the ROM's id.
[[nodiscard]] CheatFileWrite WriteCheatFile(CheatFileForm form, const CheatDBData& db,
                                            bool tickedOnly, const N64RomId* rom = nullptr);

// Why the lines would not act here as written (a type this program's engine for the system
// passes over), or empty.
std::string LinesIdleHere(std::uint32_t system, const CodeLines& lines);
