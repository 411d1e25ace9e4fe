#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Pointers the game itself keeps in console RAM: the way to data it allocates, which moves with
// every level or boot while the pointer to it stays where it is.

// Console RAM as the game sees it: Bytes[0] is the console's first RAM byte; pointers are
// aligned 32-bit little-endian words holding console addresses (DS 02xxxxxx, PS2 00xxxxxx,
// PS1 and N64 80xxxxxx or their uncached A0xxxxxx).
struct ConsoleRam {
    std::uint32_t System = 0;
    std::span<const std::uint8_t> Bytes;
};

// Read the pointer at Base and add Offsets[0]; for each further offset read the pointer at the
// sum and add that offset. The last sum is where the value is. All addresses are console
// addresses.
struct ConsolePointerPath {
    std::uint32_t Base = 0;
    std::vector<std::uint32_t> Offsets;  // one per pointer followed

    bool operator==(const ConsolePointerPath&) const = default;
};

struct ConsolePointerOptions {
    unsigned Levels = 3;               // most pointers followed, 1 to 3
    std::uint32_t MaxOffset = 0x1000;  // largest distance from a pointer to what it leads to
    std::size_t MaxPaths = 1000;       // the best kept
};

struct ConsolePointerFind {
    std::vector<ConsolePointerPath> Paths;  // fewest levels first, then smallest offsets
    std::string Problem;                    // why nothing was looked for; empty when it ran
    bool Truncated = false;                 // more paths than MaxPaths existed
};

// Empty when the console has RAM whose pointers can be followed, else why not.
std::string ConsolePointerProblem(std::uint32_t system);
// The RAM offset a pointer's value names, when it names a byte of ram.
std::optional<std::uint32_t> PointerTargetOffset(const ConsoleRam& ram, std::uint32_t value);
// The console address of a RAM offset, and the offset of a console address in ram.
std::uint32_t ConsoleAddressOf(std::uint32_t system, std::uint32_t offset);
std::optional<std::uint32_t> ConsoleOffsetOf(const ConsoleRam& ram, std::uint32_t address);

// Paths whose pointers, read in ram, lead to target (a console address).
ConsolePointerFind FindConsolePointers(const ConsoleRam& ram, std::uint32_t target,
                                       const ConsolePointerOptions& options);
// Where a path leads in ram: nullopt when one of its pointers leads outside the RAM.
std::optional<std::uint32_t> FollowConsolePath(const ConsoleRam& ram,
                                               const ConsolePointerPath& path);
// The paths that lead to target in ram, in their order.
std::vector<ConsolePointerPath> KeepConsolePaths(const std::vector<ConsolePointerPath>& paths,
                                                 const ConsoleRam& ram, std::uint32_t target);

// "[[02001000]+0x4]+0x10": the pointer at 02001000, plus 4, the pointer there, plus 0x10.
std::string ConsolePathText(const ConsolePointerPath& path);
// Empty when text is such a path, else why not.
std::string ReadConsolePathText(const std::string& text, ConsolePointerPath& path);
