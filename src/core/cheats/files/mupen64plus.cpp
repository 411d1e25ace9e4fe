/*
 * Reads and writes mupen64plus cheat files for Nintendo 64 codes, and reads the ROM header
 * identity that such a file names its game by. A file is a run of games, each opened by a "crc"
 * line and holding a "gn" name and codes begun by "cn", with "cd" note lines and then the code
 * lines. Reading parses every game before picking one by the wanted crc or name. Writing needs the
 * ROM's id for the crc line, which ReadN64RomId fills from the first 64 bytes in any of the three
 * byte orders. The import and export checks compare the types mupen64plus runs with this program's
 * and refuse values wider than 16 bits.
 */
#include "core/cheats/files/mupen64plus.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/cheats/files/file_text.h"
#include "core/cheats/files/line_rules.h"

namespace {

// Detection reads the first meaningful line, so blank lines and "//" comments before it do not
// hide a file.
bool LooksLikeMupen(std::string_view text) {
    return StartsWith(FirstLine(text), "crc ");
}

// A game as the file names it: "Name" (crc 1234ABCD-...), or the crc alone.
std::string GameText(const std::string& name, const std::string& crc) {
    return name.empty() ? "crc " + crc : "\"" + name + "\" (crc " + crc + ")";
}

// The whole file is parsed before a game is chosen, so a misplaced line in any game refuses the
// file even when the wanted game is well formed.
std::string ReadMupen(std::string_view text, std::string_view wanted, FileCodes& out) {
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
            // The crc text is kept as written, for example "1234ABCD-5678EF01-C:45", and is later
            // compared with wanted without regard to case.
            games.push_back({std::string(Trim(line.substr(4))), {}, {}});
            continue;
        }
        if (games.empty()) {
            return LineNo(n) + " comes before the first \"crc\" line";
        }
        Game& game = games.back();
        // The test takes a bare "gn" or "gn " followed by a name, but not a longer word that
        // merely begins with "gn".
        if (line == "gn" || StartsWith(line, "gn ")) {  // a game without a name has a bare "gn"
            game.name = std::string(Trim(line.substr(2)));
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
    // A single game is taken when no name is wanted. Otherwise, the first game whose crc or gn
    // name equals wanted, ignoring case, is chosen, because !chosen stops later matches.
    const Game* chosen = games.size() == 1 && wanted.empty() ? &games[0] : nullptr;
    for (const Game& g : games) {
        if (!chosen && !wanted.empty() &&
            (StringCompareCI(g.crc, wanted) == 0 || StringCompareCI(g.name, wanted) == 0)) {
            chosen = &g;
        }
    }
    // This case is a single game whose crc and name both differ from a non-empty wanted.
    if (!chosen && games.size() == 1) {
        return "it holds the codes of " + GameText(games[0].name, games[0].crc) +
               " only, not of \"" + std::string(wanted) + "\"";
    }
    if (!chosen) {
        std::string held;
        // At most three games are named and the rest are counted: five games give three names and
        // " and 2 more".
        constexpr std::size_t kNamed = 3;
        for (std::size_t i = 0; i < games.size() && i < kNamed; ++i) {
            held += (i ? ", " : "") + GameText(games[i].name, games[i].crc);
        }
        if (games.size() > kNamed) {
            held += " and " + std::to_string(games.size() - kNamed) + " more";
        }
        return "it holds the codes of " + std::to_string(games.size()) + " games (" + held +
               "); name the one to import by its \"gn\" or \"crc\" line" +
               (wanted.empty() ? std::string() : " (none is \"" + std::string(wanted) + "\")");
    }
    out.codes = chosen->codes;
    out.game = chosen->name;
    return {};
}

// The writes and guards mupen64plus runs as this program does: what an export may hold.
constexpr std::array<std::uint32_t, 8> kMupenWrites = {0x80, 0x81, 0x88, 0x89,
                                                       0xA0, 0xA1, 0xA8, 0xA9};
// MupenLine lets these guards through only when GuardsOneLine accepts the line after them.
constexpr std::array<std::uint32_t, 2> kMupenGuards = {0xD0, 0xD1};
// Further lines it runs, otherwise than here in some: read on import, never written.
constexpr std::array<std::uint32_t, 5> kMupenOtherRuns = {0x50, 0xD2, 0xD3, 0xF0, 0xF1};

// This is a linear search of a small fixed array.
template <std::size_t N>
bool Holds(const std::array<std::uint32_t, N>& types, std::uint32_t t) {
    return std::find(types.begin(), types.end(), t) != types.end();
}

// FirstWideValue uses this as its known-types filter, so on import the value width of every type
// mupen64plus runs is checked, and not only the width of exported types.
bool MupenRuns(std::uint32_t t) {
    return Holds(kMupenWrites, t) || Holds(kMupenGuards, t) || Holds(kMupenOtherRuns, t);
}

// Lines that read alike but run otherwise in mupen64plus.
std::string MupenImportCheck(std::uint32_t, const CodeLines& lines) {
    // A D2 or D3 line is reported first. The width check runs only when the file has no such line,
    // and neither check is given a dataAfter.
    std::string why = FirstLineOtherwise(lines, [](std::uint32_t t) {
        return t == 0xD2 || t == 0xD3 ? " tests 1 or 2 bytes in mupen64plus but 4 or 8 bytes here"
                                      : nullptr;
    });
    return why.empty() ? FirstWideValue(lines, MupenRuns, "mupen64plus") : why;
}

// i is never advanced here, so a guarded line is judged by its own type on the next pass.
std::string MupenLine(std::uint32_t system, const CheatCode& code, int& i) {
    const std::uint32_t type = code.LineType[i];
    if (Holds(kMupenWrites, type)) {
        return {};
    }
    if (Holds(kMupenGuards, type)) {
        return GuardsOneLine(system, code, i);
    }
    // The permitted list is built from the two arrays, so the message follows them: "80, 81, 88,
    // 89, A0, A1, A8, A9, D0, D1". Each piece fits in text[8], since ", " plus two digits plus NUL
    // takes 5 bytes.
    std::string exported;
    auto name = [&](std::uint32_t t) {
        char text[8];
        std::snprintf(text, sizeof text, "%s%02X", exported.empty() ? "" : ", ", t);
        exported += text;
    };
    std::for_each(kMupenWrites.begin(), kMupenWrites.end(), name);
    std::for_each(kMupenGuards.begin(), kMupenGuards.end(), name);
    return NotExported(i, type, 2, "mupen64plus", exported.c_str());
}

// The lines mupen64plus runs as this program does.
std::string MupenLines(std::uint32_t system, const CheatCode& code) {
    // Every line's value must fit in 16 bits before its type is checked.
    return SixteenBitLines(system, code, "mupen64plus", MupenLine);
}

std::string MupenName(const std::string& name) {
    // For example, "" and "Infinite Lives " are refused, and "Infinite Lives" passes.
    if (name.empty() || Trim(name) != name) {
        return "mupen64plus finds codes by name, and this one is empty or begins or ends with a "
               "blank";
    }
    return {};
}

std::string WriteMupen(const std::vector<OutCode>& codes, const CheatDBData& db,
                       const N64RomId* rom) {
    char head[64];
    // rom must not be null, and ExportCodes always passes its id. With crc1 0x1234ABCD, crc2
    // 0x5678EF01 and country 0x45, the line is "crc 1234ABCD-5678EF01-C:45", which is 27 bytes
    // with the newline and fits head.
    std::snprintf(head, sizeof head, "crc %08X-%08X-C:%02X\n", rom->crc1, rom->crc2, rom->country);
    // mupen64plus finds a game by its crc; the name is for people, the ROM's own when the
    // database has none.
    const std::string_view name = FieldText(db.GameName);
    std::string text = head + ("gn " + std::string(name.empty() ? rom->name : name) + "\n");
    for (const OutCode& code : codes) {
        // Codes are indented by one blank, and their notes and lines by two.
        text += " cn " + code.name + "\n";
        // Each line of the notes becomes its own trimmed "cd" line, and empty notes write none.
        // The loop is left only through its break.
        for (std::string_view rest = code.notes; !code.notes.empty();) {
            const std::size_t end = rest.find('\n');
            text += "  cd " + std::string(Trim(rest.substr(0, end))) + "\n";
            if (end == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(end + 1);
        }
        text += LinesText(code.lines, "  ");
    }
    return text;
}

}  // namespace

constinit const CheatFileText kMupen64PlusText = {LooksLikeMupen, ReadMupen, WriteMupen, MupenName,
                                                  true};
constinit const CheatFileRules kMupen64PlusRules = {MupenImportCheck, MupenLines};

// Fills id and returns empty when head begins with the ROM signature in any of three byte orders.
// Otherwise it returns a reason and leaves id unchanged. Only the first 0x40 bytes are copied and
// put into big-endian order before any field is read.
std::string ReadN64RomId(const std::vector<std::uint8_t>& head, N64RomId& id) {
    if (head.size() < 0x40) {
        return "it is shorter than a Nintendo 64 ROM header (64 bytes)";
    }
    std::vector<std::uint8_t> be(head.begin(), head.begin() + 0x40);
    const std::uint32_t first = (std::uint32_t{be[0]} << 24) | (std::uint32_t{be[1]} << 16) |
                                (std::uint32_t{be[2]} << 8) | be[3];
    // A .v64 file begins 37 80 40 12, and swapping each byte pair gives 80 37 12 40.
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
    // crc1 and crc2 are the big-endian words at 0x10 and 0x14, and country is the byte at 0x3E.
    id.crc1 = word(0x10);
    id.crc2 = word(0x14);
    id.country = be[0x3E];
    // The name field: 20 bytes padded with blanks or zeros; a control byte would break a line.
    std::string name;
    // The name is read from 0x20 up to 0x34, which is 20 bytes, or up to the first zero byte.
    // Bytes below 0x20 and 0x7F are dropped, bytes above 0x7F are kept, and padding blanks are
    // then trimmed.
    for (std::size_t at = 0x20; at < 0x34 && be[at] != 0; ++at) {
        if (be[at] >= 0x20 && be[at] != 0x7F) {
            name += static_cast<char>(be[at]);
        }
    }
    id.name = std::string(Trim(name));
    return {};
}
