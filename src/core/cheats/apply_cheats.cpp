/*
 * Runs one pass of the enabled codes over emulated RAM through a CheatRam window bounded by the
 * preset, sending each slot to the engine of the database's system. It also holds the helpers the
 * engines share: arithmetic for value-changing lines, comparisons for activator lines, and bounded
 * byte copies. Every access goes through the window, and once the window reports itself spent, a
 * pass or a copy ends early.
 */
#include "core/cheats/cheat_engine.h"
#include "core/cheats/engine_lines.h"
#include "core/settings/systems.h"

std::uint64_t CheatWindowLimit(const Preset& preset) {
    return preset.FullProcess == 1 ? 0xFFFFFFFFu : preset.RamSize;
}

int ApplyCheats(RamIO& ram, const Preset& preset, const CheatDBData& CheatDB, KeyState& keys,
                std::uint32_t cheatButton) {
    const std::uint32_t button = cheatButton != 0 ? cheatButton : DEFAULT_CHEAT_BUTTON;
    const int buttonDown = keys.isDown(button) ? 1 : 0;
    CheatRam window(ram, CheatWindowLimit(preset));
    // A database whose system has no entry runs no code.
    const SystemInfo* system = FindSystemInfo(CheatDB.CodeSystem);
    if (system == nullptr) {
        return 0;
    }
    for (int slot = 0; slot < MAX_CODES && !window.spent(); ++slot) {
        if (CheatDB.Codes[slot].Enabled == 0) {
            continue;
        }
        switch (system->Engine) {
            case CodeEngine::Ps2:
                ApplyCodesPS2(window, CheatDB, slot);
                break;
            case CodeEngine::N64:
                ApplyCodesN64(window, CheatDB, slot, buttonDown);
                break;
            case CodeEngine::Gba:
                ApplyCodesGBA(window, CheatDB, slot);
                break;
            case CodeEngine::Nds:
                ApplyCodesNDS(window, CheatDB, slot);
                break;
        }
    }
    return 0;
}

std::uint32_t BitModValue(std::uint32_t current, std::uint32_t operand, std::uint32_t op) {
    switch (op) {
        case 0:
            // Unsigned arithmetic wraps: 1 minus 2 gives 0xFFFFFFFF.
            return current + operand;
        case 1:
            return current - operand;
        case 2:
            return current & operand;
        case 3:
            return current | operand;
        case 4:
            return current ^ operand;
        default:
            return current;
    }
}

int CompareActivatorValue(CheatRam& ram, std::uint64_t address, std::uint64_t value,
                          std::uint32_t width, std::uint32_t mode, std::uint32_t flip) {
    std::uint64_t memory = 0;
    // Widths outside 1..8 are refused before reading, and a failed read counts as not matched in
    // every mode.
    if (width == 0 || width > 8 || !ram.read(address, width, flip, memory)) {
        return 0;
    }
    switch (mode) {
        case 0:
            return memory == value ? 1 : 0;
        case 1:
            return memory != value ? 1 : 0;
        case 2:
            return memory < value ? 1 : 0;
        case 3:
            return memory > value ? 1 : 0;
        default:
            return 0;
    }
}

void CopyBytes(CheatRam& ram, std::uint64_t src, std::uint64_t dst, std::uint64_t count,
               std::uint32_t flip) {
    if (count > MAX_COPY_BYTES) {
        count = MAX_COPY_BYTES;
    }
    // The limit is inclusive and both ends are checked for each byte: with src one below the limit
    // and count 4, two bytes are copied and the loop stops. A byte that cannot be read is skipped,
    // and the copy goes on with the next.
    for (std::uint64_t k = 0;
         k < count && src + k <= ram.limit() && dst + k <= ram.limit() && !ram.spent(); ++k) {
        std::uint64_t byte = 0;
        if (ram.read(src + k, 1, flip, byte)) {
            ram.write(dst + k, byte, 1, flip);
        }
    }
}
