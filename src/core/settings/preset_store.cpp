/*
 * Keeps the fixed Presets array of ConfigData and, when a PresetExts is passed, moves each slot's
 * extension along with its record. Slot operations copy between CurrPreset and a slot.
 * ExportPreset and ImportPreset write and read a preset file: the raw record, followed by a
 * one-entry block for slot 0 when the preset is extended and still marked so.
 */
#include "core/settings/preset_store.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/settings/defaults.h"

namespace {

// Refuses -1, the "no entry selected" value, and anything at or above MAX_PRESETS.
bool ValidSlot(int slot) {
    return slot >= 0 && slot < static_cast<int>(MAX_PRESETS);
}

}  // namespace

bool SlotInUse(const Preset& preset) {
    // Only the low byte counts, read as signed: 0, or any byte of 0x80 or more, means a free slot.
    return static_cast<std::int8_t>(preset.HookType) > 0;
}

std::string CheckPreset(const Preset& p) {
    if (p.HookType != HOOK_PROCESS && p.HookType != HOOK_FILE) {
        return "its hook type " + std::to_string(p.HookType) + " is not 1 (Process) or 2 (File)";
    }
    if (p.ByteOrder > 2) {
        return "its byte order " + std::to_string(p.ByteOrder) + " is not 0, 1 or 2";
    }
    // A process preset needs a RAM Size unless FullProcess is 1.
    if (p.HookType == HOOK_PROCESS && p.FullProcess != 1 && p.RamSize == 0) {
        return "its RAM Size is 0";
    }
    return {};
}

std::vector<PresetEntry> ListPresets(const ConfigData& Settings) {
    std::vector<PresetEntry> entries;
    for (int slot = 0; slot < static_cast<int>(MAX_PRESETS); ++slot) {
        if (SlotInUse(Settings.Presets[slot])) {
            entries.push_back({std::string(FieldText(Settings.Presets[slot].Name)), slot});
        }
    }
    return entries;
}

std::optional<int> AddPreset(UserDialogs& dialogs, ConfigData& Settings, PresetExts* ext) {
    // Takes the lowest free slot, so a gap left by a delete is filled before later slots.
    for (int slot = 0; slot < static_cast<int>(MAX_PRESETS); ++slot) {
        if (!SlotInUse(Settings.Presets[slot])) {
            Settings.Presets[slot] = Settings.CurrPreset;
            if (ext) {
                ext->Presets[slot] = ext->CurrPreset;
            }
            return slot;
        }
    }
    dialogs.error("Max number of presets reached. Delete some.");
    return std::nullopt;
}

bool UpdatePreset(ConfigData& Settings, int slot, PresetExts* ext) {
    if (!ValidSlot(slot)) {
        return false;
    }
    // Overwrites the slot whether or not it is in use.
    Settings.Presets[slot] = Settings.CurrPreset;
    if (ext) {
        ext->Presets[slot] = ext->CurrPreset;
    }
    return true;
}

bool DeletePreset(ConfigData& Settings, int slot, PresetExts* ext) {
    if (!ValidSlot(slot)) {
        return false;
    }
    // Zero bytes make HookType 0, so SlotInUse sees the slot as free.
    std::memset(&Settings.Presets[slot], 0, sizeof(Preset));
    if (ext) {
        ext->Presets[slot] = {};
    }
    return true;
}

void ResetAllPresets(ConfigData& Settings, const ConfigData& Defaults, PresetExts* ext) {
    // CurrPreset and its extension are left as they are.
    std::memcpy(Settings.Presets, Defaults.Presets, sizeof Settings.Presets);
    if (ext) {
        FillDefaultExts(ext->Presets);
    }
}

void SelectPreset(ConfigData& Settings, int slot, PresetExts* ext) {
    if (!ValidSlot(slot)) {
        return;
    }
    Settings.CurrPreset = Settings.Presets[slot];
    if (ext) {
        ext->CurrPreset = ext->Presets[slot];
    }
}

std::size_t ExportPreset(UserDialogs& dialogs, const Preset& preset, const std::string& path,
                         const PresetExt* ext) {
    // A record changed since (the DS search stores what it found) no longer carries its extension.
    if (!ext || !ext->used() || !StillExtended(preset)) {
        // A plain record with no block: there is no extension, it is unused, or the record has
        // lost its marker.
        return SaveStruct(dialogs, preset, path);
    }
    if (const std::string why = CheckPresetExt(*ext); !why.empty()) {
        dialogs.error("This preset's RAM location cannot be stored: " + why + ". (ExportPreset)");
        return 0;
    }
    Preset record = preset;
    MarkExtended(record);
    // The block holds one entry for slot 0, the form ImportPreset requires.
    return SaveStruct(dialogs, &record, sizeof record, path, EncodeExtBlock({{0, *ext}}));
}

int ImportPreset(UserDialogs& dialogs, Preset& preset, const std::string& path, PresetExt* ext) {
    const long long length = FileLength(path);
    if (length < 0) {
        dialogs.error(ErrorText("Unable to open/create file (LoadStruct,1) -- Error %u",
                                static_cast<unsigned>(errno)));
        return 0;
    }
    // A shorter file would mix the start of one preset with the rest of another.
    constexpr long long kRecord = sizeof(Preset);
    constexpr long long kMaxBlock = 4096;  // one entry at most
    // Accepts only sizeof(Preset) bytes, or up to 4096 more when ext is there to take a block; a
    // block without ext is refused.
    if (length < kRecord || length > kRecord + kMaxBlock || (length > kRecord && !ext)) {
        dialogs.error("Not a preset file: a preset file is exactly " +
                      std::to_string(sizeof(Preset)) + " bytes long, this one has " +
                      std::to_string(length) + ". (ImportPreset)");
        return 0;
    }
    std::vector<std::uint8_t> bytes;
    const std::size_t got = LoadFile(dialogs, bytes, path, 0);
    if (got == 0) {
        return 0;  // reported
    }
    // The length is taken twice, so a file that grew or shrank in between is caught.
    if (got != static_cast<std::size_t>(length)) {
        dialogs.error("The preset file changed while it was read. (ImportPreset)");
        return 0;
    }
    Preset loaded{};
    std::memcpy(&loaded, bytes.data(), sizeof loaded);
    // Stays STATIC for a plain file, so a successful import of one clears *ext.
    PresetExt loadedExt;
    if (length > kRecord) {
        std::vector<ExtEntry> entries;
        const std::string_view tail(reinterpret_cast<const char*>(bytes.data()) + kRecord,
                                    bytes.size() - kRecord);
        std::string why = DecodeExtBlock(tail, entries);
        if (why.empty() && (entries.size() != 1 || entries[0].Slot != 0)) {
            why = "it must hold one entry for the preset";
        }
        // A record without the marker contradicts its block, so the file is refused rather than
        // the block being dropped.
        if (why.empty() && !StillExtended(loaded)) {
            why = "the preset's own RAM start says otherwise";
        }
        if (!why.empty()) {
            dialogs.error(
                "Not a preset file: it is longer than a preset and what follows the "
                "preset is not a valid extension block (" +
                why + "). (ImportPreset)");
            return 0;
        }
        loadedExt = std::move(entries[0].Ext);
    }
    // Checked before anything is assigned, so every failure leaves preset and ext as they were.
    if (const std::string why = CheckPreset(loaded); !why.empty()) {
        dialogs.error("Preset file " + path + " cannot be used: " + why + ". (ImportPreset)");
        return 0;
    }
    preset = loaded;
    if (ext) {
        *ext = std::move(loadedExt);
    }
    return 1;
}
