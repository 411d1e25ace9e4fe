/*
 * Checks that reading and writing a RetroArch cheat file keeps the same per-console rules as the
 * console's own cheat form. Each case names a console, its own form and the code's lines. The
 * import test builds a one-code file of each form with FileOf and passes it to ReadCheatFile. The
 * export test parses the lines into a one-code database and passes it to WriteCheatFile. A case
 * with an empty reason must be taken once, with nothing skipped or refused; any other case must
 * take no code, and its single skip or refusal reason must contain the case's text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/cheats/cheat_files.h"
#include "core/settings/config.h"

namespace {

// A RetroArch .cht runs each code in its console's emulator, so the rules of that console's own
// form hold for it: what the console's form refuses, the .cht refuses with the same reason.
struct ConsoleCase {
    // Label pushed with SCOPED_TRACE, so a failure names the case; the form's name is traced
    // inside it.
    const char* name;
    // Passed to ReadCheatFile and ParseCodeText, and set as the database's CodeSystem on export.
    std::uint32_t system;
    CheatFileForm own;   // the console's own form
    // Each '+' marks a line break, so one string can hold a code of several lines.
    const char* lines;   // joined by '+'
    const char* reason;  // empty: both take it
};

// A file of the form holding one code "C" of the lines.
std::string FileOf(CheatFileForm form, const std::string& lines) {
    // The wrappers for one code named "C": head opens the file and the code, between replaces each
    // '+', and tail closes the code. RetroArch keeps '+' as its own separator inside the quoted
    // cheat0_code, while the other forms put each line on its own row, with mupen64plus indenting
    // code lines by two spaces.
    const struct {
        CheatFileForm form;
        const char* head;
        const char* between;
        const char* tail;
    } shapes[] = {
        {CheatFileForm::RetroArch, "cheats = 1\ncheat0_desc = \"C\"\ncheat0_code = \"", "+",
         "\"\n"},
        {CheatFileForm::Mupen64Plus, "crc 1-2-C:45\ngn G\n cn C\n  ", "\n  ", "\n"},
        {CheatFileForm::Pcsxr, "[C]\n", "\n", "\n"},
        {CheatFileForm::Mgba, "!GSAv1 raw\n# C\n", "\n", "\n"},
    };
    for (const auto& s : shapes) {
        if (s.form == form) {
            std::string text = s.head;
            // Example: lines "A+B" for Pcsxr become "[C]\nA\nB\n", and for RetroArch stay "A+B"
            // inside the quotes.
            for (const char c : lines) {
                text += c == '+' ? std::string(s.between) : std::string(1, c);
            }
            return text + s.tail;
        }
    }
    // A form with no wrapper in the table yields an empty text.
    return {};
}

TEST(RetroArchForm, ImportTakesTheConsoleFormsRules) {
    const ConsoleCase cases[] = {
        {"N64: a 1-byte test in mupen64plus", SYSTEM_N64, CheatFileForm::Mupen64Plus,
         "D2123456 0001+80123456 0001", "type D2 tests 1 or 2 bytes in mupen64plus"},
        {"PS1: an 8-bit increment in PCSX-R", SYSTEM_PSX, CheatFileForm::Pcsxr, "20012345 0001",
         "type 20 changes 1 byte in PCSX-R but 4 bytes here"},
        {"PS1: a serial write of 16-bit steps in PCSX-R", SYSTEM_PSX, CheatFileForm::Pcsxr,
         "50000402 0000+80012345 0001", "type 50 repeats writes otherwise in PCSX-R"},
        {"N64: a value mupen64plus cuts to 16 bits", SYSTEM_N64, CheatFileForm::Mupen64Plus,
         "D0123456 0001+81123456 00010000", "line 2 has a 32-bit value; mupen64plus reads 16 bits"},
        {"PS1: a value PCSX-R cuts to 16 bits", SYSTEM_PSX, CheatFileForm::Pcsxr,
         "80012345 00010000", "line 1 has a 32-bit value; PCSX-R reads 16 bits"},
        {"N64: a guarded write", SYSTEM_N64, CheatFileForm::Mupen64Plus,
         "D0123456 0001+80123456 0001", ""},
        {"PS1: a write", SYSTEM_PSX, CheatFileForm::Pcsxr, "80012345 0063", ""},
        {"GBA: a write", SYSTEM_GBA_WRAM, CheatFileForm::Mgba, "02000008 0000004D", ""},
    };
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case runs against both the console's own form and RetroArch, so both must agree.
        for (const CheatFileForm form : {c.own, CheatFileForm::RetroArch}) {
            SCOPED_TRACE(CheatFileFormName(form));
            const CheatFileRead read = ReadCheatFile(form, c.system, FileOf(form, c.lines));
            // A reason comes back per code in skipped; a non-empty error would mean the whole file
            // was refused, which no case expects.
            ASSERT_EQ(read.error, "");
            // An empty reason marks a code that both forms accept.
            if (*c.reason == '\0') {
                EXPECT_EQ(read.codes.size(), 1u);
                EXPECT_TRUE(read.skipped.empty());
                continue;
            }
            EXPECT_TRUE(read.codes.empty());
            ASSERT_EQ(read.skipped.size(), 1u);
            // The reason is matched as a substring, so a case holds only the telling part of the
            // message; the full reason is printed on a mismatch.
            EXPECT_NE(read.skipped[0].reason.find(c.reason), std::string::npos)
                << read.skipped[0].reason;
        }
    }
}

TEST(RetroArchForm, ExportTakesTheConsoleFormsRules) {
    const ConsoleCase cases[] = {
        {"N64: a 32-bit value", SYSTEM_N64, CheatFileForm::Mupen64Plus, "81123456 00010000",
         "line 1 has a 32-bit value; mupen64plus codes hold 16 bits"},
        {"N64: two activators in a row", SYSTEM_N64, CheatFileForm::Mupen64Plus,
         "D0123456 0001+D1123458 0002+80100000 0001", "followed by another"},
        {"N64: arithmetic", SYSTEM_N64, CheatFileForm::Mupen64Plus, "2C123456 0001",
         "type 2C is not among the types exported to mupen64plus"},
        {"PS1: a 32-bit value", SYSTEM_PSX, CheatFileForm::Pcsxr, "80012345 00010000",
         "line 1 has a 32-bit value; PCSX-R codes hold 16 bits"},
        {"PS1: a 32-bit add", SYSTEM_PSX, CheatFileForm::Pcsxr, "20123456 0001",
         "type 20 is not among the types exported to PCSX-R"},
        {"GBA: an address outside IRAM", SYSTEM_GBA_IRAM, CheatFileForm::Mgba, "02001234 000000FF",
         "outside Gameboy Advance IRAM (0300)"},
        {"N64: a write", SYSTEM_N64, CheatFileForm::Mupen64Plus, "80100000 0001", ""},
        {"PS1: a guarded write", SYSTEM_PSX, CheatFileForm::Pcsxr, "D0012000 0001+80012002 0005",
         ""},
        {"GBA: a write", SYSTEM_GBA_WRAM, CheatFileForm::Mgba, "02000000 00000001", ""},
    };
    // A default N64RomId is passed to every write.
    const N64RomId rom;
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.lines;
        // ParseCodeText takes one code line per text line, so the '+' separators become newlines.
        std::replace(text.begin(), text.end(), '+', '\n');
        const ParsedCode parsed = ParseCodeText(c.system, text);
        // A parse failure stops the case here, so any refusal seen below comes from the export and
        // not from the parser.
        ASSERT_EQ(parsed.message, "");
        auto db = NewCheatDB();
        db->CodeSystem = c.system;
        // Slot 0 becomes the only code, named "C".
        std::strcpy(db->Codes[0].CodeName, "C");
        db->Codes[0].NumLines = parsed.lines.NumLines;
        CheatCode& code = db->Codes[0];
        // The line arrays are copied whole, sized by the code's own arrays; NumLines says how many
        // entries are used.
        std::memcpy(code.LineType, parsed.lines.LineType, sizeof code.LineType);
        std::memcpy(code.LineAddress, parsed.lines.LineAddress, sizeof code.LineAddress);
        std::memcpy(code.LineValue, parsed.lines.LineValue, sizeof code.LineValue);
        for (const CheatFileForm form : {c.own, CheatFileForm::RetroArch}) {
            SCOPED_TRACE(CheatFileFormName(form));
            const CheatFileWrite out = WriteCheatFile(form, *db, false, &rom);
            ASSERT_EQ(out.error, "");
            // An empty reason means the one code must be written with nothing refused.
            if (*c.reason == '\0') {
                EXPECT_EQ(out.written, 1);
                EXPECT_TRUE(out.refused.empty());
                continue;
            }
            EXPECT_EQ(out.written, 0);
            // Exactly one refusal is expected, and its reason must contain the case's text.
            ASSERT_EQ(out.refused.size(), 1u);
            EXPECT_NE(out.refused[0].reason.find(c.reason), std::string::npos)
                << out.refused[0].reason;
        }
    }
}

}  // namespace
