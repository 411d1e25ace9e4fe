#include "core/results/active_codes.h"

#include "core/search/value_codec.h"

std::uint64_t ActiveCodeAddressMask(std::uint32_t gameSystem) {
    switch (gameSystem) {
        case SYSTEM_N64:
        case SYSTEM_PSX:
            return 0x7FFFFF;
        case SYSTEM_PS2:
            return 0x1FFFFFF;
        case SYSTEM_GBA_WRAM:
            return 0x3FFFF;
        case SYSTEM_GBA_IRAM:
            return 0x7FFF;
        case SYSTEM_NDS:
            return 0x3FFFFF;
        default:
            return ~std::uint64_t{0};
    }
}

bool ApplyResult(RamIO& ram, const Preset& preset, std::uint64_t address, std::uint64_t value,
                 std::uint32_t size) {
    const std::uint64_t masked = address & ActiveCodeAddressMask(preset.GameSystem);
    return ram.WriteRAM(masked, RamWriteValue(value, size, preset.ByteOrder), size,
                        preset.ByteOrder) != 0;
}

int ActiveCodes::Result2ActiveList(std::uint64_t address, std::uint64_t value, std::uint32_t size,
                                   bool* appended) {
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
    rows_.push_back({address, value, size, false});
    if (appended) {
        *appended = true;
    }
    return static_cast<int>(rows_.size() - 1);
}

int ActiveCodes::Add(UserDialogs& dialogs, std::uint64_t address, std::uint64_t value,
                     std::uint32_t size, bool* appended) {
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
    return true;
}
