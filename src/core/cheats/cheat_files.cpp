#include "core/cheats/cheat_files.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/settings/config.h"

namespace {

constexpr std::size_t kNameBytes = sizeof(CheatCode::CodeName) - 1;
constexpr std::size_t kNotesBytes = sizeof(CheatCode::CodeNotes) - 1;

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// The file's lines without their ends (LF or CR LF).
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string LineNo(std::size_t index) {
    return "line " + std::to_string(index + 1);
}

bool ParseDecimal(std::string_view s, unsigned long& out) {
    if (s.empty() || !isDec(s)) {
        return false;
    }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool IsGba(std::uint32_t system) {
    return system == SYSTEM_GBA_WRAM || system == SYSTEM_GBA_IRAM;
}

// The codes of a file before the "Set Code" rules: a name, notes, the line texts.
struct RawCode {
    std::string name;
    std::string notes;
    bool enabled = false;
    std::vector<std::string> lines;
    std::string skip;  // why the form itself keeps it out, if it does
};

// The data lines a serial write of words words reads (two words a line), at most a code's lines.
int DataLines(std::uint32_t words) {
    const std::uint64_t lines = (std::uint64_t{words} + 1) / 2;
    return lines > MAX_CODE_LINES ? MAX_CODE_LINES : static_cast<int>(lines);
}

bool IsActivator(std::uint32_t system, std::uint32_t type) {
    if (system == SYSTEM_N64 || system == SYSTEM_PSX) {
        return (type >> 4) == 0xD || (type >> 4) == 0xE;
    }
    return type == 0xD;
}

// Turns raw codes into codes for the system, each whole or skipped with its reason.
void Admit(std::uint32_t system, std::vector<RawCode>& raw, CheatFileRead& read,
           std::string (*formCheck)(const CodeLines&)) {
    for (RawCode& code : raw) {
        if (!code.skip.empty()) {
            read.skipped.push_back({code.name, code.skip});
            continue;
        }
        std::string text;
        for (const std::string& line : code.lines) {
            text += line + "\n";
        }
        const ParsedCode parsed = ParseCodeText(system, text);
        std::string why = parsed.message;
        if (why.empty()) {
            why = LinesIdleHere(system, parsed.lines);
        }
        if (why.empty() && formCheck) {
            why = formCheck(parsed.lines);
        }
        if (!why.empty()) {
            read.skipped.push_back({code.name, why});
            continue;
        }
        read.codes.push_back(
            {std::move(code.name), std::move(code.notes), code.enabled, parsed.lines});
    }
}

// Names and notes that the database cannot hold refuse the whole file: cutting them would
// change the codes silently.
std::string TextsFit(const std::vector<RawCode>& raw) {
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
    if (raw.size() > static_cast<std::size_t>(MAX_CODES)) {
        return "it holds " + std::to_string(raw.size()) + " codes; a database holds at most " +
               std::to_string(MAX_CODES);
    }
    return {};
}

// RetroArch's config lines: key = value, the value quoted or a single word.
std::string ReadRetroArch(std::string_view text, std::vector<RawCode>& raw) {
    struct Entry {
        std::optional<std::string> desc, code, enable, handler;
    };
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
        if (!value.empty() && value.front() == '"') {
            const std::size_t close = value.find('"', 1);
            if (close == std::string_view::npos) {
                return LineNo(n) + ": the quote after " + std::string(key) + " is never closed";
            }
            value = value.substr(1, close - 1);
        } else {
            value = value.substr(0, value.find_first_of(" \t"));
        }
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
        if (underscore == std::string_view::npos ||
            !ParseDecimal(key.substr(5, underscore - 5), k)) {
            return LineNo(n) + ": \"" + std::string(key) + "\" is not cheatN_field";
        }
        const std::string_view field = key.substr(underscore + 1);
        Entry& e = entries[k];
        std::optional<std::string>* slot = field == "desc"      ? &e.desc
                                           : field == "code"    ? &e.code
                                           : field == "enable"  ? &e.enable
                                           : field == "handler" ? &e.handler
                                                                : nullptr;
        if (!slot) {
            continue;  // RetroArch's own search fields: address, value, repeat...
        }
        if (*slot) {
            return LineNo(n) + ": " + std::string(key) + " is given twice";
        }
        *slot = std::string(value);
    }
    if (!count) {
        return "it has no \"cheats = N\" line";
    }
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
        code.enabled = e.enable == "true";
        if (ownSearch) {
            code.skip = "a RetroArch memory cheat (" + id +
                        "_handler = 1): an address and value for "
                        "RetroArch itself, no code lines";
        } else {
            std::string_view rest = *e.code;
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

std::string ReadMupen(std::string_view text, std::string_view wanted, std::vector<RawCode>& raw,
                      std::string& gameName) {
    struct Game {
        std::string crc, name;
        std::vector<RawCode> codes;
    };
    std::vector<Game> games;
    const auto lines = Lines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = Trim(lines[n]);
        if (line.empty() || StartsWith(line, "//")) {
            continue;
        }
        if (StartsWith(line, "crc ")) {
            games.push_back({std::string(Trim(line.substr(4))), {}, {}});
            continue;
        }
        if (games.empty()) {
            return LineNo(n) + " comes before the first \"crc\" line";
        }
        Game& game = games.back();
        if (StartsWith(line, "gn ")) {
            game.name = std::string(Trim(line.substr(3)));
        } else if (StartsWith(line, "cn ")) {
            game.codes.push_back({});
            game.codes.back().name = std::string(Trim(line.substr(3)));
        } else if (game.codes.empty()) {
            return LineNo(n) + " comes before the first \"cn\" line of its game";
        } else if (StartsWith(line, "cd ")) {
            RawCode& code = game.codes.back();
            code.notes += (code.notes.empty() ? "" : "\n") + std::string(Trim(line.substr(3)));
        } else {
            RawCode& code = game.codes.back();
            if (line.find("?\?\?\?") != std::string_view::npos) {
                code.skip =
                    "its value is picked from options (\"?\?\?\?\"), which a code line here "
                    "cannot hold";
            }
            code.lines.emplace_back(line);
        }
    }
    if (games.empty()) {
        return "it names no game (no \"crc\" line)";
    }
    const Game* chosen = games.size() == 1 ? &games[0] : nullptr;
    for (const Game& g : games) {
        if (!chosen && !wanted.empty() &&
            (StringCompareCI(g.crc, wanted) == 0 || StringCompareCI(g.name, wanted) == 0)) {
            chosen = &g;
        }
    }
    if (!chosen) {
        return "it holds the codes of " + std::to_string(games.size()) +
               " games; name the one to import by its \"gn\" or \"crc\" line" +
               (wanted.empty() ? std::string() : " (none is \"" + std::string(wanted) + "\")");
    }
    raw = chosen->codes;
    gameName = chosen->name;
    return {};
}

std::string ReadPcsxr(std::string_view text, std::vector<RawCode>& raw) {
    const auto lines = Lines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = Trim(lines[n]);
        if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '/' ||
            line.front() == '"') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            std::string_view name = line.substr(1, line.size() - 2);
            RawCode code;
            code.enabled = StartsWith(name, "*");
            code.name = std::string(name.substr(code.enabled ? 1 : 0));
            raw.push_back(std::move(code));
        } else if (raw.empty()) {
            return LineNo(n) + " comes before the first [name] line";
        } else {
            raw.back().lines.emplace_back(line);
        }
    }
    return {};
}

