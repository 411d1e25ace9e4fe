#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hook/dump.h"
#include "core/platform/user_dialogs.h"

// A search file: the 540-byte DumpInfo of the step's dump, then its results bit array of
// BitArrayLength(DumpSize, ValueSize) bytes (or the ShortBitArrayLength of earlier versions).

std::string SearchFileName(const std::string& dumpFolder, unsigned step);  // "search%u.bin"
std::string DumpFileName(const std::string& dumpFolder, unsigned step);    // "ram%u.bin"
std::string MapFileName(const std::string& dumpFolder, unsigned step);     // "ram%u.map"

// Writes header and bits; the bits must have the header's length. Their length on success, 0
// after a message.
std::size_t SaveSearchFile(UserDialogs& dialogs, const std::string& path, const DumpInfo& header,
                           const std::vector<std::uint8_t>& bits);

// Where a dump or map a search file names lies: the name alone (after its last '/' or '\\', so a
// path of the Windows program reads too), inside the dump folder. Empty, with problem set, for a
// name that is none ("", ".", "..").
std::string StepFileInFolder(const std::string& dumpFolder, const char (&field)[260],
                             std::string& problem);

// What is wrong with a header read from a file, or empty when it can be used.
std::string CheckSearchHeader(const DumpInfo& header);

// The file opened to read, or -1 after a message; what is no regular file is refused unopened,
// so a FIFO planted there cannot hold the program.
int OpenSearchFile(UserDialogs& dialogs, const std::string& path);

// Read and checked; a bit array whose set bits disagree with a ResultCount other than 0 is
// damaged too. A damaged file is refused with a message naming it, and the outputs are then
// left as they were. 1 on success, 0 on failure.
int LoadSearchHeader(UserDialogs& dialogs, const std::string& path, DumpInfo& header);
// The same from an open file, whose header and bits are then read from that one file; length is
// the file's length.
int LoadSearchHeader(UserDialogs& dialogs, int fd, const std::string& path, DumpInfo& header,
                     std::uint64_t& length);
int LoadSearchFile(UserDialogs& dialogs, const std::string& path, DumpInfo& header,
                   std::vector<std::uint8_t>& bits);
