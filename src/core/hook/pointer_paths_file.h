#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/hook/pointer_scan.h"
#include "core/platform/user_dialogs.h"

// Found pointer paths kept between a scan, the restart check and making a preset, as a small
// text file a person can read:
//
//   trawler-paths 1
//   found-in 4321            the process the scan read
//   checked-in 4388          the last process the paths were checked in, 0 when none
//   value 7F3A10001000       the value's process address in found-in
//   console 00001000         the address the game uses for it
//   system 0                 the preset's game system (GameSystems)
//   ram-start 7F3A10000000   where the paths lead, in the process of the last check or scan
//   paths 2
//   1 [libcore.so+0x4018]+0x0
//   2 [[libcore.so+0x4020]+0x10]+0x0
//
// Lines starting with '#' are comments; a path line is its number and the location as the Hook
// tab writes a "Pointer Path" or "Module + Offset" (DescribePresetExt), the module named by its
// full file name (/usr/lib/a/libcore.so) when two of that file name are loaded.
struct PointerPathsFile {
    int FoundIn = 0;
    int CheckedIn = 0;
    std::uint64_t ValueAddress = 0;
    std::uint32_t ConsoleAddress = 0;
    std::uint32_t System = 0;
    std::uint64_t RamStart = 0;
    std::vector<PointerPath> Paths;  // numbered from 1 in the file
};

std::string PointerPathsText(const PointerPathsFile& file);
// Empty when text is such a file, else what is wrong with it (and on which line); file is changed
// only on success.
std::string ReadPointerPathsText(std::string_view text, PointerPathsFile& file);

// Saved through a temporary file; false after a message.
bool SavePointerPaths(UserDialogs& dialogs, const std::string& path, const PointerPathsFile& file);
// Empty when read, else why not. Files over 1 MiB are not ours.
std::string LoadPointerPaths(const std::string& path, PointerPathsFile& file);
