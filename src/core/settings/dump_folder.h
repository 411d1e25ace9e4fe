#pragma once

#include <string>
#include <string_view>

#include "core/platform/user_dialogs.h"
#include "core/settings/config.h"

// Chain files are named by appending "search100.bin" (the longest name) to the folder, and the
// whole path must fit a 260-byte path field with its terminator.
constexpr std::size_t MAX_DUMP_FOLDER_LEN = MAX_PATH_LEN - 1 - sizeof("search100.bin") + 1;

// The folder with a '/' appended when it does not end in one.
std::string WithTrailingSlash(std::string_view folder);

bool DumpFolderFits(std::string_view folderWithSlash);

// Stores a folder the user chose as Settings.DumpFolder: a '/' is appended, the folder and its
// parents are created. A folder too long for the chain's file names, or one that cannot be
// created, is refused with a message and the setting is left as it was. 1 on success, else 0.
int SetDumpFolder(UserDialogs& dialogs, ConfigData& Settings, std::string_view folder);
