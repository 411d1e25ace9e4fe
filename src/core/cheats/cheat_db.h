#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "core/platform/user_dialogs.h"

// The code database is a file format: a code database file is a raw image of CheatDBData,
// little-endian, no header, 1,740,260 bytes. Every field sits at the byte position asserted below.

constexpr int MAX_CODES = 1000;
constexpr int NO_CODE_SLOT = 1000;  // the "New Code" row, and "database full"
constexpr int MAX_CODE_LINES = 50;

struct CheatCode {
    char CodeName[256];
    char CodeNotes[1024];
    std::int32_t NumLines;  // 0 marks the slot as empty
    std::uint32_t Enabled;
    std::uint8_t LineType[MAX_CODE_LINES];
    std::uint8_t pad0[2];
    std::uint32_t LineAddress[MAX_CODE_LINES];
    std::uint32_t LineValue[MAX_CODE_LINES];
};

struct CheatDBData {
    std::uint32_t CodeSystem;  // a GameSystems value
    char GameName[256];
    CheatCode Codes[MAX_CODES];
};

static_assert(std::is_trivially_copyable_v<CheatCode> && std::is_standard_layout_v<CheatCode>);
static_assert(sizeof(CheatCode) == 1740);
static_assert(offsetof(CheatCode, CodeName) == 0);
static_assert(offsetof(CheatCode, CodeNotes) == 256);
static_assert(offsetof(CheatCode, NumLines) == 1280);
static_assert(offsetof(CheatCode, Enabled) == 1284);
static_assert(offsetof(CheatCode, LineType) == 1288);
static_assert(offsetof(CheatCode, pad0) == 1338);
static_assert(offsetof(CheatCode, LineAddress) == 1340);
static_assert(offsetof(CheatCode, LineValue) == 1540);

static_assert(std::is_trivially_copyable_v<CheatDBData> && std::is_standard_layout_v<CheatDBData>);
static_assert(sizeof(CheatDBData) == 1740260);
static_assert(offsetof(CheatDBData, CodeSystem) == 0);
static_assert(offsetof(CheatDBData, GameName) == 4);
static_assert(offsetof(CheatDBData, Codes) == 260);

// An empty database ("New DB"). The record is too big for the stack.
std::unique_ptr<CheatDBData> NewCheatDB();

// Whether nothing at all is at path (ENOENT): the one case in which a database counts as missing
// and a new one may take its place. One that is there but cannot be read is not missing.
bool CheatDBMissing(const std::string& path);

// Replaces CheatDB with the file's image. A file that is not a whole, sound database is refused
// with a message and CheatDB is left exactly as it was. Returns 1 when loaded, else 0.
int LoadCheatDB(UserDialogs& dialogs, CheatDBData& CheatDB, const std::string& path);

// Writes the raw image; a failed save leaves the old file as it was. Returns the byte count or 0.
std::size_t SaveCheatDB(UserDialogs& dialogs, const CheatDBData& CheatDB, const std::string& path);
