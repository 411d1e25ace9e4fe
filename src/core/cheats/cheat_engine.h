#pragma once

#include <cstdint>

#include "core/cheats/cheat_db.h"
#include "core/cheats/cheat_ram.h"
#include "core/hook/ram_io.h"
#include "core/platform/key_state.h"
#include "core/settings/config.h"

// The code engines: every pass re-reads and re-writes the emulated RAM, so an enabled code keeps
// its values pinned. They report nothing; a failed access just does not happen.

// The cheat device button before the user picks one ("Cheat Device Button (0xBB)").
constexpr std::uint32_t DEFAULT_CHEAT_BUTTON = 0xBB;

// A copy line moves at most this many bytes per pass: the count field could otherwise ask for
// billions of single-byte transfers and stall the timer for minutes.
constexpr std::uint32_t MAX_COPY_BYTES = 0x10000;

// The highest RAM offset the engines may touch: the preset's RamSize, or the whole 32-bit
// space for a full-process preset, whose offsets are process addresses.
std::uint64_t CheatWindowLimit(const Preset& preset);

// One pass over every enabled code of CheatDB. cheatButton is the settings' CheatButton (0 for
// not picked yet); it is sampled once per pass.
int ApplyCheats(RamIO& ram, const Preset& preset, const CheatDBData& CheatDB, KeyState& keys,
                std::uint32_t cheatButton);

// op 0 add, 1 subtract, 2 AND, 3 OR, 4 XOR, with 32-bit wrap-around; other ops leave current.
std::uint32_t BitModValue(std::uint32_t current, std::uint32_t operand, std::uint32_t op);

// Reads width (1..8) bytes at address and compares them, as an unsigned number, with value:
// mode 0 equal, 1 not equal, 2 memory less, 3 memory greater. 0 for a failed read or any other
// mode or width.
int CompareActivatorValue(CheatRam& ram, std::uint64_t address, std::uint64_t value,
                          std::uint32_t width, std::uint32_t mode, std::uint32_t flip);

// The engines, one code each. All return 0.
int ApplyCodesN64(CheatRam& ram, const CheatDBData& CheatDB, int slotIndex, int buttonDown);
int ApplyCodesPS2(CheatRam& ram, const CheatDBData& CheatDB, int slotIndex);
int ApplyCodesGBA(CheatRam& ram, const CheatDBData& CheatDB, int slotIndex);
int ApplyCodesNDS(CheatRam& ram, const CheatDBData& CheatDB, int slotIndex);