std::string ReadMgba(std::string_view text, std::vector<RawCode>& raw) {
    std::vector<std::string> directives;
    bool nextDisabled = false;
    const auto lines = Lines(text);
    auto startCode = [&](std::string name) {
        RawCode code;
        code.name = std::move(name);
        code.enabled = !nextDisabled;
        nextDisabled = false;
        bool raw1 = false;
        for (const std::string& d : directives) {
            raw1 = raw1 || d == "GSAv1 raw";
        }
        if (!raw1) {
            // Without the directive mGBA guesses the device, and may decrypt the lines.
            code.skip = directives.empty()
                            ? "no \"!GSAv1 raw\" line says its lines are plain GameShark lines"
                            : "its lines are for \"" + directives.back() +
                                  "\", not plain GameShark lines (\"!GSAv1 raw\")";
        }
        raw.push_back(std::move(code));
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = Trim(lines[n]);
        if (line.empty()) {
            continue;
        }
        if (line.front() == '#') {
            startCode(std::string(Trim(line.substr(1))));
        } else if (line.front() == '!') {
            const std::string d(Trim(line.substr(1)));
            if (StringCompareCI(d, "disabled") == 0) {
                nextDisabled = true;
            } else if (StringCompareCI(d, "reset") == 0) {
                directives.clear();
            } else {
                directives.push_back(d);
            }
        } else {
            if (raw.empty()) {
                startCode({});
            }
            RawCode& code = raw.back();
            const std::size_t colon = line.find(':');
            if (colon == 8 && isHex(line.substr(0, 8)) && isHex(line.substr(9)) &&
                (line.size() == 11 || line.size() == 13 || line.size() == 17)) {
                // VBA's ADDRESS:VALUE, the value's digits giving its width.
                const std::size_t digits = line.size() - 9;
                const char type = digits == 2 ? '0' : digits == 4 ? '1' : '2';
                std::string value(8 - digits, '0');
                code.lines.push_back(type + std::string(line.substr(1, 7)) + " " + value +
                                     std::string(line.substr(9)));
                if (line[0] != '0') {
                    code.skip = "its address " + std::string(line.substr(0, 8)) +
                                " does not fit a code line here";
                }
            } else {
                code.lines.emplace_back(line);
            }
        }
    }
    return {};
}

