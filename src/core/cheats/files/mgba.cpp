/*
 * Reads and writes mGBA's .cheats text for Gameboy Advance codes, and checks whether a stored code
 * would run in mGBA as it does here. When reading, a '#' line starts a code, a '!' line sets a
 * directive for the codes after it, and any other line joins the current code. VBA-style
 * ADDRESS:VALUE lines are rewritten into this program's line text. When writing, every code goes
 * under "!GSAv1 raw", plus "!disabled" when it is off, so reading the file back marks none of its
 * codes as lacking that directive. The export check allows types 0, 1, 2, D and E and keeps their
 * addresses within the system's own region.
 */
#include "core/cheats/files/mgba.h"

#include "core/base/values.h"
#include "core/cheats/files/file_text.h"
#include "core/cheats/files/line_rules.h"
#include "core/hook/ram_address.h"
#include "core/settings/systems.h"

namespace {

// The region is the top byte of the system's 4-byte address mask, and an address passes only when
// its own top byte is equal. For example, with a top byte of 0x03, the address 0x03001000 passes
// and 0x02001000 fails.
std::string GbaRegion(std::uint32_t system, std::uint32_t address, int line) {
    const std::uint32_t region = GetSystemAddressMask(system, 4) >> 24;
    if ((address >> 24) == region) {
        return {};
    }
    return "line " + std::to_string(line + 1) + " addresses " + HexText(address, 7) + ", outside " +
           CodeTypeName(system) + " (0" + std::to_string(region) +
           "xxxxxx): an emulator would write elsewhere";
}

// Any non-blank trimmed line that begins with '#' or '!' is enough, wherever it stands in the
// file.
bool LooksLikeMgba(std::string_view text) {
    return AnyLine(
        text, [](std::string_view line) { return line.front() == '#' || line.front() == '!'; });
}

std::string ReadMgba(std::string_view text, std::string_view, FileCodes& out) {
    std::vector<RawCode>& raw = out.codes;
    std::vector<std::string> directives;
    // The next code started consumes nextDisabled, so "!disabled" turns off only that one code.
    bool nextDisabled = false;
    const auto lines = Lines(text);
    // directives last across codes until "!reset", so a directive line applies to every later
    // code. When "GSAv1 raw" is absent, the skip reason names the most recent directive.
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
            // "disabled" and "reset" are matched without regard to case and are never stored. Any
            // other directive text is kept as written.
            if (StringCompareCI(d, "disabled") == 0) {
                nextDisabled = true;
            } else if (StringCompareCI(d, "reset") == 0) {
                directives.clear();
            } else {
                directives.push_back(d);
            }
        } else {
            // Code lines before any '#' line are gathered into an unnamed code.
            if (raw.empty()) {
                startCode({});
            }
            RawCode& code = raw.back();
            const std::size_t colon = line.find(':');
            // Sizes 11, 13 and 17 mean 2, 4 and 8 value digits, giving types '0', '1' and '2'. The
            // value is zero-padded to 8 digits, and the address's first digit gives way to the
            // type digit. For example, "02001234:1A" becomes "02001234 0000001A".
            if (colon == 8 && isHex(line.substr(0, 8)) && isHex(line.substr(9)) &&
                (line.size() == 11 || line.size() == 13 || line.size() == 17)) {
                // VBA's ADDRESS:VALUE, the value's digits giving its width.
                const std::size_t digits = line.size() - 9;
                const char type = digits == 2 ? '0' : digits == 4 ? '1' : '2';
                std::string value(8 - digits, '0');
                code.lines.push_back(type + std::string(line.substr(1, 7)) + " " + value +
                                     std::string(line.substr(9)));
                // Only an address starting with '0' keeps all its digits. Any other address still
                // has its line stored, but the code is marked as skipped.
                if (line[0] != '0') {
                    code.skip = "its address " + std::string(line.substr(0, 8)) +
                                " does not fit a code line here";
                }
            } else {
                // Lines that are not in the colon form are stored exactly as the file has them.
                code.lines.emplace_back(line);
            }
        }
    }
    return {};
}

// The lines mGBA runs as this program does.
std::string MgbaLines(std::uint32_t system, const CheatCode& code) {
    // Each line is judged by its type, and the first reason found ends the check.
    for (int i = 0; i < code.NumLines; ++i) {
        const std::uint32_t t = code.LineType[i];
        const std::uint32_t a = code.LineAddress[i];
        const std::uint32_t v = code.LineValue[i];
        const std::string at = "line " + std::to_string(i + 1);
        std::string why;
        if (t <= 2) {
            why = GbaRegion(system, a, i);
        } else if (t == 0xD) {
            // For type D, a value above 16 bits is refused first, then the one-line guard rule
            // applies, and only then the address region.
            why = v > 0xFFFF ? at + " compares a value of more than 16 bits"
                             : GuardsOneLine(system, code, i);
            if (why.empty()) {
                why = GbaRegion(system, a, i);
            }
        } else if (t == 0xE) {
            // For type E, a >> 16 is taken as the number of lines skipped and may be at most 255.
            // The low 28 bits of the value are the address checked against the region.
            why = (a >> 16) > 0xFF ? at + " skips more than 255 lines"
                                   : GbaRegion(system, v & 0x0FFFFFFF, i);
        } else {
            why = NotExported(i, t, 1, "mGBA", "0, 1, 2, D, E");
        }
        if (!why.empty()) {
            return why;
        }
    }
    return {};
}

std::string MgbaName(const std::string& name) {
    // The reader trims the text after '#', so " Max HP" would read back as "Max HP". Such names
    // are refused rather than changed.
    if (Trim(name) != name) {
        return "its name begins or ends with a blank, which mGBA drops";
    }
    return {};
}

// The database and the ROM id are not used. Each code gets its directives, then "# name", then its
// lines, each line ending in a newline.
std::string WriteMgba(const std::vector<OutCode>& codes, const CheatDBData&, const N64RomId*) {
    std::string text;
    for (const OutCode& code : codes) {
        text +=
            std::string(code.enabled ? "" : "!disabled\n") + "!GSAv1 raw\n# " + code.name + "\n";
        text += LinesText(code.lines);
    }
    return text;
}

}  // namespace

constinit const CheatFileText kMgbaText = {LooksLikeMgba, ReadMgba, WriteMgba, MgbaName, false};
constinit const CheatFileRules kMgbaRules = {nullptr, MgbaLines};
