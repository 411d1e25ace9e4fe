#pragma once

#include <string>
#include <string_view>

#include "core/platform/user_dialogs.h"
#include "core/settings/config.h"

// Chain files are named by appending a name to the folder, and a search file's header holds the
// whole path in a 260-byte field with its terminator. The longest such name is the dump of step
// 100 while it is being made.
constexpr std::size_t MAX_DUMP_FOLDER_LEN = MAX_PATH_LEN - 1 - (sizeof("ram100.bin.part") - 1);

// The folder with a '/' appended when it does not end in one.
std::string WithTrailingSlash(std::string_view folder);

bool DumpFolderFits(std::string_view folderWithSlash);

// Stores a folder the user chose as Settings.DumpFolder: a '/' is appended, the folder and its
// parents are created. A folder too long for the chain's file names, or one that cannot be
// created, is refused with a message and the setting is left as it was. 1 on success, else 0.
int SetDumpFolder(UserDialogs& dialogs, ConfigData& Settings, std::string_view folder);