// Export checks shared by the forms.
std::string GbaRegion(std::uint32_t system, std::uint32_t address, int line) {
    const std::uint32_t region = system == SYSTEM_GBA_IRAM ? 3 : 2;
    if ((address >> 24) == region) {
        return {};
    }
    return "line " + std::to_string(line + 1) + " addresses " + HexText(address, 7) + ", outside " +
           CheatSystemName(system) + " (0" + std::to_string(region) +
           "xxxxxx): an emulator would write elsewhere";
}

std::string TypeText(std::uint32_t type, int digits) {
    return HexText(type, static_cast<std::uint32_t>(digits));
}

// An activator must guard one line that is not itself an activator: the emulators test each
// activator on its own and skip one line, where this program skips a run of activators.
std::string GuardsOneLine(std::uint32_t system, const CheatCode& code, int i) {
    if (i + 1 >= code.NumLines) {
        return "line " + std::to_string(i + 1) + " is an activator with no line after it";
    }
    if (IsActivator(system, code.LineType[i + 1])) {
        return "line " + std::to_string(i + 1) +
               " is an activator followed by another; the emulator skips only one line";
    }
    return {};
}

std::string MupenLines(std::uint32_t system, const CheatCode& code) {
    for (int i = 0; i < code.NumLines; ++i) {
        const std::uint32_t t = code.LineType[i];
        const std::string at = "line " + std::to_string(i + 1);
        if (code.LineValue[i] > 0xFFFF) {
            return at + " has a 32-bit value; mupen64plus codes hold 16 bits";
        }
        switch (t) {
            case 0x80:
            case 0x81:
            case 0x88:
            case 0x89:
            case 0xA0:
            case 0xA1:
            case 0xA8:
            case 0xA9:
                break;
            case 0xD0:
            case 0xD1:
                if (std::string why = GuardsOneLine(system, code, i); !why.empty()) {
                    return why;
                }
                break;
            default:
                return at + ": type " + TypeText(t, 2) +
                       " is not among the types exported to mupen64plus, those known to run there "
                       "as here (80, 81, 88, 89, A0, "
                       "A1, A8, A9, D0, D1)";
        }
    }
    return {};
}

