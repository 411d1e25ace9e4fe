/*
 * Adds a code given by name and text to the code database. It refuses the code with a message when
 * the name is too long, when the database holds another system's codes, or when no slot is free.
 * The slot's old contents and the database's system are saved before the lines are parsed and put
 * back when they do not parse, so a refusal at any step leaves the database as it was.
 */
#include "core/cheats/add_code.h"

#include <cstring>

#include "core/base/fixed_text.h"
#include "core/cheats/cheat_db_commands.h"
#include "core/cheats/code_text.h"
#include "core/settings/systems.h"

namespace {

std::string SystemText(std::uint32_t system) {
    const SystemInfo* info = FindSystemInfo(system);
    return info != nullptr ? std::string(info->CodeType) : "system " + std::to_string(system);
}

bool HoldsCodes(const CheatDBData& CheatDB, const std::set<int>& listed) {
    // A listed row counts as a code even without lines, since a named code keeps its slot before
    // its lines are set.
    if (!listed.empty()) {
        return true;
    }
    for (const CheatCode& code : CheatDB.Codes) {
        if (code.NumLines != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

int AddNamedCode(UserDialogs& dialogs, CheatDBData& CheatDB, std::uint8_t& CheatDbChanged,
                 std::uint32_t system, const NamedCode& code, const std::set<int>& listed) {
    decltype(CheatCode::CodeName) name;
    if (!SetFieldText(name, code.Name)) {
        dialogs.error("The code name \"" + code.Name + "\" is longer than the " +
                      std::to_string(sizeof name - 1) + " bytes a code name holds. (Add as code)");
        return NO_CODE_SLOT;
    }
    if (CheatDB.CodeSystem != system && HoldsCodes(CheatDB, listed)) {
        dialogs.error("The code database holds " + SystemText(CheatDB.CodeSystem) + " codes; a " +
                      SystemText(system) +
                      " code cannot go in it. Choose New DB on the Cheat tab for this game, then "
                      "add the code again. (Add as code)");
        return NO_CODE_SLOT;
    }
    const int slot = FindEmptyCode(CheatDB, listed);
    if (slot == NO_CODE_SLOT) {
        dialogs.error("The code database holds " + std::to_string(MAX_CODES) +
                      " codes, as many as it can: delete some first. (Add as code)");
        return NO_CODE_SLOT;
    }
    const std::uint32_t before = CheatDB.CodeSystem;
    // The system is set and the slot cleared before parsing, so the lines are parsed into an empty
    // slot of a database set to the new code's system.
    CheatDB.CodeSystem = system;
    CheatCode& entry = CheatDB.Codes[slot];
    const CheatCode kept = entry;
    std::memset(&entry, 0, sizeof entry);
    if (ParseCode(dialogs, CheatDB, CheatDbChanged, code.Text, "", slot) == 0) {
        entry = kept;
        CheatDB.CodeSystem = before;
        return NO_CODE_SLOT;
    }
    // The name is copied only after a successful parse, into the name field the clearing emptied.
    std::memcpy(entry.CodeName, name, sizeof name);
    return slot;
}
