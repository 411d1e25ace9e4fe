#pragma once

#include <cstdint>

#include "core/cheats/cheat_db.h"
#include "core/cheats/cheat_ram.h"

// What every engine needs of a code: its lines, bounded so that no loaded or edited record can
// make an engine index past the arrays.
struct CodeLineView {
    const CheatCode* code = nullptr;
    int count = 0;

    std::uint32_t type(int i) const { return code->LineType[i]; }
    std::uint32_t address(int i) const { return code->LineAddress[i]; }
    std::uint32_t value(int i) const { return code->LineValue[i]; }
};

inline CodeLineView LinesOf(const CheatDBData& CheatDB, int slotIndex) {
    if (slotIndex < 0 || slotIndex >= MAX_CODES) {
        return {};
    }
    const CheatCode& code = CheatDB.Codes[slotIndex];
    const int n = code.NumLines;
    return {&code, n < 0 ? 0 : (n > MAX_CODE_LINES ? MAX_CODE_LINES : n)};
}

// Width in bytes for a width code, or 0 when the code asks for more than a 32-bit value holds.
inline std::uint32_t ValueWidth(std::uint32_t code) {
    return code <= 2 ? 1u << code : 0;
}

// The copy form: count bytes from src to dst, one at a time in ascending order, a byte whose
// read fails skipped. Past the window's edge every access would fail, so the walk ends there.
void CopyBytes(CheatRam& ram, std::uint64_t src, std::uint64_t dst, std::uint64_t count,
               std::uint32_t flip);

// A failing activator: steps over the following run of activator lines (isActivator tells them
// by type) and stops on the first other line, which the caller's normal step then passes over.
template <typename IsActivator>
int SkipGuardedLine(const CodeLineView& lines, int i, IsActivator isActivator) {
    while (i + 1 < lines.count) {
        ++i;
        if (!isActivator(lines.type(i))) {
            break;
        }
    }
    return i;
}

// A failing conditional with a line count: passes over skip lines, or to the end of the code.
inline int SkipLines(const CodeLineView& lines, int i, std::uint64_t skip) {
    const std::uint64_t to = static_cast<std::uint64_t>(i) + skip;
    return to < static_cast<std::uint64_t>(lines.count) ? static_cast<int>(to) : lines.count;
}
