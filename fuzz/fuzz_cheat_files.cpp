// Emulators' cheat files of every form, read for every system: any text is refused whole or read
// into codes that pass the "Set Code" rules; those codes written as a RetroArch .cht read back
// as the same names, flags and lines, in the same order.
#include <cstdlib>
#include <cstring>

#include "core/cheats/cheat_files.h"
#include "core/settings/config.h"

namespace {

constexpr std::uint32_t kSystems[] = {SYSTEM_PC,       SYSTEM_N64,      SYSTEM_PSX, SYSTEM_PS2,
                                      SYSTEM_GBA_WRAM, SYSTEM_GBA_IRAM, SYSTEM_NDS};
constexpr CheatFileForm kForms[] = {CheatFileForm::RetroArch, CheatFileForm::Mupen64Plus,
                                    CheatFileForm::Pcsxr, CheatFileForm::Mgba};

// Names, enabled flags and line counts must be equal, and all three line arrays must match byte
// for byte, including entries past NumLines.
bool Same(const TravellingCode& a, const TravellingCode& b) {
    return a.name == b.name && a.enabled == b.enabled && a.lines.NumLines == b.lines.NumLines &&
           std::memcmp(a.lines.LineType, b.lines.LineType, sizeof a.lines.LineType) == 0 &&
           std::memcmp(a.lines.LineAddress, b.lines.LineAddress, sizeof a.lines.LineAddress) == 0 &&
           std::memcmp(a.lines.LineValue, b.lines.LineValue, sizeof a.lines.LineValue) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // Byte 0 picks the system and byte 1 the form, each by remainder; for example, 9 gives
    // kSystems[2], SYSTEM_PSX. The rest of the input is the file text.
    const std::uint32_t system = kSystems[data[0] % std::size(kSystems)];
    const CheatFileForm form = kForms[data[1] % std::size(kForms)];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    (void)DetectCheatFileForm(text);
    const CheatFileRead read = ReadCheatFile(form, system, text, "game");
    if (!read.error.empty()) {
        if (!read.codes.empty() || !read.skipped.empty()) {
            std::abort();  // a refused file gives nothing
        }
        return 0;
    }
    // Each code read is copied to the database slot of its index, so there can be no more than
    // MAX_CODES of them.
    if (read.codes.size() > static_cast<std::size_t>(MAX_CODES)) {
        std::abort();
    }
    auto db = NewCheatDB();
    db->CodeSystem = system;
    for (std::size_t k = 0; k < read.codes.size(); ++k) {
        const TravellingCode& in = read.codes[k];
        CheatCode& code = db->Codes[k];
        // The name must leave at least one byte of CodeName unused, and each code must have
        // between one and MAX_CODE_LINES lines.
        if (in.name.size() >= sizeof code.CodeName || in.lines.NumLines < 1 ||
            in.lines.NumLines > MAX_CODE_LINES) {
            std::abort();
        }
        std::memcpy(code.CodeName, in.name.data(), in.name.size());
        code.NumLines = in.lines.NumLines;
        code.Enabled = in.enabled ? 1 : 0;
        std::memcpy(code.LineType, in.lines.LineType, sizeof code.LineType);
        std::memcpy(code.LineAddress, in.lines.LineAddress, sizeof code.LineAddress);
        std::memcpy(code.LineValue, in.lines.LineValue, sizeof code.LineValue);
    }
    // Each code is either written or refused, so written plus refused must equal the number read.
    const CheatFileWrite out = WriteCheatFile(CheatFileForm::RetroArch, *db, false);
    if (!out.error.empty() ||
        static_cast<std::size_t>(out.written) + out.refused.size() != read.codes.size()) {
        std::abort();
    }
    // With nothing written there is no text to read back.
    if (out.written == 0) {
        return 0;
    }
    const CheatFileRead again = ReadCheatFile(CheatFileForm::RetroArch, system, out.text);
    // A file the writer produced must read with no error and no skipped codes, giving one code for
    // each written one.
    if (!again.error.empty() || !again.skipped.empty() ||
        again.codes.size() != static_cast<std::size_t>(out.written)) {
        std::abort();
    }
    // The written codes are the read ones less the refused, in order.
    std::size_t j = 0;
    for (const TravellingCode& code : again.codes) {
        // j only moves forward, so each code read back must match a read code later than the one
        // matched before; the codes stepped over are the refused ones.
        while (j < read.codes.size() && !Same(code, read.codes[j])) {
            ++j;
        }
        if (j == read.codes.size()) {
            std::abort();
        }
        ++j;
    }
    return 0;
}