std::string PcsxrLines(std::uint32_t system, const CheatCode& code) {
    for (int i = 0; i < code.NumLines; ++i) {
        const std::uint32_t t = code.LineType[i];
        const std::string at = "line " + std::to_string(i + 1);
        if (code.LineValue[i] > 0xFFFF) {
            return at + " has a 32-bit value; PCSX-R codes hold 16 bits";
        }
        if (t == 0x30 || t == 0x80 || t == 0x10 || t == 0x11) {
            continue;
        }
        if ((t >= 0xD0 && t <= 0xD3) || (t >= 0xE0 && t <= 0xE3)) {
            if (std::string why = GuardsOneLine(system, code, i); !why.empty()) {
                return why;
            }
            continue;
        }
        if (t == 0xC2 && i + 1 < code.NumLines) {
            ++i;  // its next line only names the destination
            continue;
        }
        return at + ": type " + TypeText(t, 2) +
               " is not among the types exported to PCSX-R, those known to run there as here "
               "(30, 80, 10, 11, C2, D0-D3, E0-E3)";
    }
    return {};
}

std::string MgbaLines(std::uint32_t system, const CheatCode& code) {
    for (int i = 0; i < code.NumLines; ++i) {
        const std::uint32_t t = code.LineType[i];
        const std::uint32_t a = code.LineAddress[i];
        const std::uint32_t v = code.LineValue[i];
        const std::string at = "line " + std::to_string(i + 1);
        std::string why;
        if (t <= 2) {
            why = GbaRegion(system, a, i);
        } else if (t == 0xD) {
            why = v > 0xFFFF ? at + " compares a value of more than 16 bits"
                             : GuardsOneLine(system, code, i);
            if (why.empty()) {
                why = GbaRegion(system, a, i);
            }
        } else if (t == 0xE) {
            why = (a >> 16) > 0xFF ? at + " skips more than 255 lines"
                                   : GbaRegion(system, v & 0x0FFFFFFF, i);
        } else {
            why = at + ": type " + TypeText(t, 1) +
                  " is not among the types exported to mGBA, those known to run there as here "
                  "(0, 1, 2, D, E)";
        }
        if (!why.empty()) {
            return why;
        }
    }
    return {};
}

std::string MupenImportCheck(const CodeLines& lines) {
    for (int i = 0; i < lines.NumLines; ++i) {
        if (lines.LineType[i] == 0xD2 || lines.LineType[i] == 0xD3) {
            return "line " + std::to_string(i + 1) + ": type " + TypeText(lines.LineType[i], 2) +
                   " tests 1 or 2 bytes in mupen64plus but 4 or 8 bytes here";
        }
    }
    return {};
}

std::string PcsxrImportCheck(const CodeLines& lines) {
    for (int i = 0; i < lines.NumLines; ++i) {
        const std::uint32_t t = lines.LineType[i];
        if (t == 0x20 || t == 0x21 || t == 0x50) {
            return "line " + std::to_string(i + 1) + ": type " + TypeText(t, 2) +
                   (t == 0x50 ? " repeats writes otherwise in PCSX-R (16 bits for an 80 line, "
                                "signed steps)"
                              : " changes 1 byte in PCSX-R but 4 bytes here");
        }
        if (t == 0xC2) {
            ++i;
        }
    }
    return {};
}

}  // namespace

const char* CheatFileFormName(CheatFileForm form) {
    switch (form) {
        case CheatFileForm::RetroArch:
            return "RetroArch .cht";
        case CheatFileForm::Mupen64Plus:
            return "mupen64plus cheat file";
        case CheatFileForm::Pcsxr:
            return "PCSX-R cheat file";
        case CheatFileForm::Mgba:
            return "mGBA .cheats";
    }
    return "";
}

