/*
 * Keeps the tester's list of address, value and size rows and rewrites the enabled ones into game
 * RAM on each timer tick. Result2ActiveList is the only place that adds or updates rows, keyed by
 * address; Add checks alignment first and then enables the row. Tick calls ApplyResult for each
 * enabled row, which masks the address to the console's RAM and lays the value out in the preset's
 * byte order before writing.
 */
#include "core/results/active_codes.h"

#include "core/search/value_codec.h"
#include "core/settings/systems.h"

std::uint64_t ActiveCodeAddressMask(std::uint32_t gameSystem) {
    const SystemInfo* s = FindSystemInfo(gameSystem);
    // An unknown system gets kNoMask rather than a table entry.
    return s == nullptr ? kNoMask : s->CodeMask;
}

bool ApplyResult(RamIO& ram, const Preset& preset, std::uint64_t address, std::uint64_t value,
                 std::uint32_t size) {
    // The mask applies at write time only; rows keep the address as it was given.
    const std::uint64_t masked = address & ActiveCodeAddressMask(preset.GameSystem);
    return ram.WriteRAM(masked, RamWriteValue(value, size, preset.ByteOrder), size,
                        preset.ByteOrder) != 0;
}

int ActiveCodes::Result2ActiveList(std::uint64_t address, std::uint64_t value, std::uint32_t size,
                                   bool* appended) {
    // Linear search. A repeated address overwrites value and size but keeps the row's Enabled
    // state and place.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].Address == address) {
            rows_[i].Value = value;
            rows_[i].Size = size;
            if (appended) {
                *appended = false;
            }
            return static_cast<int>(i);
        }
    }
    // New rows start disabled; Add enables them.
    rows_.push_back({address, value, size, false});
    if (appended) {
        *appended = true;
    }
    return static_cast<int>(rows_.size() - 1);
}

int ActiveCodes::Add(UserDialogs& dialogs, std::uint64_t address, std::uint64_t value,
                     std::uint32_t size, bool* appended) {
    // Size 0 is refused before the modulo, which would divide by zero. Address 0x1002 with size 4
    // leaves remainder 2 and is refused.
    if (size == 0 || address % size != 0) {
        dialogs.error(
            "Address must be aligned to match the number of bytes being written, fucknut.");
        return -1;
    }
    const int row = Result2ActiveList(address, value, size, appended);
    rows_[static_cast<std::size_t>(row)].Enabled = true;
    return row;
}

void ActiveCodes::Delete(int row) {
    // Rows out of range are ignored; deleting moves every later row up by one index.
    if (row >= 0 && static_cast<std::size_t>(row) < rows_.size()) {
        rows_.erase(rows_.begin() + row);
    }
}

void ActiveCodes::SetAll(bool enabled) {
    for (ActiveCode& code : rows_) {
        code.Enabled = enabled;
    }
}

void ActiveCodes::SetEnabled(int row, bool enabled) {
    if (row >= 0 && static_cast<std::size_t>(row) < rows_.size()) {
        rows_[static_cast<std::size_t>(row)].Enabled = enabled;
    }
}

bool ActiveCodes::Tick(RamIO& ram, const Preset& preset) {
    if (rows_.empty()) {
        return false;
    }
    for (const ActiveCode& code : rows_) {
        // A failure (the emulator gone, the hook lost) turns every code off, so the rest of the
        // pass writes nothing.
        if (code.Enabled && !ApplyResult(ram, preset, code.Address, code.Value, code.Size)) {
            SetAll(false);
        }
    }
    // True even after a failure turned everything off: only an empty list stops the timer.
    return true;
}
