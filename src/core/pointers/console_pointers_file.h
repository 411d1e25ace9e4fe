#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/user_dialogs.h"
#include "core/pointers/console_pointers.h"

// Console pointer paths kept in the dump folder between a find and the checks after the value
// moved, as a small text file a person can read:
//
//   trawler-console-pointers 1
//   system 32                 the console (GameSystems)
//   value 02123450            where the value was at the find or the last check
//   checks 2                  how many moves the paths have been checked across
//   paths 2
//   1 [02001000]+0x10
//   2 [[02001004]+0x4]+0x10
//
// Lines starting with '#' are comments.
struct ConsolePointersFile {
    std::uint32_t System = 0;
    std::uint32_t Value = 0;
    unsigned Checks = 0;
    std::vector<ConsolePointerPath> Paths;  // numbered from 1 in the file
};

inline constexpr const char* kConsolePointersName = "trawler-console-pointers.txt";

std::string ConsolePointersText(const ConsolePointersFile& file);
// Empty when text is such a file, else what is wrong with it and on which line; file is changed
// only on success.
std::string ReadConsolePointersText(const std::string& text, ConsolePointersFile& file);
// Saved through a temporary file; false after a message.
bool SaveConsolePointers(UserDialogs& dialogs, const std::string& path,
                         const ConsolePointersFile& file);
// Empty when read, else why not.
std::string LoadConsolePointers(const std::string& path, ConsolePointersFile& file);