std::optional<CheatFileForm> DetectCheatFileForm(std::string_view text) {
    // RetroArch and mupen64plus files say so in their first line; PCSX-R files may begin with
    // '#' comments, which mGBA files use for names, so a [name] line anywhere decides.
    bool names = false, marks = false, first = true;
    for (std::string_view line : Lines(text)) {
        line = Trim(line);
        if (line.empty() || (first && StartsWith(line, "//"))) {
            continue;
        }
        if (first && StartsWith(line, "cheat")) {
            return CheatFileForm::RetroArch;
        }
        if (first && StartsWith(line, "crc ")) {
            return CheatFileForm::Mupen64Plus;
        }
        first = false;
        names = names || (line.front() == '[' && line.back() == ']');
        marks = marks || line.front() == '#' || line.front() == '!';
    }
    if (names) {
        return CheatFileForm::Pcsxr;
    }
    if (marks) {
        return CheatFileForm::Mgba;
    }
    return std::nullopt;
}

bool CheatFileFormHolds(CheatFileForm form, std::uint32_t system) {
    switch (form) {
        case CheatFileForm::RetroArch:
            return true;
        case CheatFileForm::Mupen64Plus:
            return system == SYSTEM_N64;
        case CheatFileForm::Pcsxr:
            return system == SYSTEM_PSX;
        case CheatFileForm::Mgba:
            return IsGba(system);
    }
    return false;
}

std::string CheatSystemName(std::uint32_t system) {
    switch (system) {
        case SYSTEM_PC:
            return "PC";
        case SYSTEM_N64:
            return "Nintendo 64";
        case SYSTEM_PSX:
            return "Playstation";
        case SYSTEM_PS2:
            return "Playstation 2";
        case SYSTEM_GBA_WRAM:
            return "Gameboy Advance WRAM (0200)";
        case SYSTEM_GBA_IRAM:
            return "Gameboy Advance IRAM (0300)";
        case SYSTEM_NDS:
            return "Gameboy DS";
        default:
            return "system " + std::to_string(system);
    }
}

std::string LinesIdleHere(std::uint32_t system, const CodeLines& lines) {
    for (int i = 0; i < lines.NumLines; ++i) {
        const std::uint32_t t = lines.LineType[i];
        const std::uint32_t a = lines.LineAddress[i];
        const std::uint32_t v = lines.LineValue[i];
        bool runs = false;
        int operands = 0;  // lines after this one that are its data, not codes
        switch (system) {
            case SYSTEM_N64:
            case SYSTEM_PSX: {
                const std::uint32_t hi = t >> 4, lo = t & 7;
                runs = (hi <= 2 && (t & 0xF) <= 0xC && lo <= 4) || t == 0x30 ||
                       ((hi == 8 || hi == 0xA) && lo <= 2) || t == 0x50 || t == 0x58 || t == 0x60 ||
                       t == 0x68 || t == 0x70 || t == 0x71 || t == 0x78 || t == 0x79 || t == 0xC2 ||
                       t == 0xC8 || ((hi == 0xD || hi == 0xE) && (t & 0xF) <= 3);
                operands = (t == 0x60 || t == 0x68)   ? DataLines(v)
                           : (t == 0xC2 || t == 0xC8) ? 1
                                                      : 0;
                break;
            }
            case SYSTEM_PC:
            case SYSTEM_PS2:
                runs = t <= 7 || t == 0xD || t == 0xE;
                if (t == 3) {
                    const std::uint32_t n = a >> 20;
                    operands = (n == 5 || n == 6) ? 1 : 0;
                } else if (t >= 4 && t <= 6) {
                    operands = 1;
                } else if (t == 7) {
                    operands = DataLines(v);
                }
                break;
            case SYSTEM_GBA_WRAM:
            case SYSTEM_GBA_IRAM:
                runs = t <= 2 || t == 0xD || t == 0xE;
                break;
            case SYSTEM_NDS:
                runs = t <= 2 || t == 6 || t == 0xD;
                operands = t == 6 ? 1 : 0;
                break;
        }
        if (!runs) {
            const int digits = (system == SYSTEM_N64 || system == SYSTEM_PSX) ? 2 : 1;
            return "line " + std::to_string(i + 1) + ": type " + TypeText(t, digits) +
                   " does nothing in this program's " + CheatSystemName(system) + " codes";
        }
        i += operands;
    }
    return {};
}

