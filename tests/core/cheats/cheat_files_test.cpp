/*
 * Tests importing cheat files in other emulators' forms (RetroArch .cht, mupen64plus cheat text,
 * PCSX-R, mGBA .cheats) into the code database, and exporting the database back to those forms.
 * The fixture writes each text to a temporary file and calls ImportCodes, which reports the form
 * it recognised and the codes it passed over in an ImportReport. ExportCodes lists the codes it
 * refused in an ExportReport. An import is all or nothing: a damaged file, another system's codes
 * or too little room leave every byte of the database and the changed flag as they were. The
 * mupen64plus export reads the game's identity from a ROM header built by rom().
 */
#include "core/cheats/cheat_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/base/fixed_text.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/config.h"
#include "support/temp_dir.h"

namespace {

struct CheatFiles : ::testing::Test {
    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<CheatDBData> db = NewCheatDB();
    // ImportCodes sets this to 1 when it adds codes; the damaged-file cases reset it to 0 and
    // expect it to stay 0.
    std::uint8_t changed = 0;
    ImportReport imported;
    ExportReport exported;

    // The file is written in binary mode, so CR LF inputs reach the parser exactly as given.
    std::string put(const std::string& name, const std::string& text) {
        std::ofstream(dir.file(name), std::ios::binary) << text;
        return dir.file(name);
    }
    // Always overwrites the file "in". game names the game to take from a multi-game mupen64plus
    // file, and the remaining arguments are passed empty.
    int import(std::uint32_t system, const std::string& text, std::string_view game = {}) {
        return ImportCodes(dialogs, *db, changed, system, put("in", text), std::nullopt, game, {},
                           imported);
    }
    // The old output is removed first, so a refused export that writes nothing cannot be mistaken
    // for the previous file. A refusal returns the last message prefixed with "(refused) ".
    std::string exportText(CheatFileForm form, bool ticked = false, const std::string& rom = {}) {
        std::filesystem::remove(dir.file("out"));
        if (ExportCodes(dialogs, *db, form, ticked, dir.file("out"), rom, exported) == 0) {
            return "(refused) " + dialogs.lastText();
        }
        std::ifstream in(dir.file("out"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A big-endian (.z64) ROM header whose CRCs and country mupen64plus names the game by.
    std::string rom(const std::string& name = {}) {
        // The header is 64 zero bytes. replace overwrites name.size() bytes at 0x20, so the string
        // keeps its length and an empty name leaves that field zero.
        std::string head(64, '\0');
        const unsigned char bytes[] = {0x80, 0x37, 0x12, 0x40};
        std::memcpy(head.data(), bytes, 4);
        head.replace(0x20, name.size(), name);  // the header's name field
        const unsigned char crc[] = {0x12, 0x34, 0xAB, 0xCD, 0x00, 0x00, 0x00, 0x7F};
        // These eight bytes and the country byte 'E' at 0x3E are what the exported line shows as
        // crc 1234ABCD-0000007F-C:45, since 'E' is 0x45.
        std::memcpy(head.data() + 0x10, crc, 8);
        head[0x3E] = 'E';
        return put("game.z64", head);
    }
};

struct RoundTrip {
    const char* name;
    CheatFileForm form;
    std::uint32_t system;
    const char* text;  // exactly as this program writes it
    // The number of codes that ImportCodes must report for the text.
    int codes;
};

// Each text is exactly what ExportCodes writes, so an import followed by an export must reproduce
// it byte for byte.
const RoundTrip kRoundTrips[] = {
    {"RetroArch N64, a UTF-8 name, an activator", CheatFileForm::RetroArch, SYSTEM_N64,
     "cheats = 3\n\n"
     "cheat0_desc = \"Infinite Lives\"\n"
     "cheat0_code = \"8033B21E 0008+8033B21F 0063\"\n"
     "cheat0_enable = true\n\n"
     "cheat1_desc = \"Zeit \xE2\x88\x9E \xC3\xBC\"\n"
     "cheat1_code = \"D0123456 0001+81100000 FFFF\"\n"
     "cheat1_enable = false\n\n"
     "cheat2_desc = \"Moon Jump\"\n"
     "cheat2_code = \"81123456 5678\"\n"
     "cheat2_enable = true\n\n",
     3},
    {"RetroArch GBA", CheatFileForm::RetroArch, SYSTEM_GBA_WRAM,
     "cheats = 1\n\ncheat0_desc = \"Lives\"\ncheat0_code = \"02000008 0000004D\"\n"
     "cheat0_enable = true\n\n",
     1},
    {"RetroArch PS2 (any system travels in a .cht)", CheatFileForm::RetroArch, SYSTEM_PS2,
     "cheats = 1\n\ncheat0_desc = \"Money\"\ncheat0_code = \"20ABCDEF 0001869F\"\n"
     "cheat0_enable = false\n\n",
     1},
    {"mupen64plus, notes over two lines", CheatFileForm::Mupen64Plus, SYSTEM_N64,
     "crc 1234ABCD-0000007F-C:45\ngn Test Game\n cn Lives\\Player 1\n  cd Hold on\n  cd tight\n"
     "  8033B21E 0008\n cn Time\n  D0123456 0001\n  81100000 FFFF\n",
     2},
    {"PCSX-R", CheatFileForm::Pcsxr, SYSTEM_PSX,
     "[*Infinite HP]\n80012345 0063\n\n[Max Gold]\n30012346 00FF\nD0012000 0001\n80012002 0005\n\n",
     2},
    {"mGBA .cheats", CheatFileForm::Mgba, SYSTEM_GBA_WRAM,
     "!GSAv1 raw\n# Lives\n02000008 0000004D\n!disabled\n!GSAv1 raw\n# Timer\n"
     "12000010 0000FFFF\nD2000020 00000001\n02000021 00000001\n",
     2},
};

TEST_F(CheatFiles, ImportThenExportGivesBackTheSameFile) {
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        // Each round trip starts from an empty database, so the file's codes land in slot 0 onward
        // and the file's system is taken as the database's.
        db = NewCheatDB();
        ASSERT_EQ(import(c.system, c.text), c.codes) << dialogs.lastText();
        // Every code in these texts can run here, so none is passed over.
        EXPECT_TRUE(imported.skipped.empty());
        EXPECT_EQ(imported.form, c.form);
        EXPECT_EQ(db->CodeSystem, c.system);
        EXPECT_EQ(changed, 1);
        // Only the mupen64plus form needs the ROM, for its crc line; the other forms get an empty
        // path.
        EXPECT_EQ(exportText(c.form, false, c.form == CheatFileForm::Mupen64Plus ? rom() : ""),
                  c.text);
    }
}

TEST_F(CheatFiles, ImportedCodesHoldTheLinesNamesFlagsAndNotes) {
    // The mupen64plus sample holds two codes, the first with notes on two cd lines.
    ASSERT_EQ(import(SYSTEM_N64, kRoundTrips[3].text), 2);
    EXPECT_EQ(FieldText(db->GameName), "Test Game");  // an empty database takes the file's
    const CheatCode& lives = db->Codes[0];
    EXPECT_EQ(FieldText(lives.CodeName), "Lives\\Player 1");
    // Each cd line becomes one line of the notes, joined by a newline.
    EXPECT_EQ(FieldText(lives.CodeNotes), "Hold on\ntight");
    EXPECT_EQ(lives.Enabled, 0u);  // mupen64plus keeps no flags
    ASSERT_EQ(lives.NumLines, 1);
    EXPECT_EQ(lives.LineType[0], 0x80);
    EXPECT_EQ(lives.LineAddress[0], 0x33B21Eu);
    EXPECT_EQ(lives.LineValue[0], 8u);

    db = NewCheatDB();
    ASSERT_EQ(import(SYSTEM_N64, kRoundTrips[0].text), 3);
    // The .cht enable flags carry over: true for cheat0 and false for cheat1.
    EXPECT_EQ(db->Codes[0].Enabled, 1u);
    EXPECT_EQ(db->Codes[1].Enabled, 0u);
    EXPECT_EQ(db->Codes[2].LineValue[0], 0x5678u);
    // Ticked codes only.
    EXPECT_EQ(exportText(CheatFileForm::RetroArch, true),
              "cheats = 2\n\ncheat0_desc = \"Infinite Lives\"\n"
              "cheat0_code = \"8033B21E 0008+8033B21F 0063\"\ncheat0_enable = true\n\n"
              "cheat1_desc = \"Moon Jump\"\ncheat1_code = \"81123456 5678\"\n"
              "cheat1_enable = true\n\n");
}

// Files as players have them: CR LF, RetroArch's own fields, lower case, no blanks, comments,
// VBA lines. Each reads as the file this program would write for the same codes.
TEST_F(CheatFiles, RealLookingFilesReadAsTheirCanonicalForm) {
    // Each text must import as one code and export in its canonical form. Together they show what
    // the reader normalises: line endings, lower-case or run-together hex, extra RetroArch keys,
    // quoted values, key order, comments and the VBA address:value form.
    const struct {
        const char* name;
        std::uint32_t system;
        const char* text;
        const char* canonical;
    } cases[] = {
        {"RetroArch with CR LF and its memory-search fields", SYSTEM_N64,
         "cheats = 1\r\n\r\ncheat0_address = 0\r\ncheat0_big_endian = false\r\n"
         "cheat0_code = \"8033b21e0008+8033B21F 0063\"\r\ncheat0_desc = \"Infinite Lives\"\r\n"
         "cheat0_enable = true\r\ncheat0_handler = 0\r\n",
         "cheats = 1\n\ncheat0_desc = \"Infinite Lives\"\n"
         "cheat0_code = \"8033B21E 0008+8033B21F 0063\"\ncheat0_enable = true\n\n"},
        {"as RetroArch 1.14 saves it: every value quoted, keys sorted, the count last",
         SYSTEM_GBA_WRAM,
         "cheat0_address = \"0\"\ncheat0_address_bit_position = \"0\"\n"
         "cheat0_big_endian = \"false\"\ncheat0_cheat_type = \"1\"\n"
         "cheat0_code = \"22000008 0000004D\"\ncheat0_desc = \"Copy\"\n"
         "cheat0_enable = \"true\"\ncheat0_handler = \"0\"\n"
         "cheat0_memory_search_size = \"3\"\ncheat0_repeat_add_to_address = \"1\"\n"
         "cheat0_repeat_add_to_value = \"0\"\ncheat0_repeat_count = \"1\"\n"
         "cheat0_rumble_port = \"0\"\ncheat0_value = \"0\"\ncheats = \"1\"\n",
         "cheats = 1\n\ncheat0_desc = \"Copy\"\ncheat0_code = \"22000008 0000004D\"\n"
         "cheat0_enable = true\n\n"},
        {"mupen64plus with CR LF, comments and a UTF-8 name", SYSTEM_N64,
         "// mupencheat.txt\r\ncrc 1234ABCD-0000007F-C:45\r\ngn Test Game\r\n//----\r\n"
         " cn Leben \xE2\x88\x9E\r\n  8033b21e 0008\r\n",
         "crc 1234ABCD-0000007F-C:45\ngn Test Game\n cn Leben \xE2\x88\x9E\n  8033B21E 0008\n"},
        {"PCSX-R with comments and CR LF", SYSTEM_PSX,
         "# saved by PCSX-R\r\n[*Infinite HP]\r\n80012345 0063\r\n",
         "[*Infinite HP]\n80012345 0063\n\n"},
        {"mGBA with a VBA line", SYSTEM_GBA_WRAM, "!GSAv1 raw\n# Lives\n02000008:4D\n",
         "!GSAv1 raw\n# Lives\n02000008 0000004D\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db = NewCheatDB();
        ASSERT_EQ(import(c.system, c.text), 1) << dialogs.lastText();
        // The form comes from what the import recognised, not from the case.
        EXPECT_EQ(exportText(imported.form, false,
                             imported.form == CheatFileForm::Mupen64Plus ? rom() : ""),
                  c.canonical);
    }
}

// Damaged files: a clear message, and the database exactly as it was.
TEST_F(CheatFiles, DamagedFilesAreRefusedWholeAndChangeNothing) {
    // 300 bytes, past the 255 bytes a code name holds.
    const std::string longName(300, 'x');
    // Each message is a fragment looked for in the last text shown. Every case must be refused
    // whole, before any code is added.
    const struct {
        const char* name;
        std::uint32_t system;
        std::string text;
        const char* message;
    } cases[] = {
        {"no count", SYSTEM_N64, "cheat0_desc = \"A\"\ncheat0_code = \"80123456 0001\"\n",
         "it has no \"cheats = N\" line"},
        {"numbered beyond the count", SYSTEM_N64,
         "cheats = 1\ncheat1_desc = \"A\"\ncheat1_code = \"80123456 0001\"\n",
         "cheat1 is numbered beyond \"cheats = 1\""},
        {"a gap in the numbering", SYSTEM_N64,
         "cheats = 2\ncheat1_desc = \"A\"\ncheat1_code = \"80123456 0001\"\n",
         "there is no cheat0_code (the numbering has a gap)"},
        {"a key given twice", SYSTEM_N64,
         "cheats = 1\ncheat0_code = \"80123456 0001\"\ncheat0_code = \"80123456 0002\"\n",
         "line 3: cheat0_code is given twice"},
        {"an over-long name", SYSTEM_N64,
         "cheats = 1\ncheat0_desc = \"" + longName + "\"\ncheat0_code = \"80123456 0001\"\n",
         "the name of code 1 is 300 bytes long; a code name holds at most 255"},
        {"an unclosed quote", SYSTEM_N64, "cheats = 1\ncheat0_code = \"80123456 0001\n",
         "line 2: the quote after cheat0_code is never closed"},
        {"a flag that is not true or false", SYSTEM_N64,
         "cheats = 1\ncheat0_code = \"80123456 0001\"\ncheat0_enable = yes\n",
         "cheat0_enable is \"yes\", not true or false"},
        {"a count that is no number", SYSTEM_N64, "cheats = two\n", "is not one count of codes"},
        {"mupen64plus: a code line before its name", SYSTEM_N64,
         "crc 1-2-C:45\ngn G\n  80123456 0001\n", "line 3 comes before the first \"cn\" line"},
        {"mupen64plus: several games, none named", SYSTEM_N64,
         "crc 1-2-C:45\ngn A\n cn X\n  80123456 0001\ncrc 3-4-C:45\ngn B\n cn Y\n"
         "  80123456 0001\n",
         "it holds the codes of 2 games"},
        {"mGBA: an over-long name", SYSTEM_GBA_WRAM,
         "!GSAv1 raw\n# " + longName + "\n02000000 00000001\n",
         "the name of code 1 is 300 bytes long"},
        {"PCSX-R: a code line before any name", SYSTEM_PSX, "80012345 0063\n[A]\n",
         "line 1 comes before the first [name] line"},
        {"an emulator's file for another console", SYSTEM_N64, "[A]\n80012345 0063\n",
         "a PCSX-R cheat file holds no Nintendo 64 codes"},
        {"not a cheat file", SYSTEM_N64, "hello\n", "is not a cheat file this program reads"},
        {"empty", SYSTEM_N64, "", "That file is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db = NewCheatDB();
        db->CodeSystem = c.system;
        // A code already in slot 0 lets the byte comparison show that a refused import neither
        // overwrote it nor cleared it.
        std::strcpy(db->Codes[0].CodeName, "Kept");
        db->Codes[0].NumLines = 1;
        auto before = NewCheatDB();
        std::memcpy(before.get(), db.get(), sizeof *before);
        changed = 0;
        EXPECT_EQ(import(c.system, c.text), 0);
        // Only a fragment is matched, since the full message also names the file.
        EXPECT_NE(dialogs.lastText().find(c.message), std::string::npos) << dialogs.lastText();
        EXPECT_EQ(std::memcmp(before.get(), db.get(), sizeof *before), 0);
        EXPECT_EQ(changed, 0);
    }
}

TEST_F(CheatFiles, CodesThatCannotRunHereArePassedOverWithTheirReason) {
    // Each file holds Bad and then Good, and only Bad cannot run here, so the import goes on with
    // Good alone.
    const struct {
        const char* name;
        std::uint32_t system;
        const char* text;
        const char* reason;
    } cases[] = {
        {"a line of the wrong length", SYSTEM_N64,
         "cheats = 2\ncheat0_desc = \"Bad\"\ncheat0_code = \"8012345 01\"\n"
         "cheat1_desc = \"Good\"\ncheat1_code = \"80123456 0001\"\n",
         "N64 and PS1 codes are 12 or 16 digits long, you dumb son of a bitch. (ParseCode)"},
        {"RetroArch's own memory cheat", SYSTEM_N64,
         "cheats = 2\ncheat0_desc = \"Bad\"\ncheat0_handler = 1\ncheat0_address = 4\n"
         "cheat1_desc = \"Good\"\ncheat1_code = \"80123456 0001\"\n",
         "a RetroArch memory cheat (cheat0_handler = 1)"},
        {"a type the engine passes over", SYSTEM_GBA_WRAM,
         "cheats = 2\ncheat0_desc = \"Bad\"\ncheat0_code = \"32000000 00000001\"\n"
         "cheat1_desc = \"Good\"\ncheat1_code = \"02000000 00000001\"\n",
         "line 1: type 3 does nothing in this program's Gameboy Advance WRAM (0200) codes"},
        {"mupen64plus options", SYSTEM_N64,
         "crc 1-2-C:45\ngn G\n cn Bad\n  8013CD0E ???? 0001:\"1 Lap\"\n cn Good\n"
         "  80123456 0001\n",
         "its value is picked from options"},
        {"mupen64plus's 1-byte not-equal", SYSTEM_N64,
         "crc 1-2-C:45\ngn G\n cn Bad\n  D2123456 0001\n  80123456 0001\n cn Good\n"
         "  80123456 0001\n",
         "type D2 tests 1 or 2 bytes in mupen64plus but 4 or 8 bytes here"},
        {"mupen64plus's boot-time write", SYSTEM_N64,
         "crc 1-2-C:45\ngn G\n cn Bad\n  F1000318 0040\n cn Good\n  80123456 0001\n",
         "type F1 does nothing in this program's Nintendo 64 codes"},
        {"PCSX-R's 8-bit increment", SYSTEM_PSX, "[Bad]\n20012345 0001\n[Good]\n80012345 0001\n",
         "type 20 changes 1 byte in PCSX-R but 4 bytes here"},
        {"mGBA encrypted codes", SYSTEM_GBA_WRAM,
         "!GSAv1\n# Bad\n1A2B3C4D 5E6F7A8B\n!reset\n!GSAv1 raw\n# Good\n02000000 00000001\n",
         "its lines are for \"GSAv1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db = NewCheatDB();
        // Good lands in slot 0 because the passed-over code takes no slot, which leaves slot 1
        // empty.
        ASSERT_EQ(import(c.system, c.text), 1) << dialogs.lastText();
        EXPECT_EQ(FieldText(db->Codes[0].CodeName), "Good");
        EXPECT_EQ(db->Codes[1].NumLines, 0);
        ASSERT_EQ(imported.skipped.size(), 1u);
        EXPECT_EQ(imported.skipped[0].name, "Bad");
        EXPECT_NE(imported.skipped[0].reason.find(c.reason), std::string::npos)
            << imported.skipped[0].reason;
        // The report text lists each passed-over code as its name, a colon and its reason.
        EXPECT_NE(ImportReportText(imported, "F").find("Bad: " + imported.skipped[0].reason),
                  std::string::npos);
    }
}

// Lines that are a code's data, not codes, are not judged as codes: a serial write's words, up to
// the code's last line however many words it asks for.
TEST_F(CheatFiles, DataLinesAreNotTakenForCodes) {
    // The second line is read as the serial write's data, so it is never judged as a code of type
    // FF and nothing is passed over.
    EXPECT_EQ(import(SYSTEM_N64, "cheats = 1\ncheat0_code = \"60100000 FFFFFFFF+FF000000 0000\"\n"),
              1)
        << dialogs.lastText();
    EXPECT_TRUE(imported.skipped.empty());
    db = NewCheatDB();
    // Here the third line is read as a code and refused as type F. Since this is the file's only
    // code, the import brings in nothing and returns 0.
    EXPECT_EQ(import(SYSTEM_PS2,
                     "cheats = 1\ncheat0_code = \"40100000 00030001+F0000005 "
                     "00000001+F0000000 00000000\"\n"),
              0);
    EXPECT_NE(dialogs.lastText().find("line 3: type F does nothing"), std::string::npos)
        << dialogs.lastText();
}

TEST_F(CheatFiles, AnImportThatDoesNotFitWholeChangesNothing) {
    // Another system's codes.
    ASSERT_EQ(import(SYSTEM_N64, kRoundTrips[0].text), 3);
    auto before = NewCheatDB();
    std::memcpy(before.get(), db.get(), sizeof *before);
    // PS1 codes are refused as a whole by an N64 database.
    EXPECT_EQ(import(SYSTEM_PSX, kRoundTrips[4].text), 0);
    EXPECT_NE(dialogs.lastText().find("The database holds Nintendo 64 codes"), std::string::npos);
    // Room for two of three codes.
    for (int slot = 3; slot < MAX_CODES - 2; ++slot) {
        db->Codes[slot].NumLines = 1;
    }
    std::memcpy(before.get(), db.get(), sizeof *before);
    // Three codes with two free slots: the import is refused and none of the three is added.
    EXPECT_EQ(import(SYSTEM_N64, kRoundTrips[0].text), 0);
    EXPECT_NE(dialogs.lastText().find("room for 2 more"), std::string::npos);
    EXPECT_EQ(std::memcmp(before.get(), db.get(), sizeof *before), 0);
    // A file whose every code is passed over imports nothing and says why.
    db = NewCheatDB();
    // The file's only code is passed over, so the import returns 0 and the message gives its
    // reason.
    EXPECT_EQ(import(SYSTEM_PSX, "[Bad]\n20012345 0001\n"), 0);
    EXPECT_NE(dialogs.lastText().find("Bad: line 1: type 20"), std::string::npos);
    EXPECT_EQ(db->Codes[0].NumLines, 0);
}

TEST_F(CheatFiles, ExportRefusesPerCodeWhatTheTargetFormCannotRunAlike) {
    const struct {
        const char* name;
        CheatFileForm form;
        std::uint32_t system;
        const char* codes;  // a RetroArch file: "Good" and "Bad"
        const char* reason;
    } cases[] = {
        {"mupen64plus: arithmetic", CheatFileForm::Mupen64Plus, SYSTEM_N64, "2C123456 0001",
         "type 2C is not among the types exported to mupen64plus, those known to run there as "
         "here (80, 81, 88, 89, A0, A1, A8, A9, D0, D1)"},
        {"mupen64plus: a 32-bit value", CheatFileForm::Mupen64Plus, SYSTEM_N64, "81123456 00010000",
         "has a 32-bit value"},
        {"mupen64plus: two activators in a row", CheatFileForm::Mupen64Plus, SYSTEM_N64,
         "D0123456 0001+D1123458 0002+80100000 0001", "followed by another"},
        {"PCSX-R: 4-byte arithmetic", CheatFileForm::Pcsxr, SYSTEM_PSX, "2C123456 0001",
         "type 2C is not among the types exported to PCSX-R"},
        {"mGBA: an address outside WRAM", CheatFileForm::Mgba, SYSTEM_GBA_WRAM, "00001234 000000FF",
         "outside Gameboy Advance WRAM (0200)"},
        {"RetroArch GBA: an address outside IRAM", CheatFileForm::RetroArch, SYSTEM_GBA_IRAM,
         "02001234 000000FF", "outside Gameboy Advance IRAM (0300)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db = NewCheatDB();
        // Good must be valid for the system, so the export has something to write besides Bad.
        const std::string good = c.system == SYSTEM_GBA_WRAM   ? "02000000 00000001"
                                 : c.system == SYSTEM_GBA_IRAM ? "03000000 00000001"
                                                               : "80100000 0001";
        // Good comes in through a one-code .cht, so slot 0 is filled the normal way.
        ASSERT_EQ(import(c.system,
                         "cheats = 1\ncheat0_desc = \"Good\"\ncheat0_code = \"" + good + "\"\n"),
                  1)
            << dialogs.lastText();
        // "Bad" as typed on the Cheat page: an import may refuse what the page takes.
        std::string typed = c.codes;
        // The page takes one line per row, so the file's '+' separators become newlines.
        std::replace(typed.begin(), typed.end(), '+', '\n');
        // Parsed straight from text, Bad skips the import checks and reaches the database even
        // where an import would pass it over.
        const ParsedCode parsed = ParseCodeText(c.system, typed);
        ASSERT_EQ(parsed.message, "");
        CheatCode& bad = db->Codes[1];
        std::strcpy(bad.CodeName, "Bad");
        bad.NumLines = parsed.lines.NumLines;
        std::memcpy(bad.LineType, parsed.lines.LineType, sizeof bad.LineType);
        std::memcpy(bad.LineAddress, parsed.lines.LineAddress, sizeof bad.LineAddress);
        std::memcpy(bad.LineValue, parsed.lines.LineValue, sizeof bad.LineValue);
        const std::string out =
            exportText(c.form, false, c.form == CheatFileForm::Mupen64Plus ? rom() : "");
        // The output must hold Good and no trace of Bad.
        EXPECT_NE(out.find("Good"), std::string::npos) << out;
        EXPECT_EQ(out.find("Bad"), std::string::npos) << out;
        // Exactly one refusal, Bad's, whose reason names the rule it breaks.
        ASSERT_EQ(exported.refused.size(), 1u);
        EXPECT_NE(exported.refused[0].reason.find(c.reason), std::string::npos)
            << exported.refused[0].reason;
    }
    // A name a .cht cannot quote; nothing left to write writes no file.
    db = NewCheatDB();
    ASSERT_EQ(import(SYSTEM_N64, "cheats = 1\ncheat0_code = \"80100000 0001\"\n"), 1);
    // A double quote in the name leaves nothing writable, so the export writes no file and returns
    // 0.
    std::strcpy(db->Codes[0].CodeName, "Say \"hi\"");
    EXPECT_EQ(exportText(CheatFileForm::RetroArch),
              "(refused) No code can be written as a RetroArch .cht.\n  Say \"hi\": its name "
              "holds a double quote, which a .cht value cannot hold\nNothing was exported. "
              "(ExportCodes)");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
    // The emulators' own files hold their console's codes only; mupen64plus needs the ROM.
    EXPECT_NE(exportText(CheatFileForm::Pcsxr).find("a PCSX-R cheat file holds no Nintendo 64"),
              std::string::npos);
    db->CodeSystem = 3;  // a loaded file may hold any number
    // 3 names no system that has codes, so the RetroArch export refuses it.
    EXPECT_NE(exportText(CheatFileForm::RetroArch).find("the database's system (3) has no code"),
              std::string::npos);
    db->CodeSystem = SYSTEM_N64;
    // No ROM path is given here.
    EXPECT_NE(exportText(CheatFileForm::Mupen64Plus).find("give the game's ROM file"),
              std::string::npos);
    // A five-byte file holds no ROM header.
    EXPECT_NE(exportText(CheatFileForm::Mupen64Plus, false, put("not.z64", "hello"))
                  .find("is not a Nintendo 64 ROM"),
              std::string::npos);
}

// A database without a game name exports the name the ROM's header gives, and a ROM without
// one a bare "gn"; either file comes back in.
TEST_F(CheatFiles, MupenPlusExportWithoutAGameNameComesBack) {
    // A header name with trailing blanks exports trimmed, and an empty one gives a bare gn line.
    const struct {
        std::string header;  // the ROM's name field
        const char* gn;
    } cases[] = {
        {"SUPER GAME          ", "gn SUPER GAME\n"},
        {"", "gn \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gn);
        db = NewCheatDB();
        // The import comes from a .cht, which has no gn line, so the game name stays empty.
        ASSERT_EQ(import(SYSTEM_N64,
                         "cheats = 1\ncheat0_desc = \"Lives\"\ncheat0_code = \"80123456 "
                         "0001\"\n"),
                  1);
        ASSERT_EQ(FieldText(db->GameName), "");
        const std::string out = exportText(CheatFileForm::Mupen64Plus, false, rom(c.header));
        // The name line follows the crc line, which ends in C:45 from rom()'s country byte, and
        // the code's cn line comes right after it.
        EXPECT_NE(out.find("C:45\n" + std::string(c.gn) + " cn Lives\n"), std::string::npos) << out;
        db = NewCheatDB();
        ASSERT_EQ(import(SYSTEM_N64, out), 1) << dialogs.lastText();
        EXPECT_EQ(FieldText(db->Codes[0].CodeName), "Lives");
        // Strips the leading "gn " and the trailing newline. For "gn SUPER GAME\n", which is 14
        // bytes, substr(3, 10) gives "SUPER GAME"; for "gn \n" it gives the empty string.
        EXPECT_EQ(FieldText(db->GameName), std::string(c.gn).substr(3, std::strlen(c.gn) - 4));
    }
}

// A game asked for that the file does not hold is refused, naming both.
TEST_F(CheatFiles, MupenPlusFileRefusesAGameItDoesNotHold) {
    // Alpha has crc 1-2-C:45 and Beta has crc 3-4-C:45.
    const std::string one = "crc 1-2-C:45\ngn Alpha\n cn X\n  80123456 0001\n";
    const std::string two = one + "crc 3-4-C:45\ngn Beta\n cn Y\n  80123456 0001\n";
    const struct {
        std::string text;
        const char* game;
        const char* message;
    } cases[] = {
        {one, "Gamma", "it holds the codes of \"Alpha\" (crc 1-2-C:45) only, not of \"Gamma\""},
        {two, "Gamma",
         "it holds the codes of 2 games (\"Alpha\" (crc 1-2-C:45), \"Beta\" (crc 3-4-C:45)); "
         "name the one to import by its \"gn\" or \"crc\" line (none is \"Gamma\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        db = NewCheatDB();
        EXPECT_EQ(import(SYSTEM_N64, c.text, c.game), 0);
        EXPECT_NE(dialogs.lastText().find(c.message), std::string::npos) << dialogs.lastText();
        // A refused game adds nothing to slot 0.
        EXPECT_EQ(db->Codes[0].NumLines, 0);
    }
    // Matching the gn line ignores letter case: "alpha" picks Alpha.
    EXPECT_EQ(import(SYSTEM_N64, one, "alpha"), 1) << dialogs.lastText();
    db = NewCheatDB();
    // A crc line's text also picks the game; Beta's only code is Y.
    EXPECT_EQ(import(SYSTEM_N64, two, "3-4-C:45"), 1) << dialogs.lastText();
    EXPECT_EQ(FieldText(db->Codes[0].CodeName), "Y");
}

// The file Debian's mupen64plus ships: one game's codes out of hundreds, option codes passed over.
TEST_F(CheatFiles, MupenPlusOwnCheatFileImportsOneGame) {
    const std::string shipped = "/usr/share/games/mupen64plus/mupencheat.txt";
    // The file comes from the system's package; without it the test is skipped rather than failed.
    if (!std::filesystem::exists(shipped)) {
        GTEST_SKIP() << shipped << " is not installed (Debian package libmupen64plus2)";
    }
    ImportReport report;
    // The file holds many games and none is named, so nothing is imported.
    EXPECT_EQ(ImportCodes(dialogs, *db, changed, SYSTEM_N64, shipped, std::nullopt, {}, {}, report),
              0);
    EXPECT_NE(dialogs.lastText().find("name the one to import by its \"gn\" or \"crc\" line"),
              std::string::npos);
    // Naming one game imports its 6 codes that can run here.
    ASSERT_EQ(ImportCodes(dialogs, *db, changed, SYSTEM_N64, shipped, std::nullopt,
                          "AeroGauge (J) (V1.1)", {}, report),
              6)
        << dialogs.lastText();
    EXPECT_EQ(FieldText(db->Codes[0].CodeName), "No Damage\\Player 1");
    EXPECT_EQ(db->Codes[0].NumLines, 2);  // 50000402 0000, 8113D058 0000
    EXPECT_EQ(db->Codes[0].LineType[0], 0x50);
    // The game's other five codes are passed over, Laps Of Race first.
    EXPECT_EQ(report.skipped.size(), 5u);
    EXPECT_EQ(report.skipped[0].name, "Laps Of Race");
}

// Builds one header in .z64 order and derives the two other byte orders from it; each must give
// the same CRCs, country and name.
TEST(N64RomIds, AllThreeByteOrdersGiveTheSameId) {
    std::vector<std::uint8_t> z64(64, 0);
    const std::uint8_t start[] = {0x80, 0x37, 0x12, 0x40};
    std::copy(std::begin(start), std::end(start), z64.begin());
    const std::uint8_t crc[] = {0x80, 0xF4, 0x11, 0x31, 0x38, 0x46, 0x45, 0xF6};
    std::copy(std::begin(crc), std::end(crc), z64.begin() + 0x10);
    z64[0x3E] = 0x4A;
    // The read name is trimmed of the control byte and the blanks after it.
    const std::string name = "SUPER GAME\n         ";  // blanks after it, a stray control byte
    std::copy(name.begin(), name.end(), z64.begin() + 0x20);
    std::vector<std::uint8_t> v64 = z64, n64 = z64;
    // Swapping each byte pair gives the .v64 order.
    for (std::size_t i = 0; i < 64; i += 2) {
        std::swap(v64[i], v64[i + 1]);
    }
    // Reversing each 4-byte word gives the .n64 order.
    for (std::size_t i = 0; i < 64; i += 4) {
        std::reverse(n64.begin() + static_cast<long>(i), n64.begin() + static_cast<long>(i) + 4);
    }
    for (const auto& rom : {z64, v64, n64}) {
        N64RomId id;
        // An empty string means success; any text is an error message.
        ASSERT_EQ(ReadN64RomId(rom, id), "");
        EXPECT_EQ(id.crc1, 0x80F41131u);
        EXPECT_EQ(id.crc2, 0x384645F6u);
        EXPECT_EQ(id.country, 0x4A);
        EXPECT_EQ(id.name, "SUPER GAME");
    }
    N64RomId id;
    // A buffer one byte shorter than the 64 bytes used above gives an error.
    EXPECT_NE(ReadN64RomId(std::vector<std::uint8_t>(63, 0), id), "");
}

}  // namespace
