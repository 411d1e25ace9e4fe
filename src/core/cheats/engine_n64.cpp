// Nintendo 64 and Playstation codes: two-digit types, 24-bit addresses.
#include <algorithm>

#include "core/cheats/cheat_engine.h"
#include "core/cheats/engine_lines.h"

namespace {

bool IsArithmetic(std::uint32_t t) {
    // In arithmetic types the high digit 0, 1 or 2 gives a width of 1, 2 or 4 bytes, and the low
    // three bits 0-4 give the BitModValue operation. So 0x13 applies operation 3 to a halfword.
    return (t >> 4) <= 2 && (t & 7) <= 4;
}

bool IsWrite(std::uint32_t t) {
    // Writes are type 30, or an 8x or Ax type whose low three bits are 0-2. Bit 3 only gates the
    // line, so 81 and 89 both write 2 bytes.
    return t == 0x30 || (((t & 0xF0) == 0x80 || (t & 0xF0) == 0xA0) && (t & 7) <= 2);
}

bool IsActivator(std::uint32_t t) {
    return ((t >> 4) == 0xD || (t >> 4) == 0xE) && (t & 0xF) <= 3;
}

bool HasActivatorDigit(std::uint32_t t) {
    return (t >> 4) == 0xD || (t >> 4) == 0xE;
}

bool Gated(std::uint32_t t) {
    return (t & 0x08) != 0;
}

}  // namespace

int ApplyCodesN64(CheatRam& ram, const CheatDBData& CheatDB, int slotIndex, int buttonDown) {
    const CodeLineView lines = LinesOf(CheatDB, slotIndex);
    const bool psx = CheatDB.CodeSystem == SYSTEM_PSX;
    const std::uint32_t flip = CheatDB.CodeSystem == SYSTEM_N64 ? 1 : 0;
    for (int i = 0; i < lines.count; ++i) {
        const std::uint32_t T = lines.type(i);
        const std::uint32_t A = lines.address(i);
        const std::uint32_t V = lines.value(i);
        if (Gated(T) && !buttonDown) {
            continue;
        }
        if (IsArithmetic(T)) {
            const std::uint32_t width = 1u << (T >> 4);
            std::uint64_t current = 0;
            if (ram.read(A, width, flip, current)) {
                ram.write(A, BitModValue(static_cast<std::uint32_t>(current), V, T & 7), width,
                          flip);
            }
        } else if (IsWrite(T)) {
            // On Playstation the low bit is forced on, so 80 writes 2 bytes just as 81 does.
            const std::uint32_t t = psx && T >= 0x80 ? T | 1 : T;
            // Playstation 82, 8A, A2 and AA ask for 8 bytes of a 32-bit value: write the 4 it has.
            const std::uint32_t width = std::min(1u << (t & 7), 4u);
            ram.write(A, V, width, flip);
        } else if (T == 0x50 || T == 0x58) {
            if (i + 1 >= lines.count) {
                continue;
            }
            const std::uint32_t next = lines.type(i + 1);
            if ((Gated(next) && !buttonDown) || (next & 0xB0) == 0) {
                continue;
            }
            // The address field holds the repeat count above its low byte, and the low byte is the
            // address step. For an address field of 000A04, the next line's write repeats 10
            // times, 4 bytes apart, and its value grows by this line's value each time.
            const std::uint32_t count = std::min(A >> 8, 0xFFFFu);
            const std::uint32_t step = A & 0xFF;
            const std::uint32_t width = ValueWidth(next & 7);
            std::uint64_t address = lines.address(i + 1);
            std::uint32_t value = lines.value(i + 1);
            // The loop also ends once the address passes the window or the pass budget is spent,
            // and a width code above 2 writes nothing. In every such case the second line is still
            // consumed.
            for (std::uint32_t k = 0;
                 width != 0 && k < count && address <= ram.limit() && !ram.spent(); ++k) {
                ram.write(address, value, width, flip);
                address += step;
                value += V;
            }
            ++i;
        } else if (T == 0x60 || T == 0x68) {
            const std::uint64_t base = A;
            std::uint64_t k = 0;
            // Each following line supplies two words: its type and address as one word, then its
            // value. This goes on until V words are written, so an odd V stops after the first
            // word of the last line.
            while (k < V && i + 1 < lines.count) {
                ++i;
                ram.write(base + 4 * k, (lines.type(i) << 24) | lines.address(i), 4, flip);
                if (++k == V) {
                    break;
                }
                ram.write(base + 4 * k, lines.value(i), 4, flip);
                ++k;
            }
        } else if (T == 0x70 || T == 0x71 || T == 0x78 || T == 0x79) {
            std::uint64_t p = 0;
            if (!ram.read(A, 4, flip, p)) {
                continue;
            }
            // Only a pointer whose top byte is 80 or 70 is followed, and its low 28 bits must then
            // fall within the system's bound.
            if ((p >> 24) != 0x80 && (p >> 24) != 0x70) {
                continue;
            }
            p &= 0x0FFFFFFF;
            if (p > (psx ? 0x1FFFFFu : 0x7FFFFFu)) {
                continue;
            }
            // The value's high half is the offset added to the pointer and its low half is the
            // data. It is written as 1 or 2 bytes according to the type's low bit.
            ram.write(p + (V >> 16), V & 0xFFFF, 1u << (T & 7), flip);
        } else if (T == 0xC2 || T == 0xC8) {
            if (i + 1 >= lines.count) {
                continue;
            }
            CopyBytes(ram, A, lines.address(i + 1), V, flip);
            ++i;
        } else if (IsActivator(T)) {
            const std::uint32_t low = T & 7;
            const bool d = (T >> 4) == 0xD;
            std::uint32_t mode = 0;
            std::uint32_t width = 0;
            if (psx) {
                // A 12-digit Playstation line holds 16 bits: D types compare 16, E types 8.
                mode = low;
                width = d ? 2 : 1;
            } else {
                // Outside Playstation the low bits choose both width and mode. D0 and D1 compare 1
                // and 2 bytes in mode 0, D2 and D3 use 4 and 8 bytes in mode 1, and E types use
                // modes 2 and 3 the same way.
                mode = d ? low / 2 : (low + 4) / 2;
                width = 1u << low;
            }
            if (!CompareActivatorValue(ram, A, V, width, mode, flip)) {
                // When the comparison fails, every following line with a D or E high digit is
                // stepped over, whatever its low digit, and so is the next line after them.
                i = SkipGuardedLine(lines, i, HasActivatorDigit);
            }
        }
    }
    return 0;
}
