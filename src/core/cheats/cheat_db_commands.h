#pragma once

#include <set>
#include <string>
#include <string_view>

#include "core/cheats/cheat_db.h"
#include "core/platform/user_dialogs.h"
#include "core/settings/config.h"

// The database commands of the cheat page on CheatDB and the settings, without widgets: the page
// hands in what its "Game Name" box holds. Each returns 1 when it did its job, else 0, and shows
// its own messages.

// "New DB" after any offer to save: an empty database, no file, nothing unsaved.
void ClearCheatDB(CheatDBData& CheatDB, ConfigData& Settings);

// "Save DB": writes to CheatDbPath when that file exists, else runs "Save DB As" and ends there.
int SaveDB(UserDialogs& dialogs, CheatDBData& CheatDB, ConfigData& Settings,
           std::string_view gameName);
// "Save DB As": asks for a path and writes there; that path becomes CheatDbPath.
int SaveDBAs(UserDialogs& dialogs, CheatDBData& CheatDB, ConfigData& Settings,
             std::string_view gameName);

// While the database has unsaved changes, asks "Save Current DB first?" and saves on Yes. A save
// that fails or whose file dialog is cancelled asks again, so codes are lost only on No. False
// on Cancel (Escape, the close button): the caller then drops nothing and goes no further.
bool OfferToSaveDB(UserDialogs& dialogs, CheatDBData& CheatDB, ConfigData& Settings,
                   std::string_view gameName);

// "Open DB" of path: replaces CheatDB with the file, which becomes CheatDbPath. A file that
// cannot be read or is not a code database changes nothing.
int OpenDB(UserDialogs& dialogs, CheatDBData& CheatDB, ConfigData& Settings,
           const std::string& path);

// The slot a code named from the "New Code" row takes: the lowest one with no lines that no row
// of the list shows yet (a named code keeps its slot before its lines are set), or NO_CODE_SLOT.
int FindEmptyCode(const CheatDBData& CheatDB, const std::set<int>& listed);
