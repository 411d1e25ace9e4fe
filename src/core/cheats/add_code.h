#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/cheats/cheat_db.h"
#include "core/platform/user_dialogs.h"

// A code made outside the code box, such as from a search result: its name and its lines in the
// notation of its system, one per text line.
struct NamedCode {
    std::string Name;
    std::string Text;
};

// Adds code to the database in the lowest free slot no listed row holds, for a game of system:
// a database with no code yet takes that system, one of another system's codes refuses it. The
// lines are read as "Set Code" reads them. Returns the slot, or NO_CODE_SLOT after a message, with
// the database as it was.
int AddNamedCode(UserDialogs& dialogs, CheatDBData& CheatDB, std::uint8_t& CheatDbChanged,
                 std::uint32_t system, const NamedCode& code, const std::set<int>& listed);
