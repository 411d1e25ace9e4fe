/*
 * Shared checks on whether a code's lines would run in another emulator as they do here. Each
 * check returns empty when they would, and otherwise a message about the first line found that
 * would not, counted from 1. The import checks read CodeLines and the export checks read a stored
 * CheatCode. Both kinds may treat the line after one of a given type as that line's data and step
 * over it. SixteenBitLines puts a 16-bit value limit before a per-emulator rule that is called for
 * each line.
 */
#include "core/cheats/files/line_rules.h"

#include "core/base/values.h"
#include "core/settings/systems.h"

// digits is passed to HexText as the width, so messages show types such as "D2" for two-digit
// systems and "D" for one-digit systems.
std::string TypeText(std::uint32_t type, int digits) {
    return HexText(type, static_cast<std::uint32_t>(digits));
}

namespace {

// On systems with two-digit types, an activator is any type whose high nibble is D or E: 0xD1 >> 4
// is 0xD, and 0xE0 >> 4 is 0xE. On one-digit systems, only type D is an activator.
bool IsActivator(std::uint32_t system, std::uint32_t type) {
    if (CodeTypeDigits(system) == 2) {
        return (type >> 4) == 0xD || (type >> 4) == 0xE;
    }
    return type == 0xD;
}

}  // namespace

std::string GuardsOneLine(std::uint32_t system, const CheatCode& code, int i) {
    // i is the activator's own index. With NumLines 3 and i 2, nothing follows the activator for
    // it to guard.
    if (i + 1 >= code.NumLines) {
        return "line " + std::to_string(i + 1) + " is an activator with no line after it";
    }
    if (IsActivator(system, code.LineType[i + 1])) {
        return "line " + std::to_string(i + 1) +
               " is an activator followed by another; the emulator skips only one line";
    }
    return {};
}

std::string FirstLineOtherwise(const CodeLines& lines, TypeOtherwise why,
                               std::optional<std::uint32_t> dataAfter) {
    for (int i = 0; i < lines.NumLines; ++i) {
        const std::uint32_t t = lines.LineType[i];
        // why gives null for a type that runs alike, and the loop then goes on.
        if (const char* reason = why(t)) {
            return "line " + std::to_string(i + 1) + ": type " + TypeText(t, 2) + reason;
        }
        // With no dataAfter, comparing t to an empty optional is false and no line is stepped
        // over. With one, the extra ++i passes over the data line so it is not judged as a code.
        if (t == dataAfter) {
            ++i;
        }
    }
    return {};
}

std::string FirstWideValue(const CodeLines& lines, TypeKnown known, const char* emulator,
                           std::optional<std::uint32_t> dataAfter) {
    for (int i = 0; i < lines.NumLines; ++i) {
        const std::uint32_t t = lines.LineType[i];
        // A line is judged only if known accepts its type, and it fails from 0x10000 upward.
        if (known(t) && lines.LineValue[i] > 0xFFFF) {
            return "line " + std::to_string(i + 1) + " has a 32-bit value; " + emulator +
                   " reads 16 bits of it";
        }
        if (t == dataAfter) {
            ++i;
        }
    }
    return {};
}

std::string SixteenBitLines(std::uint32_t system, const CheatCode& code, const char* emulator,
                            LineRule rule) {
    for (int i = 0; i < code.NumLines; ++i) {
        // Within each line the value test comes before rule. rule takes i by reference and may
        // advance it past data lines, and the loop's ++i then moves beyond them.
        if (code.LineValue[i] > 0xFFFF) {
            return "line " + std::to_string(i + 1) + " has a 32-bit value; " + emulator +
                   " codes hold 16 bits";
        }
        if (std::string why = rule(system, code, i); !why.empty()) {
            return why;
        }
    }
    return {};
}

// types is the permitted list as text, shown in the parentheses of the message.
std::string NotExported(int i, std::uint32_t type, int digits, const char* emulator,
                        const char* types) {
    return "line " + std::to_string(i + 1) + ": type " + TypeText(type, digits) +
           " is not among the types exported to " + emulator +
           ", those known to run there as here (" + types + ")";
}
