// Code text for every system: any text is stored or refused with a message, what is stored shows
// back as text that parses to the same lines, and running those lines never touches RAM outside
// the window.
#include <cstdlib>
#include <cstring>

#include "core/cheats/cheat_engine.h"
#include "core/cheats/code_text.h"
#include "core/platform/key_state.h"
#include "core/settings/config.h"
#include "fuzz_bounded_ram.h"

namespace {

constexpr std::uint32_t kSystems[] = {SYSTEM_PC,       SYSTEM_N64,      SYSTEM_PSX, SYSTEM_PS2,
                                      SYSTEM_GBA_WRAM, SYSTEM_GBA_IRAM, SYSTEM_NDS, 3};

class ButtonHeld : public KeyState {
  public:
    bool isDown(std::uint32_t) override { return true; }
};

bool SameLines(const CodeLines& a, const CodeLines& b) {
    return a.NumLines == b.NumLines &&
           std::memcmp(a.LineType, b.LineType, sizeof a.LineType) == 0 &&
           std::memcmp(a.LineAddress, b.LineAddress, sizeof a.LineAddress) == 0 &&
           std::memcmp(a.LineValue, b.LineValue, sizeof a.LineValue) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint32_t system = kSystems[data[0] % std::size(kSystems)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const ParsedCode parsed = ParseCodeText(system, text);
    if (!parsed.message.empty()) {
        return 0;
    }
    if (parsed.lines.NumLines < 1 || parsed.lines.NumLines > MAX_CODE_LINES) {
        std::abort();
    }

    auto db = NewCheatDB();
    db->CodeSystem = system;
    CheatCode& code = db->Codes[0];
    code.NumLines = parsed.lines.NumLines;
    std::memcpy(code.LineType, parsed.lines.LineType, sizeof code.LineType);
    std::memcpy(code.LineAddress, parsed.lines.LineAddress, sizeof code.LineAddress);
    std::memcpy(code.LineValue, parsed.lines.LineValue, sizeof code.LineValue);
    code.Enabled = 1;

    const ParsedCode again = ParseCodeText(system, ShowCode(*db, 0).codeText);
    if (!again.message.empty() || !SameLines(parsed.lines, again.lines)) {
        std::abort();
    }

    // A small window, so that most addresses fall outside it; the budget keeps every pass short.
    constexpr std::uint32_t kLimit = 0xFFF;
    Preset preset{};
    preset.RamSize = kLimit;
    BoundedRam ram(kLimit, 2 * CheatRam::kPassBudget);
    NoKeysHeld up;
    ButtonHeld down;
    ApplyCheats(ram, preset, *db, up, 0);
    ApplyCheats(ram, preset, *db, down, 0);
    return 0;
}
