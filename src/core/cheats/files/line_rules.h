#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/cheats/cheat_db.h"
#include "core/cheats/code_text.h"

// Rules on code lines that several emulators share.

// A line's type as the messages show it: hexadecimal, digits wide.
std::string TypeText(std::uint32_t type, int digits);

// An activator must guard one line that is not itself an activator: the emulators test each
// activator on its own and skip one line, where this program skips a run of activators.
std::string GuardsOneLine(std::uint32_t system, const CheatCode& code, int i);

// Why a line of the type runs otherwise in the emulator than here, or null when it runs alike.
using TypeOtherwise = const char* (*)(std::uint32_t type);
// "line 2: type D2" and why, for the first line whose type runs otherwise, or empty. The line
// after one of type dataAfter is that line's data, not a code.
std::string FirstLineOtherwise(const CodeLines& lines, TypeOtherwise why,
                               std::optional<std::uint32_t> dataAfter = std::nullopt);

// Whether the emulator runs lines of the type.
using TypeKnown = bool (*)(std::uint32_t type);
// For an emulator that reads 16 bits of a line's value: "line 2 has a 32-bit value" and why, for
// the first line of a type it runs whose value is wider, or empty. The line after one of type
// dataAfter is that line's data, not a code.
std::string FirstWideValue(const CodeLines& lines, TypeKnown known, const char* emulator,
                           std::optional<std::uint32_t> dataAfter = std::nullopt);

// Line i of a code as an emulator runs it: why not as here, or empty. It may step i over the
// line's data lines.
using LineRule = std::string (*)(std::uint32_t system, const CheatCode& code, int& i);
// For an emulator whose codes hold 16-bit values: why the first line it would not run as here
// does not (a wider value, or what rule says), or empty.
std::string SixteenBitLines(std::uint32_t system, const CheatCode& code, const char* emulator,
                            LineRule rule);
// "line 3: type 2C is not among the types exported to" the emulator: line i's type is none
// of types.
std::string NotExported(int i, std::uint32_t type, int digits, const char* emulator,
                        const char* types);
