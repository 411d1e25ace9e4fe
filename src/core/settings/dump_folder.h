#pragma once

#include <cstdint>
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

// Who may put, replace or remove files in a folder: its owner and mode, and the user we run as.
struct FolderAccess {
    std::uint32_t Owner;
    std::uint32_t Mode;  // st_mode bits
    std::uint32_t Me;    // effective user id
};

// Empty when only we can change what lies in the dump folder, else why it must not be used and
// how to put that right. Anyone else who can write there could put or replace the files the chain
// reads (a chain file, a search file, a dump), the sticky bit included: it keeps others from
// removing our files, not from making theirs under the names we read next. So a folder that is
// not ours, or that its group or every user may write, is refused.
std::string UnsafeDumpFolder(const std::string& folder, const FolderAccess& access);
// The same for the folder on disk; empty also when it cannot be examined (its use then fails
// with the reason).
std::string UnsafeDumpFolder(const std::string& folder);

// Creates the dump folder and its parents; one it makes is writable by us only, whatever the
// umask, so it passes UnsafeDumpFolder. True when it exists afterwards.
bool MakeDumpFolder(const std::string& folder);

// Stores a folder the user chose as Settings.DumpFolder: a '/' is appended, the folder and its
// parents are created. A folder too long for the chain's file names, one that cannot be created,
// or one others can write (UnsafeDumpFolder) is refused with a message and the setting is left
// as it was. 1 on success, else 0.
int SetDumpFolder(UserDialogs& dialogs, ConfigData& Settings, std::string_view folder);
