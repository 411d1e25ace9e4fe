// A console's codes here, whatever file they travel in: the lines this program's engine for it
// passes over.
#include "core/cheats/cheat_files.h"

#include "core/cheats/files/line_rules.h"
#include "core/settings/systems.h"

namespace {

// The data lines a serial write of words words reads (two words a line), at most a code's lines.
int DataLines(std::uint32_t words) {
    // The count is widened to 64 bits so that words 0xFFFFFFFF does not wrap. For example, 5 words
    // give 3 lines, and any count past MAX_CODE_LINES is capped.
    const std::uint64_t lines = (std::uint64_t{words} + 1) / 2;
    return lines > MAX_CODE_LINES ? MAX_CODE_LINES : static_cast<int>(lines);
}

}  // namespace

std::string LinesIdleHere(std::uint32_t system, const CodeLines& lines) {
    const SystemInfo* console = FindSystemInfo(system);
    if (console == nullptr) {
        // An unknown system yields an empty text, the same result as lines that all run.
        return {};
    }
    for (int i = 0; i < lines.NumLines; ++i) {
        const std::uint32_t t = lines.LineType[i];
        const std::uint32_t a = lines.LineAddress[i];
        const std::uint32_t v = lines.LineValue[i];
        bool runs = false;
        int operands = 0;  // lines after this one that are its data, not codes
        switch (console->Engine) {
            case CodeEngine::N64: {
                // hi is the type's high digit and lo its low three bits. Type 0x12 gives hi 1, low
                // digit 2 and lo 2, so it runs; 0x1D fails because its low digit is above 0xC.
                const std::uint32_t hi = t >> 4, lo = t & 7;
                runs = (hi <= 2 && (t & 0xF) <= 0xC && lo <= 4) || t == 0x30 ||
                       ((hi == 8 || hi == 0xA) && lo <= 2) || t == 0x50 || t == 0x58 || t == 0x60 ||
                       t == 0x68 || t == 0x70 || t == 0x71 || t == 0x78 || t == 0x79 || t == 0xC2 ||
                       t == 0xC8 || ((hi == 0xD || hi == 0xE) && (t & 0xF) <= 3);
                operands = (t == 0x60 || t == 0x68)   ? DataLines(v)
                           : (t == 0xC2 || t == 0xC8) ? 1
                                                      : 0;
                break;
            }
            case CodeEngine::Ps2:
                runs = t <= 7 || t == 0xD || t == 0xE;
                if (t == 3) {
                    // For type 3, the address bits above bit 19 decide whether one data line
                    // follows: address 0x00500000 gives 5, so it takes one.
                    const std::uint32_t n = a >> 20;
                    operands = (n == 5 || n == 6) ? 1 : 0;
                } else if (t >= 4 && t <= 6) {
                    operands = 1;
                } else if (t == 7) {
                    operands = DataLines(v);
                }
                break;
            case CodeEngine::Gba:
                runs = t <= 2 || t == 0xD || t == 0xE;
                break;
            case CodeEngine::Nds:
                runs = t <= 2 || t == 6 || t == 0xD;
                operands = t == 6 ? 1 : 0;
                break;
        }
        if (!runs) {
            // Only the first idle line is reported, numbered from 1.
            return "line " + std::to_string(i + 1) + ": type " +
                   TypeText(t, CodeTypeDigits(system)) + " does nothing in this program's " +
                   CodeTypeName(system) + " codes";
        }
        // Data lines are skipped so their fields are never judged as types; a skip past NumLines
        // just ends the loop.
        i += operands;
    }
    return {};
}
