// Reading and writing a cheat file of any form through its row of the table: a code is whole or
// not at all, and a file that cannot hold the database's texts is refused whole.
#include "core/cheats/cheat_files.h"

#include "core/base/fixed_text.h"
#include "core/cheats/files/cheat_file_forms.h"
#include "core/cheats/files/file_text.h"
#include "core/settings/systems.h"

namespace {

constexpr std::size_t kNameBytes = sizeof(CheatCode::CodeName) - 1;
constexpr std::size_t kNotesBytes = sizeof(CheatCode::CodeNotes) - 1;

// Turns raw codes into codes for the system, each whole or skipped with its reason.
void Admit(std::uint32_t system, std::vector<RawCode>& raw, CheatFileRead& read,
           std::string (*formCheck)(std::uint32_t, const CodeLines&)) {
    // Each code meets its checks in this order, and only the first reason found is reported: a
    // skip set by the reader, the parser's message, LinesIdleHere, then the form's own check.
    for (RawCode& code : raw) {
        if (!code.skip.empty()) {
            read.skipped.push_back({code.name, code.skip});
            continue;
        }
        // The raw lines are joined back into text and parsed for this system, so the readers
        // themselves only split lines.
        const ParsedCode parsed = ParseCodeText(system, LinesText(code.lines));
        std::string why = parsed.message;
        if (why.empty()) {
            why = LinesIdleHere(system, parsed.lines);
        }
        // A form with no import check of its own leaves this step out.
        if (why.empty() && formCheck) {
            why = formCheck(system, parsed.lines);
        }
        if (!why.empty()) {
            read.skipped.push_back({code.name, why});
            continue;
        }
        // Name and notes are moved only here, after every check has passed; a skipped code keeps
        // its name for the report.
        read.codes.push_back(
            {std::move(code.name), std::move(code.notes), code.enabled, parsed.lines});
    }
}

// Names and notes that the database cannot hold refuse the whole file: cutting them would
// change the codes silently.
std::string TextsFit(const std::vector<RawCode>& raw) {
    // The first problem found refuses the file, numbered from 1: a 300-byte name on the third code
    // gives "the name of code 3 is 300 bytes long".
    for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k].name.size() > kNameBytes) {
            return "the name of code " + std::to_string(k + 1) + " is " +
                   std::to_string(raw[k].name.size()) + " bytes long; a code name holds at most " +
                   std::to_string(kNameBytes);
        }
        if (raw[k].notes.size() > kNotesBytes) {
            return "the notes of code " + std::to_string(k + 1) + " (" + raw[k].name + ") are " +
                   std::to_string(raw[k].notes.size()) + " bytes long; notes hold at most " +
                   std::to_string(kNotesBytes);
        }
        if (raw[k].name.find('\0') != std::string::npos ||
            raw[k].notes.find('\0') != std::string::npos) {
            return "code " + std::to_string(k + 1) + " holds a zero byte";
        }
    }
    // The count is checked only after every code's texts have passed.
    if (raw.size() > static_cast<std::size_t>(MAX_CODES)) {
        return "it holds " + std::to_string(raw.size()) + " codes; a database holds at most " +
               std::to_string(MAX_CODES);
    }
    return {};
}

std::string HoldsNo(CheatFileForm form, std::uint32_t system) {
    return std::string("a ") + CheatFileFormName(form) + " holds no " + CodeTypeName(system) +
           " codes";
}

}  // namespace

CheatFileRead ReadCheatFile(CheatFileForm form, std::uint32_t system, std::string_view text,
                            std::string_view game) {
    CheatFileRead read;
    // A system whose notation gives no text for a type 0 line at address 0 with value 0 is taken
    // to have no notation at all.
    if (CodeLineText(system, 0, 0, 0).empty()) {
        read.error = "system " + std::to_string(system) + " has no code notation";
        return read;
    }
    if (!CheatFileFormHolds(form, system)) {
        read.error = HoldsNo(form, system);
        return read;
    }
    // Steps stop at the first error: the read, then TextsFit, then an empty file. Only a file that
    // passes all of them reaches Admit, so a refused file admits no code.
    const CheatFileFormEntry& entry = *FindCheatFileForm(form);
    FileCodes file;
    read.error = entry.text->read(text, game, file);
    if (read.error.empty()) {
        read.error = TextsFit(file.codes);
    }
    if (read.error.empty() && file.codes.empty()) {
        read.error = "it holds no codes";
    }
    if (!read.error.empty()) {
        return read;
    }
    read.game = std::move(file.game);
    // From here on, a bad code only lands in read.skipped and never sets read.error.
    Admit(system, file.codes, read, entry.rules->importCheck);
    return read;
}

CheatFileWrite WriteCheatFile(CheatFileForm form, const CheatDBData& db, bool tickedOnly,
                              const N64RomId* rom) {
    CheatFileWrite out;
    const std::uint32_t system = db.CodeSystem;
    // Here the form's hold on the system is checked before the notation, the other way round from
    // ReadCheatFile.
    if (!CheatFileFormHolds(form, system)) {
        out.error = HoldsNo(form, system);
        return out;
    }
    if (CodeLineText(system, 0, 0, 0).empty()) {
        out.error = "the database's system (" + std::to_string(system) + ") has no code notation";
        return out;
    }
    const CheatFileFormEntry& entry = *FindCheatFileForm(form);
    // A form that names its game by the ROM header is refused before any code is looked at.
    if (entry.text->needsRom && !rom) {
        out.error = std::string("a ") + entry.name +
                    " names its game by the ROM's header: the ROM is needed";
        return out;
    }
    std::vector<OutCode> codes;
    // Every slot is looked at. Slots with no lines or more than MAX_CODE_LINES are left out
    // without a reason, as are unticked codes when tickedOnly is set.
    for (int slot = 0; slot < MAX_CODES; ++slot) {
        const CheatCode& code = db.Codes[slot];
        if (code.NumLines <= 0 || code.NumLines > MAX_CODE_LINES ||
            (tickedOnly && code.Enabled == 0)) {
            continue;
        }
        const std::string name(FieldText(code.CodeName));
        std::string why;
        // These forms are line-based, so a line break in a name would start a new line in the
        // file.
        if (name.find_first_of("\r\n") != std::string::npos) {
            why = "its name holds a line break";
        }
        // The refusal order is line break, then the form's rules on the lines, then its name
        // check; only the first reason is kept.
        if (why.empty()) {
            why = entry.rules->exportCheck(system, code);
        }
        if (why.empty()) {
            why = entry.text->nameCheck(name);
        }
        if (!why.empty()) {
            out.refused.push_back({name, why});
            continue;
        }
        OutCode& written = codes.emplace_back();
        written.name = name;
        written.notes = std::string(FieldText(code.CodeNotes));
        written.enabled = code.Enabled != 0;
        for (int i = 0; i < code.NumLines; ++i) {
            written.lines.push_back(
                CodeLineText(system, code.LineType[i], code.LineAddress[i], code.LineValue[i]));
        }
    }
    // written counts only the codes handed to the writer, not the refused ones.
    out.written = static_cast<int>(codes.size());
    out.text = entry.text->write(codes, db, rom);
    return out;
}
