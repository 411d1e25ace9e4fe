/*
 * Reads and writes RetroArch's .cht config text. ReadRetroArch gathers each cheatK_field value
 * into a map keyed by K. It then checks the "cheats = N" count against the numbering and builds
 * raw codes 0 to N-1, splitting each code on '+'. WriteRetroArch writes the same keys numbered
 * from 0, with the lines joined by '+'. Line checks are handed to the form ConsoleForm gives for
 * the system, and RetroArchName refuses names a quoted value cannot hold.
 */
#include "core/cheats/files/retroarch.h"

#include <map>
#include <optional>

#include "core/cheats/files/file_text.h"

namespace {

// Only the first line decides, and "cheats = 3" passes as well as "cheat0_desc".
bool LooksLikeRetroArch(std::string_view text) {
    return StartsWith(FirstLine(text), "cheat");
}

// Config lines: key = value, the value quoted or a single word.
std::string ReadRetroArch(std::string_view text, std::string_view, FileCodes& out) {
    // Optional fields tell a field that was never given from one given empty, which the duplicate
    // check and the handler and enable tests rely on.
    struct Entry {
        std::optional<std::string> desc, code, enable, handler;
    };
    std::vector<RawCode>& raw = out.codes;
    std::optional<unsigned long> count;
    std::map<unsigned long, Entry> entries;
    const auto lines = Lines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = Trim(lines[n]);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return LineNo(n) + " is not of the form key = value";
        }
        const std::string_view key = Trim(line.substr(0, eq));
        std::string_view value = Trim(line.substr(eq + 1));
        // A quoted value ends at the next quote and anything after that quote is dropped; there is
        // no escape, so a value cannot hold a quote.
        if (!value.empty() && value.front() == '"') {
            const std::size_t close = value.find('"', 1);
            if (close == std::string_view::npos) {
                return LineNo(n) + ": the quote after " + std::string(key) + " is never closed";
            }
            value = value.substr(1, close - 1);
        } else {
            // An unquoted value stops at its first space or tab: "true  # on" gives "true".
            value = value.substr(0, value.find_first_of(" \t"));
        }
        // This is tested before the "cheat" prefix, which "cheats" would also pass; a second
        // cheats line refuses the file.
        if (key == "cheats") {
            unsigned long c = 0;
            if (count || !ParseDecimal(value, c)) {
                return LineNo(n) + ": \"cheats = " + std::string(value) +
                       "\" is not one count of codes";
            }
            count = c;
            continue;
        }
        if (!StartsWith(key, "cheat")) {
            continue;  // other settings a config file may hold
        }
        const std::size_t underscore = key.find('_');
        unsigned long k = 0;
        // The digits sit between "cheat" and the first '_': in "cheat12_code" the '_' is at 7, so
        // substr(5, 2) gives "12".
        if (underscore == std::string_view::npos ||
            !ParseDecimal(key.substr(5, underscore - 5), k)) {
            return LineNo(n) + ": \"" + std::string(key) + "\" is not cheatN_field";
        }
        const std::string_view field = key.substr(underscore + 1);
        // The entry is made before the field is known, so a lone cheat7_address line still makes 7
        // count in the numbering checks below.
        Entry& e = entries[k];
        std::optional<std::string>* slot = field == "desc"      ? &e.desc
                                           : field == "code"    ? &e.code
                                           : field == "enable"  ? &e.enable
                                           : field == "handler" ? &e.handler
                                                                : nullptr;
        if (!slot) {
            continue;  // RetroArch's own search fields: address, value, repeat...
        }
        // A field given twice refuses the file instead of letting one value win silently.
        if (*slot) {
            return LineNo(n) + ": " + std::string(key) + " is given twice";
        }
        *slot = std::string(value);
    }
    if (!count) {
        return "it has no \"cheats = N\" line";
    }
    // The map is ordered, so its last key is the highest K: "cheats = 2" with a cheat2_desc line
    // is refused.
    if (!entries.empty() && entries.rbegin()->first >= *count) {
        return "cheat" + std::to_string(entries.rbegin()->first) +
               " is numbered beyond \"cheats = " + std::to_string(*count) +
               "\" (codes are numbered from 0)";
    }
    if (*count > static_cast<unsigned long>(MAX_CODES)) {
        return "it holds " + std::to_string(*count) + " codes; a database holds at most " +
               std::to_string(MAX_CODES);
    }
    for (unsigned long k = 0; k < *count; ++k) {
        const auto it = entries.find(k);
        const std::string id = "cheat" + std::to_string(k);
        // A handler of "1" marks a code with no code lines; any other handler, or none, needs
        // cheatK_code.
        const bool ownSearch = it != entries.end() && it->second.handler == "1";
        if (it == entries.end() || (!it->second.code && !ownSearch)) {
            return "\"cheats = " + std::to_string(*count) + "\" but there is no " + id +
                   "_code (the numbering has a gap)";
        }
        const Entry& e = it->second;
        RawCode code;
        code.name = e.desc.value_or("");
        if (e.enable && *e.enable != "true" && *e.enable != "false") {
            return id + "_enable is \"" + *e.enable + "\", not true or false";
        }
        // An absent enable reads as switched off.
        code.enabled = e.enable == "true";
        if (ownSearch) {
            // Such a code is still kept, with a skip reason that Admit lists among the skipped
            // codes.
            code.skip = "a RetroArch memory cheat (" + id +
                        "_handler = 1): an address and value for "
                        "RetroArch itself, no code lines";
        } else {
            std::string_view rest = *e.code;
            // A quoted "8000A0B0 0001+8000A0B2 0002" splits into two lines; a value with no '+'
            // gives one line, and an empty value gives one empty line.
            while (true) {
                const std::size_t plus = rest.find('+');
                code.lines.emplace_back(rest.substr(0, plus));
                if (plus == std::string_view::npos) {
                    break;
                }
                rest.remove_prefix(plus + 1);
            }
        }
        raw.push_back(std::move(code));
    }
    return {};
}