CheatFileRead ReadCheatFile(CheatFileForm form, std::uint32_t system, std::string_view text,
                            std::string_view game) {
    CheatFileRead read;
    if (CodeLineText(system, 0, 0, 0).empty()) {
        read.error = "system " + std::to_string(system) + " has no code notation";
        return read;
    }
    if (!CheatFileFormHolds(form, system)) {
        read.error = std::string("a ") + CheatFileFormName(form) + " holds no " +
                     CheatSystemName(system) + " codes";
        return read;
    }
    std::vector<RawCode> raw;
    std::string (*formCheck)(const CodeLines&) = nullptr;
    switch (form) {
        case CheatFileForm::RetroArch:
            read.error = ReadRetroArch(text, raw);
            break;
        case CheatFileForm::Mupen64Plus:
            read.error = ReadMupen(text, game, raw, read.game);
            formCheck = MupenImportCheck;
            break;
        case CheatFileForm::Pcsxr:
            read.error = ReadPcsxr(text, raw);
            formCheck = PcsxrImportCheck;
            break;
        case CheatFileForm::Mgba:
            read.error = ReadMgba(text, raw);
            break;
    }
    if (read.error.empty()) {
        read.error = TextsFit(raw);
    }
    if (read.error.empty() && raw.empty()) {
        read.error = "it holds no codes";
    }
    if (!read.error.empty()) {
        read.game.clear();
        return read;
    }
    Admit(system, raw, read, formCheck);
    return read;
}

std::string ReadN64RomId(const std::vector<std::uint8_t>& head, N64RomId& id) {
    if (head.size() < 0x40) {
        return "it is shorter than a Nintendo 64 ROM header (64 bytes)";
    }
    std::vector<std::uint8_t> be(head.begin(), head.begin() + 0x40);
    const std::uint32_t first = (std::uint32_t{be[0]} << 24) | (std::uint32_t{be[1]} << 16) |
                                (std::uint32_t{be[2]} << 8) | be[3];
    if (first == 0x37804012) {  // .v64: bytes swapped in pairs
        for (std::size_t i = 0; i + 1 < be.size(); i += 2) {
            std::swap(be[i], be[i + 1]);
        }
    } else if (first == 0x40123780) {  // .n64: little-endian words
        for (std::size_t i = 0; i + 3 < be.size(); i += 4) {
            std::swap(be[i], be[i + 3]);
            std::swap(be[i + 1], be[i + 2]);
        }
    } else if (first != 0x80371240) {
        return "it does not begin as a Nintendo 64 ROM (80 37 12 40 in any byte order)";
    }
    auto word = [&](std::size_t at) {
        return (std::uint32_t{be[at]} << 24) | (std::uint32_t{be[at + 1]} << 16) |
               (std::uint32_t{be[at + 2]} << 8) | be[at + 3];
    };
    id.crc1 = word(0x10);
    id.crc2 = word(0x14);
    id.country = be[0x3E];
    return {};
}

