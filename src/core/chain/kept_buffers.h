#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/huge_pages.h"
#include "core/hook/candidate_pages.h"
#include "core/hook/dump.h"

// Device, inode, size and change time of a file: what tells it from any other made since.
struct FileIdentity {
    std::string Path;  // empty: none
    std::uint64_t Device = 0, Inode = 0, Size = 0, Modified = 0;
    // None for a file still staged: its step's renames are left to a later command.
    static FileIdentity Of(const std::string& path);
    bool Matches(const std::string& path) const;
};

// The newest step's dump and bit array, kept in memory so that the next step compares with them
// without reading their files back, and a spare buffer the next dump is read into: a step then
// touches no new memory. Each is used only while the file it was saved as is unchanged;
// otherwise its memory is reused.
struct KeptDump {
    DumpBuffer Data;
    FileIdentity File;
};
struct KeptBits {
    std::vector<std::uint8_t> Data;
    DumpInfo Header{};
    FileIdentity File;
};

// Reads the runs of a dump file of size bytes into the same offsets of buffer, which keeps its
// memory when it holds size bytes or more and is otherwise replaced by fresh memory on small
// pages: only the runs' pages are touched. What lies past the file's end reads as zeros (its
// length is checked before the pass). 0, or the errno of a failed open, read or allocation.
int ReadDumpRuns(const std::string& path, std::uint64_t size, const std::vector<ByteRun>& runs,
                 DumpBuffer& buffer);
