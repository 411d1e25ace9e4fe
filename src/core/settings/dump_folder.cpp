/*
 * Prepares and vets the folder that holds search files. SetDumpFolder adds a trailing slash,
 * checks the length, creates the folder and refuses one that others may write, and only then
 * stores the text in the settings. Each failure is shown through the dialogs and ends the call
 * with 0.
 */
#include "core/settings/dump_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"

// An empty folder becomes "/". A trailing backslash is kept and a slash is added after it.
std::string WithTrailingSlash(std::string_view folder) {
    std::string text(folder);
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

// The size includes the trailing slash, so WithTrailingSlash must run first.
bool DumpFolderFits(std::string_view folderWithSlash) {
    return folderWithSlash.size() <= MAX_DUMP_FOLDER_LEN;
}

// The owner is tested before the write bits, and others' write before the group's, so only the
// first finding is reported. The mode shows as four octal digits, e.g. st_mode 040775 prints as
// "0775".
std::string UnsafeDumpFolder(const std::string& folder, const FolderAccess& access) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(access.Mode & 07777));
    std::string why;
    if (access.Owner != access.Me) {
        why = "it belongs to user " + std::to_string(access.Owner) + ", not to you (user " +
              std::to_string(access.Me) + ")";
    } else if ((access.Mode & S_IWOTH) != 0) {
        why = std::string("every user may write in it (mode ") + mode + ")";
    } else if ((access.Mode & S_IWGRP) != 0) {
        why = std::string("the users of its group may write in it (mode ") + mode + ")";
    } else {
        return {};
    }
    return "The dump folder " + folder + " is not used: " + why +
           ", so others could put or replace the files of a search there. Use a folder of "
           "your own that only you may write (chmod go-w " +
           folder + "), or choose another dump folder.";
}

// A folder that stat cannot examine yields no objection, so only an existing folder is judged.
std::string UnsafeDumpFolder(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        return {};
    }
    return UnsafeDumpFolder(
        folder, {static_cast<std::uint32_t>(st.st_uid), static_cast<std::uint32_t>(st.st_mode),
                 static_cast<std::uint32_t>(::geteuid())});
}

// Only a folder this call created has its mode masked with 07755, which clears the group and
// others' write bits. A folder that already existed keeps its mode and is left for
// UnsafeDumpFolder to judge.
bool MakeDumpFolder(const std::string& folder) {
    struct stat st {};
    const bool there = ::stat(folder.c_str(), &st) == 0;
    if (!MakeFolders(folder)) {
        return false;
    }
    if (!there && ::stat(folder.c_str(), &st) == 0) {
        ::chmod(folder.c_str(), st.st_mode & 07755);  // a umask of 002 would let the group write
    }
    return true;
}

int SetDumpFolder(UserDialogs& dialogs, ConfigData& Settings, std::string_view folder) {
    const std::string text = WithTrailingSlash(folder);
    if (!DumpFolderFits(text)) {
        dialogs.error("Dump folder path too long: it can have at most " +
                      std::to_string(MAX_DUMP_FOLDER_LEN) +
                      " characters so that the search files fit. (SetDumpFolder)");
        return 0;
    }
    // errno is read as the call's argument, right after MakeDumpFolder fails.
    if (!MakeDumpFolder(text)) {
        dialogs.error(ErrorText("Unable to create the dump folder (SetDumpFolder,1) -- Error %u",
                                static_cast<unsigned>(errno)));
        return 0;
    }
    if (const std::string why = UnsafeDumpFolder(text); !why.empty()) {
        dialogs.error(why + " (SetDumpFolder)");
        return 0;
    }
    // Returns 1 only when SetFieldText reports success, so the stored folder always carries the
    // trailing slash.
    return SetFieldText(Settings.DumpFolder, text) ? 1 : 0;
}