// RetroArch runs each code in a core of its console, which acts as that console's own emulator:
// the rules of the console's own form hold for it.
std::string ConsoleImportCheck(std::uint32_t system, const CodeLines& lines) {
    const CheatFileFormEntry* own = ConsoleForm(system);
    // With no console form, or one without an import check, RetroArch adds no objection.
    return own && own->rules->importCheck ? own->rules->importCheck(system, lines) : std::string();
}

std::string ConsoleExportCheck(std::uint32_t system, const CheatCode& code) {
    const CheatFileFormEntry* own = ConsoleForm(system);
    // With no console form, any code may be written.
    return own ? own->rules->exportCheck(system, code) : std::string();
}

std::string RetroArchName(const std::string& name) {
    // WriteRetroArch puts the name in quotes, and ReadRetroArch ends a quoted value at the next
    // quote.
    if (name.find('"') != std::string::npos) {
        return "its name holds a double quote, which a .cht value cannot hold";
    }
    return {};
}

std::string WriteRetroArch(const std::vector<OutCode>& codes, const CheatDBData&, const N64RomId*) {
    // Codes are renumbered from 0 in written order, so the count always matches the highest K plus
    // one. Notes and handler lines are not written.
    std::string text = "cheats = " + std::to_string(codes.size()) + "\n\n";
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const OutCode& code = codes[k];
        const std::string id = "cheat" + std::to_string(k);
        std::string joined;
        for (const std::string& l : code.lines) {
            joined += (joined.empty() ? "" : "+") + l;
        }
        text += id + "_desc = \"" + code.name + "\"\n" + id + "_code = \"" + joined + "\"\n" + id +
                "_enable = " + (code.enabled ? "true" : "false") + "\n\n";
    }
    return text;
}

}  // namespace

constinit const CheatFileText kRetroArchText = {LooksLikeRetroArch, ReadRetroArch, WriteRetroArch,
                                                RetroArchName, false};
constinit const CheatFileRules kRetroArchRules = {ConsoleImportCheck, ConsoleExportCheck};
