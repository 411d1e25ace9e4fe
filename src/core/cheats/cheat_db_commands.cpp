/*
 * Carries out the cheat page's database commands on CheatDB and the settings, keeping CheatDbPath
 * and CheatDbChanged in step with what is on disk. Both saves store the game name first and check
 * that a chosen path fits CheatDbPath before any write. They clear CheatDbChanged only after a
 * write succeeds. OfferToSaveDB builds on SaveDB, and OpenDB builds on LoadCheatDB.
 */
#include "core/cheats/cheat_db_commands.h"

#include <cerrno>
#include <cstring>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"

namespace {

bool StoreGameName(UserDialogs& dialogs, CheatDBData& CheatDB, std::string_view gameName,
                   const char* command) {
    // The game name is stored in CheatDB even when the save that follows fails or is cancelled.
    if (SetFieldText(CheatDB.GameName, gameName)) {
        return true;
    }
    dialogs.error("The game name can hold at most " + std::to_string(sizeof CheatDB.GameName - 1) +
                  " bytes; the database was not saved. (" + command + ")");
    return false;
}

bool PathFits(UserDialogs& dialogs, const ConfigData& Settings, const std::string& path,
              const char* command) {
    // The path must leave a byte for the terminator: a field of N bytes takes paths of at most N -
    // 1 characters.
    if (path.size() < sizeof Settings.CheatDbPath) {
        return true;
    }
    dialogs.error("That path is longer than the " +
                  std::to_string(sizeof Settings.CheatDbPath - 1) +
                  " characters a code database path can hold. (" + command + ")");
    return false;
}

}  // namespace

void ClearCheatDB(CheatDBData& CheatDB, ConfigData& Settings) {
    // Zeroing the record also sets CodeSystem to 0 and every slot's NumLines to 0, so every slot
    // reads as empty.
    std::memset(&CheatDB, 0, sizeof CheatDB);
    std::memset(Settings.CheatDbPath, 0, sizeof Settings.CheatDbPath);
    Settings.CheatDbChanged = 0;
}

int SaveDB(UserDialogs& dialogs, CheatDBData& CheatDB, ConfigData& Settings,
           std::string_view gameName) {
    if (!StoreGameName(dialogs, CheatDB, gameName, "SaveDB")) {
        return 0;
    }
    const std::string path(FieldText(Settings.CheatDbPath));
    // A path that was never set, or whose file has gone, falls back to asking for a new one.
    if (path.empty() || FileExists(path) == 0) {
        return SaveDBAs(dialogs, CheatDB, Settings, gameName);
    }
    if (SaveCheatDB(dialogs, CheatDB, path) == 0) {
        return 0;
    }
    Settings.CheatDbChanged = 0;
    return 1;
}

int SaveDBAs(UserDialogs& dialogs, CheatDBData& CheatDB, ConfigData& Settings,
             std::string_view gameName) {
    if (!StoreGameName(dialogs, CheatDB, gameName, "SaveDBAs")) {
        return 0;
    }
    std::string path;
    if (DoFileSave(dialogs, path, FileKind::CodeDatabase) == 0 ||
        !PathFits(dialogs, Settings, path, "SaveDBAs")) {
        return 0;
    }
    if (SaveCheatDB(dialogs, CheatDB, path) == 0) {
        return 0;
    }
    (void)SetFieldText(Settings.CheatDbPath, path);  // fits: checked above
    Settings.CheatDbChanged = 0;
    return 1;
}

bool OfferToSaveDB(UserDialogs& dialogs, CheatDBData& CheatDB, ConfigData& Settings,
                   std::string_view gameName) {
    while (Settings.CheatDbChanged != 0) {
        switch (dialogs.message("Warning", "Save Current DB first?", MsgButtons::YesNoCancel)) {
            case MsgAnswer::Yes:
                // The result is not checked: the loop asks again while CheatDbChanged is still
                // set, and in this file only a successful write clears it.
                SaveDB(dialogs, CheatDB, Settings, gameName);
                break;
            case MsgAnswer::No:
                return true;
            default:
                return false;
        }
    }
    return true;
}

int OpenDB(UserDialogs& dialogs, CheatDBData& CheatDB, ConfigData& Settings,
           const std::string& path) {
    if (!PathFits(dialogs, Settings, path, "OpenDB") || LoadCheatDB(dialogs, CheatDB, path) == 0) {
        return 0;
    }
    (void)SetFieldText(Settings.CheatDbPath, path);
    Settings.CheatDbChanged = 0;
    return 1;
}

int FindEmptyCode(const CheatDBData& CheatDB, const std::set<int>& listed) {
    for (int slot = 0; slot < MAX_CODES; ++slot) {
        // Slots are tried lowest first; a listed slot that still has no lines is passed over.
        if (CheatDB.Codes[slot].NumLines == 0 && listed.count(slot) == 0) {
            return slot;
        }
    }
    return NO_CODE_SLOT;
}