CheatFileWrite WriteCheatFile(CheatFileForm form, const CheatDBData& db, bool tickedOnly,
                              const N64RomId* rom) {
    CheatFileWrite out;
    const std::uint32_t system = db.CodeSystem;
    if (!CheatFileFormHolds(form, system)) {
        out.error = std::string("a ") + CheatFileFormName(form) + " holds no " +
                    CheatSystemName(system) + " codes";
        return out;
    }
    if (CodeLineText(system, 0, 0, 0).empty()) {
        out.error = "the database's system (" + std::to_string(system) + ") has no code notation";
        return out;
    }
    if (form == CheatFileForm::Mupen64Plus && !rom) {
        out.error =
            "a mupen64plus cheat file names its game by the ROM's header: the ROM is needed";
        return out;
    }
    std::string body;
    int count = 0;
    for (int slot = 0; slot < MAX_CODES; ++slot) {
        const CheatCode& code = db.Codes[slot];
        if (code.NumLines <= 0 || code.NumLines > MAX_CODE_LINES ||
            (tickedOnly && code.Enabled == 0)) {
            continue;
        }
        const std::string name(FieldText(code.CodeName));
        const std::string notes(FieldText(code.CodeNotes));
        std::string why;
        if (name.find_first_of("\r\n") != std::string::npos) {
            why = "its name holds a line break";
        }
        std::vector<std::string> lines;
        for (int i = 0; i < code.NumLines; ++i) {
            lines.push_back(
                CodeLineText(system, code.LineType[i], code.LineAddress[i], code.LineValue[i]));
        }
        switch (form) {
            case CheatFileForm::RetroArch:
                if (!why.empty()) {
                    break;
                } else if (name.find('"') != std::string::npos) {
                    why = "its name holds a double quote, which a .cht value cannot hold";
                } else if (IsGba(system)) {
                    why = MgbaLines(system, code);
                }
                break;
            case CheatFileForm::Mupen64Plus:
                why = why.empty() ? MupenLines(system, code) : why;
                if (why.empty() && (name.empty() || Trim(name) != name)) {
                    why =
                        "mupen64plus finds codes by name, and this one is empty or begins or "
                        "ends with a blank";
                }
                break;
            case CheatFileForm::Pcsxr:
                why = why.empty() ? PcsxrLines(system, code) : why;
                if (why.empty() && !name.empty() && name.front() == '*') {
                    why = "its name begins with '*', which PCSX-R reads as \"switched on\"";
                } else if (why.empty() && name.size() > 250) {
                    why = "its name is longer than the 250 bytes PCSX-R reads";
                }
                break;
            case CheatFileForm::Mgba:
                why = why.empty() ? MgbaLines(system, code) : why;
                if (why.empty() && Trim(name) != name) {
                    why = "its name begins or ends with a blank, which mGBA drops";
                }
                break;
        }
        if (!why.empty()) {
            out.refused.push_back({name, why});
            continue;
        }
        switch (form) {
            case CheatFileForm::RetroArch: {
                const std::string id = "cheat" + std::to_string(count);
                std::string joined;
                for (const std::string& l : lines) {
                    joined += (joined.empty() ? "" : "+") + l;
                }
                body += id + "_desc = \"" + name + "\"\n" + id + "_code = \"" + joined + "\"\n" +
                        id + "_enable = " + (code.Enabled ? "true" : "false") + "\n\n";
                break;
            }
            case CheatFileForm::Mupen64Plus:
                body += " cn " + name + "\n";
                for (std::string_view rest = notes; !notes.empty();) {
                    const std::size_t end = rest.find('\n');
                    body += "  cd " + std::string(Trim(rest.substr(0, end))) + "\n";
                    if (end == std::string_view::npos) {
                        break;
                    }
                    rest.remove_prefix(end + 1);
                }
                for (const std::string& l : lines) {
                    body += "  " + l + "\n";
                }
                break;
            case CheatFileForm::Pcsxr: {
                body += std::string(code.Enabled ? "[*" : "[") + name + "]\n";
                for (const std::string& l : lines) {
                    body += l + "\n";
                }
                body += "\n";
                break;
            }
            case CheatFileForm::Mgba:
                body +=
                    std::string(code.Enabled ? "" : "!disabled\n") + "!GSAv1 raw\n# " + name + "\n";
                for (const std::string& l : lines) {
                    body += l + "\n";
                }
                break;
        }
        ++count;
    }
    out.written = count;
    switch (form) {
        case CheatFileForm::RetroArch:
            out.text = "cheats = " + std::to_string(count) + "\n\n" + body;
            break;
        case CheatFileForm::Mupen64Plus: {
            char head[64];
            std::snprintf(head, sizeof head, "crc %08X-%08X-C:%02X\n", rom->crc1, rom->crc2,
                          rom->country);
            out.text = head + ("gn " + std::string(FieldText(db.GameName)) + "\n") + body;
            break;
        }
        default:
            out.text = body;
            break;
    }
    return out;
}
