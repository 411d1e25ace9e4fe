/*
 * Decides whether a settings record read from disk can be taken as written, and whether its dump
 * folder is one this build can use. CheckConfigRecord runs its checks in a fixed order and returns
 * the first failure as a phrase, or an empty string when every check passes. The end of each text
 * field is checked before the dump folder's text is read through FieldText.
 */
#include "core/settings/config_check.h"

#include <cstring>
#include <string_view>

#include "core/base/fixed_text.h"
#include "core/settings/dump_folder.h"

namespace {

// Searches all N bytes for a zero. A field filled with text up to its last byte fails, and an
// empty field passes.
template <std::size_t N>
bool Terminated(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

// Only the three text fields are checked. which names the record in the returned phrase, e.g.
// "preset slot 7".
std::string CheckPresetRecord(const Preset& preset, const std::string& which) {
    if (!Terminated(preset.Name) || !Terminated(preset.ProgramPath) ||
        !Terminated(preset.ProcessName)) {
        return "a text of " + which + " has no end";
    }
    return {};
}

}  // namespace

std::string CheckConfigRecord(const ConfigData& Settings) {
    if (Settings.Reserved != 0) {
        return "its first field, always 0, is not";
    }
    if (!Terminated(Settings.FontInfo.lfFaceName)) {
        return "the font name has no end";
    }
    if (std::string why = CheckPresetRecord(Settings.CurrPreset, "the working preset");
        !why.empty()) {
        return why;
    }
    for (std::size_t slot = 0; slot < MAX_PRESETS; ++slot) {
        if (std::string why =
                CheckPresetRecord(Settings.Presets[slot], "preset slot " + std::to_string(slot));
            !why.empty()) {
            return why;
        }
    }
    if (!Terminated(Settings.CheatDbPath)) {
        return "the code database path has no end";
    }
    if (!Terminated(Settings.DumpFolder)) {
        return "the dump folder has no end";
    }
    const std::string_view folder = FieldText(Settings.DumpFolder);
    if (folder.empty()) {
        return "the dump folder is empty";
    }
    // Bytes below 0x20 and the byte 0x7F count as control characters. Bytes from 0x80 up, as in
    // UTF-8 names, pass because of the unsigned cast.
    for (const char c : folder) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return "the dump folder holds control characters";
        }
    }
    // A backslash is accepted here so that a record the Windows program wrote still loads.
    // UnusableDumpFolder then turns such a folder down.
    if (folder.back() != '/' && folder.back() != '\\') {
        return "the dump folder does not end in a folder separator";
    }
    return {};
}

// The backslash case is tested before the length, so a Windows folder is reported as such even
// when it is also too long.
std::string UnusableDumpFolder(const ConfigData& Settings) {
    const std::string_view folder = FieldText(Settings.DumpFolder);
    if (!folder.empty() && folder.back() == '\\') {
        return "it is a Windows folder";
    }
    if (!DumpFolderFits(folder)) {
        return "it is longer than the " + std::to_string(MAX_DUMP_FOLDER_LEN) +
               " characters the search files' names allow";
    }
    return {};
}
