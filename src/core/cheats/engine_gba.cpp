// Gameboy Advance and Gameboy DS codes: fixed-width writes, 16-bit conditions and, for the
// Gameboy DS, a conditional pointer write.
#include "core/cheats/cheat_engine.h"
#include "core/cheats/engine_lines.h"

namespace {

constexpr std::uint32_t GBA_MASK = 0xFFFFF;   // 1 MiB; drops the 02/03 region digits
constexpr std::uint32_t NDS_MASK = 0x3FFFFF;  // 4 MiB

bool IsTypeD(std::uint32_t t) {
    return t == 0xD;
}

}  // namespace

int ApplyCodesGBA(CheatRam& ram, const CheatDBData& CheatDB, int slotIndex) {
    const CodeLineView lines = LinesOf(CheatDB, slotIndex);
    for (int i = 0; i < lines.count; ++i) {
        const std::uint32_t T = lines.type(i);
        const std::uint32_t A = lines.address(i);
        const std::uint32_t V = lines.value(i);
        switch (T) {
            case 0x0:
            case 0x1:
            case 0x2:
                // Types 0, 1 and 2 write 1, 2 and 4 bytes. An address field of 2001234 lands at
                // 0x01234 after the mask.
                ram.write(A & GBA_MASK, V, 1u << T, 0);
                break;
            case 0xD:
                // A type D line compares the halfword at its own address. When the comparison
                // fails, every D line that follows is stepped over as well, together with the
                // first non-D line after them.
                if (!CompareActivatorValue(ram, A & GBA_MASK, V & 0xFFFF, 2, 0, 0)) {
                    i = SkipGuardedLine(lines, i, IsTypeD);
                }
                break;
            case 0xE:
                // Type E swaps the fields: the value gives the address to compare, and the address
                // field holds the 16-bit operand in its low half and the skip count above it. So
                // 0031234 compares against 0x1234 and skips three lines when the comparison fails.
                if (!CompareActivatorValue(ram, V & GBA_MASK, A & 0xFFFF, 2, 0, 0)) {
                    i = SkipLines(lines, i, A >> 16);
                }
                break;
            default:
                break;
        }
    }
    return 0;
}

int ApplyCodesNDS(CheatRam& ram, const CheatDBData& CheatDB, int slotIndex) {
    const CodeLineView lines = LinesOf(CheatDB, slotIndex);
    for (int i = 0; i < lines.count; ++i) {
        const std::uint32_t T = lines.type(i);
        const std::uint32_t A = lines.address(i);
        const std::uint32_t V = lines.value(i);
        switch (T) {
            case 0x0:
            case 0x1:
            case 0x2:
                ram.write(A & NDS_MASK, V, 1u << T, 0);
                break;
            case 0x6: {
                // Type 6 needs a second line; a type 6 line that comes last does nothing.
                if (i + 1 >= lines.count) {
                    break;
                }
                ++i;
                const std::uint64_t offset = lines.address(i);
                const std::uint32_t params = lines.value(i);
                const std::uint32_t writeCode = (params >> 24) & 0xF;
                const std::uint32_t mode = (params >> 20) & 0xF;
                const std::uint32_t compareCode = (params >> 16) & 0xF;
                const std::uint32_t width = ValueWidth(writeCode);
                // Compare widths above 8 bytes and write widths above 4 have no meaning.
                if (width == 0 || compareCode > 3) {
                    break;
                }
                std::uint64_t p = 0;
                if (!ram.read(A, 4, 0, p)) {
                    break;
                }
                // The pointer read at A is masked into the window. A null pointer, or a target
                // past the window, writes nothing.
                p &= NDS_MASK;
                if (p == 0 || offset + p > NDS_MASK) {
                    break;
                }
                // The comparison reads at A itself, not at the pointer, using 1, 2, 4 or 8 bytes
                // as compareCode says. Only when it succeeds is the write made at offset plus
                // pointer.
                if (CompareActivatorValue(ram, A, params & 0xFFFF, 1u << compareCode, mode, 0)) {
                    ram.write(offset + p, V, width, 0);
                }
                break;
            }
            case 0xD: {
                const std::uint32_t mode = (V >> 20) & 0xF;
                // A nonzero digit in bits 16-19 of the value selects a byte compare, and zero
                // selects a halfword. The top byte is the number of lines skipped when the
                // comparison fails.
                const std::uint32_t width = ((V >> 16) & 0xF) == 0 ? 2 : 1;
                if (!CompareActivatorValue(ram, A & NDS_MASK, V & 0xFFFF, width, mode, 0)) {
                    i = SkipLines(lines, i, V >> 24);
                }
                break;
            }
            default:
                break;
        }
    }
    return 0;
}
