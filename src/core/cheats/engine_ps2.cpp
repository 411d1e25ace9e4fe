// Playstation 2 and PC codes: one-digit types. PC lines differ only in the multi-line
// conditional's layout and may carry a 32-bit address.
#include "core/cheats/cheat_engine.h"
#include "core/cheats/engine_lines.h"

namespace {

// A line's type and address digits read together as one 32-bit word.
std::uint32_t FirstEightDigits(const CodeLineView& lines, int i) {
    // For example, type 1 with address 0123456 gives 0x10123456. An eight-digit PC address already
    // fills 32 bits, so the type's bits are ORed over its top digit.
    return (lines.type(i) << 28) | lines.address(i);
}

bool IsTypeD(std::uint32_t t) {
    return t == 0xD;
}

}  // namespace

int ApplyCodesPS2(CheatRam& ram, const CheatDBData& CheatDB, int slotIndex) {
    const CodeLineView lines = LinesOf(CheatDB, slotIndex);
    const bool pc = CheatDB.CodeSystem == SYSTEM_PC;
    for (int i = 0; i < lines.count; ++i) {
        const std::uint32_t T = lines.type(i);
        const std::uint32_t A = lines.address(i);
        const std::uint32_t V = lines.value(i);
        const bool hasNext = i + 1 < lines.count;
        switch (T) {
            case 0x0:
            case 0x1:
            case 0x2:
                ram.write(A, V, 1u << T, 0);
                break;
            case 0x3: {
                // The top two digits of the address field choose the operation and the width. Odd
                // codes 01, 03 and 05 select operation 0 and even ones select operation 1. Codes 1
                // to 6 give widths of 1, 1, 2, 2, 4 and 4 bytes.
                const std::uint32_t n = A >> 20;
                // 00 and anything above 06 name no width a 32-bit value can hold.
                if (n == 0 || n > 6) {
                    break;
                }
                const std::uint32_t op = (n & 1) ? 0 : 1;
                const std::uint32_t width = 1u << ((n - 1) >> 1);
                std::uint32_t operand = A & 0xFFFF;
                // A 4-byte operation takes its operand from the next line's first eight digits
                // instead of from this address's low 16 bits. In every case the target address
                // comes from the value field.
                if (width == 4) {
                    if (!hasNext) {
                        break;
                    }
                    operand = FirstEightDigits(lines, ++i);
                }
                std::uint64_t current = 0;
                if (ram.read(V, width, 0, current)) {
                    ram.write(V, BitModValue(static_cast<std::uint32_t>(current), operand, op),
                              width, 0);
                }
                break;
            }
            case 0x4: {
                if (!hasNext) {
                    break;
                }
                std::uint64_t address = A;
                // The value's top half is the count and its low byte is the step in words. So
                // 00030002 writes three words 8 bytes apart, each one larger by the second line's
                // value.
                std::uint32_t value = FirstEightDigits(lines, i + 1);
                const std::uint32_t increment = lines.value(i + 1);
                const std::uint32_t count = V >> 16;
                const std::uint32_t step = 4 * (V & 0xFF);
                for (std::uint32_t k = 0; k < count && address <= ram.limit() && !ram.spent();
                     ++k) {
                    ram.write(address, value, 4, 0);
                    address += step;
                    value += increment;
                }
                ++i;
                break;
            }
            case 0x5:
                if (hasNext) {
                    CopyBytes(ram, A, lines.address(i + 1), V, 0);
                    ++i;
                }
                break;
            case 0x6: {
                if (!hasNext) {
                    break;
                }
                ++i;
                std::uint64_t p = 0;
                const std::uint32_t width = ValueWidth(lines.address(i) >> 16);
                // An unreadable pointer, or a width code above 2, writes nothing.
                if (width != 0 && ram.read(A, 4, 0, p) && p != 0 && p <= 0x1FFFFFF) {
                    ram.write(p + lines.value(i), V, width, 0);
                }
                break;
            }
            case 0x7: {
                const std::uint64_t base = A;
                std::uint64_t k = 0;
                // As in the N64 form, each following line yields two words, first its leading
                // eight digits and then its value, and writing stops after V words.
                while (k < V && i + 1 < lines.count) {
                    ++i;
                    ram.write(base + 4 * k, FirstEightDigits(lines, i), 4, 0);
                    if (++k == V) {
                        break;
                    }
                    ram.write(base + 4 * k, lines.value(i), 4, 0);
                    ++k;
                }
                break;
            }
            case 0xD:
                // The value's bits from 20 upward choose the compare mode. When the comparison
                // fails, the run of D lines that follows is stepped over, together with the line
                // after them.
                if (!CompareActivatorValue(ram, A, V & 0xFFFF, 2, V >> 20, 0)) {
                    i = SkipGuardedLine(lines, i, IsTypeD);
                }
                break;
            case 0xE: {
                // PC reads the compare address from the whole value and packs skip, operand and
                // mode into the address field. For example, 00312340 gives skip 3, operand 0x1234
                // and mode 0. PS2 takes the mode from the value's top digit and the skip and
                // operand from the address.
                const std::uint64_t address = pc ? V : (V & 0x0FFFFFFF);
                const std::uint32_t mode = pc ? (A & 0xF) : (V >> 28);
                const std::uint32_t value = pc ? ((A >> 4) & 0xFFFF) : (A & 0xFFFF);
                const std::uint32_t skip = pc ? (A >> 20) : (A >> 16);
                if (!CompareActivatorValue(ram, address, value, 2, mode, 0)) {
                    i = SkipLines(lines, i, skip);
                }
                break;
            }
            default:
                break;
        }
    }
    return 0;
}
