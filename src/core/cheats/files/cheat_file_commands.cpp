// "Import Codes..." and "Export Codes..." of the Cheat page and the command line: the cheat file
// read or saved, its codes put into the database's free slots.
#include <cstring>
#include <vector>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/cheats/cheat_files.h"
#include "core/settings/systems.h"

namespace {

// The limit is 16 << 20 bytes, the 16 MiB named in the refusal message.
constexpr long long kMaxCheatFile = 16 << 20;

// The file's bytes, or false after a message.
bool ReadCheatText(UserDialogs& dialogs, const std::string& path, std::string& text,
                   const char* command) {
    // The length is checked before loading, so an oversized file is refused with its size named
    // instead of being read. A zero length is refused separately, so callers never get empty text.
    const long long length = FileLength(path);
    if (length > kMaxCheatFile) {
        dialogs.error("That file is " + std::to_string(length) +
                      " bytes long; a cheat file of more than 16 MiB is not read. (" + command +
                      ")");
        return false;
    }
    if (length == 0) {
        dialogs.error("That file is empty: it holds no codes. (" + std::string(command) + ")");
        return false;
    }
    std::vector<std::uint8_t> bytes;
    // LoadFile reports its own failure through dialogs, so only false is passed up here. On
    // success the bytes are copied into text as they are.
    if (LoadFile(dialogs, bytes, path, 0) == 0) {
        return false;  // LoadFile said why
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Each refusal becomes its own indented line, to be appended after a message's lead text. An empty
// list gives an empty string, so callers append the result without testing.
std::string RefusalLines(const std::vector<CodeRefusal>& list) {
    std::string text;
    for (const CodeRefusal& r : list) {
        text += "\n  " + (r.name.empty() ? std::string("(no name)") : r.name) + ": " + r.reason;
    }
    return text;
}

}  // namespace

// Returns the number of codes imported, or 0 after one error message. Every refusal comes before
// the first slot is written, so a refused import leaves the database as it was. Slots in listed
// count as taken even when they are empty.
int ImportCodes(UserDialogs& dialogs, CheatDBData& CheatDB, std::uint8_t& CheatDbChanged,
                std::uint32_t system, const std::string& path, std::optional<CheatFileForm> form,
                std::string_view game, const std::set<int>& listed, ImportReport& report) {
    // report is reset first, so a failed call leaves no counts or skipped list from an earlier
    // call.
    report = {};
    std::string text;
    if (!ReadCheatText(dialogs, path, text, "ImportCodes")) {
        return 0;
    }
    // A form given by the caller wins; otherwise the text is tried against each form in table
    // order.
    if (!form) {
        form = DetectCheatFileForm(text);
    }
    if (!form) {
        dialogs.error(path +
                      " is not a cheat file this program reads (RetroArch .cht, "
                      "mupen64plus, PCSX-R, mGBA .cheats). Nothing was imported. "
                      "(ImportCodes)");
        return 0;
    }
    report.form = *form;
    // The database counts as holding codes only if some slot has lines. Only a database with none
    // may change its system.
    bool holdsCodes = false;
    for (const CheatCode& code : CheatDB.Codes) {
        holdsCodes = holdsCodes || code.NumLines != 0;
    }
    // Codes already present under one system cannot be joined by codes read as another. An empty
    // database simply takes the new system at the assignment further down.
    if (holdsCodes && CheatDB.CodeSystem != system) {
        dialogs.error("The database holds " + CodeTypeName(CheatDB.CodeSystem) +
                      " codes; codes imported as " + CodeTypeName(system) +
                      " cannot join them. Nothing was imported. (ImportCodes)");
        return 0;
    }
    const CheatFileRead read = ReadCheatFile(*form, system, text, game);
    if (!read.error.empty()) {
        dialogs.error(path + " cannot be imported as a " + CheatFileFormName(*form) + ": " +
                      read.error + ". Nothing was imported. (ImportCodes)");
        return 0;
    }
    // skipped is kept even when some codes were read, so the report can list what was passed over.
    report.skipped = read.skipped;
    if (read.codes.empty()) {
        dialogs.error("No code of " + path + " can run here as a " + CodeTypeName(system) +
                      " code:" + RefusalLines(read.skipped) + "\n(ImportCodes)");
        return 0;
    }
    std::vector<int> free;
    // The search stops once enough slots are found. For example, with 2 codes, slots 0, 2 and 4
    // empty, and slot 2 in listed, free becomes {0, 4} and the loop ends after slot 4.
    for (int slot = 0; slot < MAX_CODES && free.size() < read.codes.size(); ++slot) {
        if (CheatDB.Codes[slot].NumLines == 0 && listed.count(slot) == 0) {
            free.push_back(slot);
        }
    }
    // Either every code gets a slot or nothing is written.
    if (free.size() < read.codes.size()) {
        dialogs.error(path + " holds " + std::to_string(read.codes.size()) +
                      " codes that can run here, but the database has room for " +
                      std::to_string(free.size()) + " more. Nothing was imported. (ImportCodes)");
        return 0;
    }
    // The system is set only after every check has passed.
    CheatDB.CodeSystem = system;
    // The file's game name is used only when the database has neither codes nor a name of its own,
    // so an existing name is never replaced.
    if (!holdsCodes && FieldText(CheatDB.GameName).empty()) {
        (void)SetFieldText(CheatDB.GameName, read.game);  // a name too long stays out
    }
    for (std::size_t k = 0; k < read.codes.size(); ++k) {
        const TravellingCode& in = read.codes[k];
        CheatCode& code = CheatDB.Codes[free[k]];
        // The whole slot is cleared first, so fields not copied below start at zero instead of
        // keeping the previous code's data.
        std::memset(&code, 0, sizeof code);
        (void)SetFieldText(code.CodeName, in.name);  // lengths checked by ReadCheatFile
        (void)SetFieldText(code.CodeNotes, in.notes);
        code.NumLines = in.lines.NumLines;
        code.Enabled = in.enabled ? 1 : 0;
        // The three arrays are copied whole at their fixed sizes, so any entries past NumLines
        // come along as ReadCheatFile left them.
        std::memcpy(code.LineType, in.lines.LineType, sizeof code.LineType);
        std::memcpy(code.LineAddress, in.lines.LineAddress, sizeof code.LineAddress);
        std::memcpy(code.LineValue, in.lines.LineValue, sizeof code.LineValue);
    }
    report.imported = static_cast<int>(read.codes.size());
    // CheatDbChanged is set only here, on the one path that writes slots.
    CheatDbChanged = 1;
    return report.imported;
}

// Returns the number of codes written, or 0 after an error.
int ExportCodes(UserDialogs& dialogs, const CheatDBData& CheatDB, CheatFileForm form,
                bool tickedOnly, const std::string& path, const std::string& rom,
                ExportReport& report) {
    report = {};
    // id keeps its default value for forms that need no ROM, but its address is still passed to
    // WriteCheatFile.
    N64RomId id;
    if (CheatFileFormNeedsRom(form)) {
        if (rom.empty()) {
            dialogs.error(
                "A mupen64plus cheat file names its game by the ROM's header: give the "
                "game's ROM file. Nothing was exported. (ExportCodes)");
            return 0;
        }
        std::vector<std::uint8_t> head;
        // The whole ROM file is loaded, although ReadN64RomId reads only its first 64 bytes.
        if (LoadFile(dialogs, head, rom, 0) == 0) {
            return 0;
        }
        if (const std::string why = ReadN64RomId(head, id); !why.empty()) {
            dialogs.error(rom + " is not a Nintendo 64 ROM: " + why +
                          ". Nothing was exported. (ExportCodes)");
            return 0;
        }
    }
    const CheatFileWrite out = WriteCheatFile(form, CheatDB, tickedOnly, &id);
    if (!out.error.empty()) {
        dialogs.error("Cannot export as a " + std::string(CheatFileFormName(form)) + ": " +
                      out.error + ". (ExportCodes)");
        return 0;
    }
    report.refused = out.refused;
    // A form error or zero codes written stops the export before SaveFile, so path is never
    // created or overwritten in those cases.
    if (out.written == 0) {
        dialogs.error(std::string("No code can be written as a ") + CheatFileFormName(form) +
                      (tickedOnly ? " (only ticked codes are exported)" : "") + "." +
                      RefusalLines(out.refused) + "\nNothing was exported. (ExportCodes)");
        return 0;
    }
    // SaveFile reports its own failure, and that failure ends the export only when there is text
    // to save.
    if (SaveFile(dialogs, out.text.data(), out.text.size(), path, 0, nullptr) == 0 &&
        !out.text.empty()) {
        return 0;
    }
    report.written = out.written;
    return report.written;
}

// A count of exactly 1 takes "code" and any other count takes "codes", so 1 gives "Imported 1 code
// from ...". The passed-over list is added only when it is not empty.
std::string ImportReportText(const ImportReport& report, const std::string& path) {
    std::string text = "Imported " + std::to_string(report.imported) +
                       (report.imported == 1 ? " code" : " codes") + " from " + path + " (" +
                       CheatFileFormName(report.form) + ").";
    if (!report.skipped.empty()) {
        text += "\nPassed over " + std::to_string(report.skipped.size()) +
                ", which cannot run here:" + RefusalLines(report.skipped);
    }
    return text;
}

// This follows the import report: "code" for exactly 1, and the refused codes listed only when
// there are any.
std::string ExportReportText(const ExportReport& report, CheatFileForm form,
                             const std::string& path) {
    std::string text = "Exported " + std::to_string(report.written) +
                       (report.written == 1 ? " code" : " codes") + " to " + path + " (" +
                       CheatFileFormName(form) + ").";
    if (!report.refused.empty()) {
        text += "\nLeft out " + std::to_string(report.refused.size()) + ":" +
                RefusalLines(report.refused);
    }
    return text;
}
