#pragma once

#include <cstdint>
#include <string>

#include "core/pointers/console_pointers.h"

// A cheat code that writes through a pointer path, in the system's notation: the Gameboy DS
// conditional pointer write and the Playstation 2 pointer write, both of one pointer.
struct PointerCode {
    std::string Text;  // code lines, "\r\n" after each, as the Cheat page's code box takes them
    std::string Why;   // empty when Text is the code, else why no code runs the path
};

// A code that writes the width (1, 2 or 4) low bytes of value where path leads. It is run
// through the system's own engine on a copy of ram before it is given: a code that would not
// write exactly there is refused.
PointerCode MakePointerCode(const ConsoleRam& ram, const ConsolePointerPath& path,
                            std::uint32_t value, std::uint32_t width);
