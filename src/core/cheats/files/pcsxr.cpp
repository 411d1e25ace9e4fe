/*
 * Reads and writes PCSX-R's cheat text, where each "[name]" line (with a leading '*' when switched
 * on) opens a code and the lines after it belong to that code. ReadPcsxr turns the text into raw
 * codes, WritePcsxr writes codes back in the same shape, and PcsxrName refuses names that would
 * not read back the same. The import check names lines whose type PCSX-R runs differently. The
 * export check walks each code's lines through PcsxrLine, so only types PCSX-R runs the same way
 * are written.
 */
#include "core/cheats/files/pcsxr.h"

#include "core/cheats/files/file_text.h"
#include "core/cheats/files/line_rules.h"

namespace {

// A trimmed line such as "[*Max HP]" counts as a name line.
bool IsName(std::string_view line) {
    return line.front() == '[' && line.back() == ']';
}

// PCSX-R files may begin with '#' comments, which mGBA files use for names, so a [name] line
// anywhere decides.
bool LooksLikePcsxr(std::string_view text) {
    return AnyLine(text, IsName);
}

std::string ReadPcsxr(std::string_view text, std::string_view, FileCodes& out) {
    std::vector<RawCode>& raw = out.codes;
    const auto lines = Lines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = Trim(lines[n]);
        // Blank lines and lines starting with '#', ';', '/' or '"' are passed over, whether they
        // come before a code or inside one.
        if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '/' ||
            line.front() == '"') {
            continue;
        }
        // "[*Inf Ammo]" gives an enabled code named "Inf Ammo" and "[Inf Ammo]" a disabled one;
        // the brackets and one leading '*' are dropped.
        if (IsName(line) && line.size() >= 2) {
            std::string_view name = line.substr(1, line.size() - 2);
            RawCode code;
            code.enabled = StartsWith(name, "*");
            code.name = std::string(name.substr(code.enabled ? 1 : 0));
            raw.push_back(std::move(code));
        } else if (raw.empty()) {
            // A code line with no code to belong to refuses the whole file rather than being
            // dropped.
            return LineNo(n) + " comes before the first [name] line";
        } else {
            // Any other line is kept, trimmed, for the code opened last; its syntax is judged only
            // later, when Admit parses the lines.
            raw.back().lines.emplace_back(line);
        }
    }
    return {};
}

bool PcsxrRuns(std::uint32_t t) {
    return t == 0x10 || t == 0x11 || t == 0x20 || t == 0x21 || t == 0x30 || t == 0x50 ||
           t == 0x80 || (t >= 0xC0 && t <= 0xC2) || (t >= 0xD0 && t <= 0xD3) ||
           (t >= 0xE0 && t <= 0xE3);
}

// Lines that read alike but run otherwise in PCSX-R.
std::string PcsxrImportCheck(std::uint32_t, const CodeLines& lines) {
    // A line of type 50, 20 or 21 is named first; only when there is none does FirstWideValue look
    // for values too wide among the types PcsxrRuns lists.
    std::string why = FirstLineOtherwise(
        lines,
        [](std::uint32_t t) {
            return t == 0x50 ? " repeats writes otherwise in PCSX-R (16 bits for an 80 line, "
                               "signed steps)"
                   : t == 0x20 || t == 0x21 ? " changes 1 byte in PCSX-R but 4 bytes here"
                                            : nullptr;
        },
        0xC2);
    return why.empty() ? FirstWideValue(lines, PcsxrRuns, "PCSX-R", 0xC2) : why;
}

std::string PcsxrLine(std::uint32_t system, const CheatCode& code, int& i) {
    const std::uint32_t t = code.LineType[i];
    // These types are written line for line with nothing to say.
    if (t == 0x30 || t == 0x80 || t == 0x10 || t == 0x11) {
        return {};
    }
    // Guard lines are judged by GuardsOneLine.
    if ((t >= 0xD0 && t <= 0xD3) || (t >= 0xE0 && t <= 0xE3)) {
        return GuardsOneLine(system, code, i);
    }
    // i is taken by reference, so stepping it here makes the caller pass over the C2 line's second
    // line; a C2 on the last line falls through to the refusal.
    if (t == 0xC2 && i + 1 < code.NumLines) {
        ++i;  // its next line only names the destination
        return {};
    }
    return NotExported(i, t, 2, "PCSX-R", "30, 80, 10, 11, C2, D0-D3, E0-E3");
}

// The lines PCSX-R runs as this program does.
std::string PcsxrLines(std::uint32_t system, const CheatCode& code) {
    return SixteenBitLines(system, code, "PCSX-R", PcsxrLine);
}

std::string PcsxrName(const std::string& name) {
    // ReadPcsxr takes a leading '*' inside the brackets as the switch, so a disabled code named
    // "*Foo" would be written as "[*Foo]" and read back enabled as "Foo".
    if (!name.empty() && name.front() == '*') {
        return "its name begins with '*', which PCSX-R reads as \"switched on\"";
    }
    if (name.size() > 250) {
        return "its name is longer than the 250 bytes PCSX-R reads";
    }
    return {};
}

std::string WritePcsxr(const std::vector<OutCode>& codes, const CheatDBData&, const N64RomId*) {
    std::string text;
    for (const OutCode& code : codes) {
        // Notes are not written.
        text += std::string(code.enabled ? "[*" : "[") + code.name + "]\n";
        text += LinesText(code.lines) + "\n";
    }
    return text;
}

}  // namespace

constinit const CheatFileText kPcsxrText = {LooksLikePcsxr, ReadPcsxr, WritePcsxr, PcsxrName,
                                            false};
constinit const CheatFileRules kPcsxrRules = {PcsxrImportCheck, PcsxrLines};
