/*
 * Keeps one table of cheat file forms. Each row ties a form to its message name, its command-line
 * short name, its file extension, the systems whose codes it holds, and its text and rule hooks.
 * Every lookup walks the table in order: by form value, by system, by short name, or by asking
 * each form's looksLike whether the text fits. Row order therefore decides detection and
 * ConsoleForm, which both return the first row that matches. An empty systems span means the form
 * holds every system's codes, and CheatFileFormHolds counts that as a match.
 */
#include "core/cheats/files/cheat_file_forms.h"

#include <algorithm>
#include <cctype>

#include "core/cheats/files/mgba.h"
#include "core/cheats/files/mupen64plus.h"
#include "core/cheats/files/pcsxr.h"
#include "core/cheats/files/retroarch.h"
#include "core/settings/config.h"

namespace {

// These one-element arrays become the rows' systems spans. The GBA array lists two systems, so
// both of them lead to the mGBA row.
constexpr std::uint32_t kN64[] = {SYSTEM_N64};
constexpr std::uint32_t kPsx[] = {SYSTEM_PSX};
constexpr std::uint32_t kGba[] = {SYSTEM_GBA_WRAM, SYSTEM_GBA_IRAM};

// No systems listed: a .cht holds every system's codes. Detection tries the rows in order:
// RetroArch and mupen64plus files say so in their first line, and a PCSX-R file may hold the '#'
// lines an mGBA file names its codes by.
constexpr CheatFileFormEntry kForms[] = {
    {CheatFileForm::RetroArch,
     "RetroArch .cht",
     "retroarch",
     "cht",
     {},
     &kRetroArchText,
     &kRetroArchRules},
    {CheatFileForm::Mupen64Plus, "mupen64plus cheat file", "mupen64plus", "txt", kN64,
     &kMupen64PlusText, &kMupen64PlusRules},
    {CheatFileForm::Pcsxr, "PCSX-R cheat file", "pcsxr", "cht", kPsx, &kPcsxrText, &kPcsxrRules},
    {CheatFileForm::Mgba, "mGBA .cheats", "mgba", "cheats", kGba, &kMgbaText, &kMgbaRules},
};

// For an empty span this gives false, so callers that mean "every system" must test for empty
// themselves, as CheatFileFormHolds does.
bool Lists(const CheatFileFormEntry& entry, std::uint32_t system) {
    return std::find(entry.systems.begin(), entry.systems.end(), system) != entry.systems.end();
}

}  // namespace

const CheatFileFormEntry* FindCheatFileForm(CheatFileForm form) {
    for (const CheatFileFormEntry& entry : kForms) {
        if (entry.form == form) {
            return &entry;
        }
    }
    return nullptr;
}

// The RetroArch row lists no system and is never returned here. For example, SYSTEM_GBA_IRAM gives
// the mGBA row.
const CheatFileFormEntry* ConsoleForm(std::uint32_t system) {
    for (const CheatFileFormEntry& entry : kForms) {
        if (Lists(entry, system)) {
            return &entry;
        }
    }
    return nullptr;
}

// A value no row has gives "" rather than null, so the result can go straight into string
// concatenation.
const char* CheatFileFormName(CheatFileForm form) {
    const CheatFileFormEntry* entry = FindCheatFileForm(form);
    return entry ? entry->name : "";
}

const char* CheatFileFormExtension(CheatFileForm form) {
    const CheatFileFormEntry* entry = FindCheatFileForm(form);
    return entry ? entry->extension : "";
}

// The first row whose looksLike accepts the text wins, so text that several tests accept is taken
// as the earliest of those forms. The result is nullopt when no test accepts it.
std::optional<CheatFileForm> DetectCheatFileForm(std::string_view text) {
    for (const CheatFileFormEntry& entry : kForms) {
        if (entry.text->looksLike(text)) {
            return entry.form;
        }
    }
    return std::nullopt;
}

bool CheatFileFormHolds(CheatFileForm form, std::uint32_t system) {
    const CheatFileFormEntry* entry = FindCheatFileForm(form);
    return entry && (entry->systems.empty() || Lists(*entry, system));
}

bool CheatFileFormNeedsRom(CheatFileForm form) {
    const CheatFileFormEntry* entry = FindCheatFileForm(form);
    return entry && entry->text->needsRom;
}

// This uses the same row as ConsoleForm, so a system that no console row lists gives nullopt
// rather than the RetroArch form.
std::optional<CheatFileForm> OwnCheatFileForm(std::uint32_t system) {
    const CheatFileFormEntry* entry = ConsoleForm(system);
    return entry ? std::optional(entry->form) : std::nullopt;
}

// Only the characters of name are lowered, and each is compared with the table's short name as
// written. This matches because the shown short names are lowercase: "PCSXR" finds pcsxr. The
// sizes must match first, so prefixes never match.
std::optional<CheatFileForm> CheatFileFormByShortName(std::string_view name) {
    for (const CheatFileFormEntry& entry : kForms) {
        const std::string_view shortName = entry.shortName;
        if (name.size() == shortName.size() &&
            std::equal(name.begin(), name.end(), shortName.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return entry.form;
        }
    }
    return std::nullopt;
}

// The result is comma-separated in table order: "retroarch, mupen64plus, pcsxr, mgba".
std::string CheatFileFormShortNames() {
    std::string names;
    for (const CheatFileFormEntry& entry : kForms) {
        names += std::string(names.empty() ? "" : ", ") + entry.shortName;
    }
    return names;
}
