#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/cheats/cheat_db.h"
#include "core/cheats/code_text.h"
#include "core/platform/user_dialogs.h"

// The cheat files emulators read: RetroArch's .cht, mupen64plus's cheat file (mupencheat.txt),
// PCSX-R's cheat file and mGBA's .cheats. Codes come in only when their lines pass the "Set
// Code" rules of the database's system and act here as the emulator would run them; codes go out
// only in the lines the target emulator runs the same way. A code is whole or not at all. Each
// form is a file of files/ and a row of the table in files/cheat_file_forms.cpp.

enum class CheatFileForm { RetroArch, Mupen64Plus, Pcsxr, Mgba };

// "RetroArch .cht" and so on, for messages.
const char* CheatFileFormName(CheatFileForm form);
// The extension of a file saved in the form, without its dot ("cht").
const char* CheatFileFormExtension(CheatFileForm form);
// The form a file's text is written in, or nothing when it is none of them.
std::optional<CheatFileForm> DetectCheatFileForm(std::string_view text);
// Whether the form can hold codes of the system: the emulators' own files hold their console's.
bool CheatFileFormHolds(CheatFileForm form, std::uint32_t system);
// Whether a file of the form names its game by the ROM's header (a mupen64plus file).
bool CheatFileFormNeedsRom(CheatFileForm form);
// The form of the emulator that runs only the system's codes (mupen64plus for the N64), if any.
std::optional<CheatFileForm> OwnCheatFileForm(std::uint32_t system);
// The form trawler-cli names so ("retroarch", ignoring case), and the names it takes.
std::optional<CheatFileForm> CheatFileFormByShortName(std::string_view name);
std::string CheatFileFormShortNames();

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

// The header of a Nintendo 64 ROM as mupen64plus names its game: "crc 1234ABCD-...-C:45", and the
// game's name.
struct N64RomId {
    std::uint32_t crc1 = 0, crc2 = 0;
    std::uint8_t country = 0;
    std::string name;  // the header's name field, blanks trimmed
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

// "Import Codes...": the codes of the cheat file at path that can run here join CheatDB in free
// slots (none of listed, the slots the page shows), all of them or none. The database takes
// system when it holds no code yet; one that holds codes must be of that system. form empty:
// the file's text tells it. game picks one game of a file holding several (mupen64plus). Returns
// the codes imported, or 0 after a message; report lists what was passed over and why.
struct ImportReport {
    CheatFileForm form = CheatFileForm::RetroArch;
    int imported = 0;
    std::vector<CodeRefusal> skipped;
};
int ImportCodes(UserDialogs& dialogs, CheatDBData& CheatDB, std::uint8_t& CheatDbChanged,
                std::uint32_t system, const std::string& path, std::optional<CheatFileForm> form,
                std::string_view game, const std::set<int>& listed, ImportReport& report);

// "Export Codes...": CheatDB's codes (the ticked ones when tickedOnly) written to path in the
// form; rom is the game's ROM file, which a mupen64plus file is named by. Returns the codes
// written, or 0 after a message (then no file was written); report lists the codes refused.
struct ExportReport {
    int written = 0;
    std::vector<CodeRefusal> refused;
};
int ExportCodes(UserDialogs& dialogs, const CheatDBData& CheatDB, CheatFileForm form,
                bool tickedOnly, const std::string& path, const std::string& rom,
                ExportReport& report);

// "Imported 3 codes from F (RetroArch .cht)." and the codes passed over, one a line.
std::string ImportReportText(const ImportReport& report, const std::string& path);
std::string ExportReportText(const ExportReport& report, CheatFileForm form,
                             const std::string& path);
