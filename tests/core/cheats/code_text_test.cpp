/*
 * Checks how typed cheat text becomes code lines and back again. ParseCodeText splits the text for
 * one system into type, address and value per line, or returns a single refusal message. ParseCode
 * runs that parse and stores the lines and notes into a slot of a CheatDBData, and it reports a
 * refusal as an error dialog. ShowCode renders a slot as text again. The round-trip test relies on
 * ShowCode output parsing back to the same lines, and RemoveChar and FindEmptyCode are checked on
 * their own.
 */
#include "core/cheats/code_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/platform/scripted_dialogs.h"
#include "core/settings/config.h"

namespace {

// A flat copy of one code line, so parsed results can be compared with == against expected
// vectors; the defaulted operator compares all three fields.
struct Line {
    std::uint32_t type, address, value;
    bool operator==(const Line&) const = default;
};

// Copies only the first NumLines entries, so leftover data past them is not seen here; the zero
// check in ValidLinesOfEverySystem covers that tail.
std::vector<Line> LinesOf(const CodeLines& lines) {
    std::vector<Line> out;
    for (int i = 0; i < lines.NumLines; ++i) {
        out.push_back({lines.LineType[i], lines.LineAddress[i], lines.LineValue[i]});
    }
    return out;
}

// Each copy ends in CRLF, so Repeat("80123456 0063", 50) is exactly 50 lines, and 51 copies reach
// the line limit.
std::string Repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line + "\r\n";
    }
    return text;
}

struct ValidCase {
    std::uint32_t system;
    std::string text;
    std::vector<Line> lines;
};

// The rows show how each system splits the digits. N64 and PS1 take two type digits and six
// address digits, so "80123456 0063" gives 0x80, 0x123456, 0x63; inner spaces are ignored, and the
// value may have 4 or 8 digits. PS2, GBA and DS take one type digit and seven address digits. PC
// takes 16 or 17 digits, and 17 digits give an eight-digit address such as 0xFFFFFFFF. Lowercase
// hex is accepted, blank or space-only lines are skipped, and both LF and CRLF end a line.
const ValidCase kValid[] = {
    {SYSTEM_N64, "80123456 0063", {{0x80, 0x123456, 0x63}}},
    {SYSTEM_N64, "8012 3456 00 63", {{0x80, 0x123456, 0x63}}},
    {SYSTEM_N64, "80123456 00000063", {{0x80, 0x123456, 0x63}}},
    {SYSTEM_PSX, "d0abcdef 1234abcd", {{0xD0, 0xABCDEF, 0x1234ABCD}}},
    {SYSTEM_PSX,
     "\n\n  \r\n300000FF 00FF\r\n\r\n \n C2000001 0002\n",
     {{0x30, 0xFF, 0xFF}, {0xC2, 0x01, 0x02}}},
    {SYSTEM_PS2, "20ABCDEF 00000001", {{0x2, 0x0ABCDEF, 0x1}}},
    {SYSTEM_GBA_WRAM, "D2001234 00000005", {{0xD, 0x2001234, 0x5}}},
    {SYSTEM_GBA_IRAM, "03001234 000000ff", {{0x0, 0x3001234, 0xFF}}},
    {SYSTEM_NDS,
     "6AAAAAAA BBBBBBBB\n00010001 00000010",
     {{0x6, 0xAAAAAAA, 0xBBBBBBBB}, {0x0, 0x0010001, 0x10}}},
    {SYSTEM_PC, "1FFFFFFFF 00000001", {{0x1, 0xFFFFFFFF, 0x1}}},
    {SYSTEM_PC, "10012345600000001", {{0x1, 0x00123456, 0x1}}},
    {SYSTEM_PC, "E0200010 00100000", {{0xE, 0x0200010, 0x00100000}}},
    {SYSTEM_N64, Repeat("80123456 0063", 50), std::vector<Line>(50, {0x80, 0x123456, 0x63})},
};

TEST(ParseCodeText, ValidLinesOfEverySystem) {
    for (const ValidCase& c : kValid) {
        const ParsedCode parsed = ParseCodeText(c.system, c.text);
        EXPECT_EQ(parsed.message, "") << c.text;
        EXPECT_EQ(LinesOf(parsed.lines), c.lines) << c.text;
        // Entries past NumLines must all be zero; ORing the three fields gives zero only when each
        // of them is zero.
        for (int i = parsed.lines.NumLines; i < MAX_CODE_LINES; ++i) {
            EXPECT_EQ(
                parsed.lines.LineType[i] | parsed.lines.LineAddress[i] | parsed.lines.LineValue[i],
                0u);
        }
    }
}

struct InvalidCase {
    std::uint32_t system;
    std::string text;
    const char* message;
};

// The tests compare these messages byte for byte, so any change of wording in the parser has to be
// matched here.
const char* const kPcLength =
    "PC codes are 16-17 digits long, you dumb son of a bitch. (ParseCode)";
const char* const kN64Length =
    "N64 and PS1 codes are 12 or 16 digits long, you dumb son of a bitch. (ParseCode)";
const char* const kPs2Length =
    "PS2/GBA codes are 16 digits long, you dumb son of a bitch. (ParseCode)";
const char* const kBadHex = "Bad code input. Hex motherfucker! Do you speak it? (ParseCode)";
const char* const kNoCodes = "No codes found. Enter codes to match the system type. (ParseCode)";
const char* const kMaxLines = "Max is 50 lines per code. (ParseCode)";

// One bad line refuses the whole text, as in the PSX row whose second line has 13 digits. Tabs are
// not dropped the way spaces are, so they count as bad hex. In the last two rows, "80123456 00GZ"
// passes the length check and fails on its digits before "xyz" is reached. When "xyz" comes first,
// it fails on length instead.
const InvalidCase kInvalid[] = {
    {SYSTEM_PC, "123456789012345", kPcLength},
    {SYSTEM_PC, "123456789012345678", kPcLength},
    {SYSTEM_N64, "80123456 006", kN64Length},
    {SYSTEM_N64, "80123456 00000063 0", kN64Length},
    {SYSTEM_PSX, "80123456 0063\n8012345600630", kN64Length},
    {SYSTEM_PS2, "80123456 0063", kPs2Length},
    {SYSTEM_GBA_WRAM, "02001234 000000FF0", kPs2Length},
    {SYSTEM_GBA_IRAM, "0200123", kPs2Length},
    {SYSTEM_NDS, "6AAAAAAA BBBBBBBB\n000W0001 00000000", kBadHex},
    {SYSTEM_N64, "80123456\t063", kBadHex},
    {SYSTEM_PC, "1FFFFFFFF 0000000G", kBadHex},
    {SYSTEM_N64, "0x123456 0063", kBadHex},
    {SYSTEM_N64, "", kNoCodes},
    {SYSTEM_N64, " \r\n\r\n   \n", kNoCodes},
    {3, "80123456 0063", kNoCodes},  // no notation: lines are passed over
    {SYSTEM_N64, Repeat("80123456 0063", 51), kMaxLines},
    // The line limit comes before the length check, the length before the digits.
    {SYSTEM_N64, Repeat("80123456 0063", 50) + "xyz", kMaxLines},
    {SYSTEM_N64, "80123456 00GZ\nxyz", kBadHex},
    {SYSTEM_N64, "xyz\n80123456 00GZ", kN64Length},
};

TEST(ParseCodeText, RefusalsGetTheirExactMessage) {
    for (const InvalidCase& c : kInvalid) {
        const ParsedCode parsed = ParseCodeText(c.system, c.text);
        EXPECT_EQ(parsed.message, c.message) << c.text;
    }
}

// Each valid text is stored through ParseCode, shown with ShowCode and parsed again, and the
// result must be the same lines. So the shown form has to stay within what ParseCodeText accepts,
// including in the 50-line case.
TEST(ParseCodeText, ShownTextParsesToTheSameLines) {
    for (const ValidCase& c : kValid) {
        auto db = NewCheatDB();
        db->CodeSystem = c.system;
        ScriptedDialogs dialogs;
        std::uint8_t changed = 0;
        ASSERT_EQ(ParseCode(dialogs, *db, changed, c.text, "", 0), 1) << c.text;
        const CodeView view = ShowCode(*db, 0);
        const ParsedCode again = ParseCodeText(c.system, view.codeText);
        EXPECT_EQ(again.message, "") << view.codeText;
        EXPECT_EQ(LinesOf(again.lines), c.lines) << view.codeText;
    }
}

// ShowCode writes one uppercase line per code line, each ending in CRLF, with a space between
// address and value. The 17-digit PC text "10012345600000001" parses to type 1 and address
// 0x123456 and is shown as "10123456 00000001". Address 0xFFFFFFFF keeps the 17-digit form.
TEST(ShowCode, DisplayForms) {
    struct Row {
        std::uint32_t system;
        std::string typed;
        std::string shown;
    };
    const Row rows[] = {
        {SYSTEM_N64, "80123456 00000063", "80123456 0063\r\n"},
        {SYSTEM_N64, "8012 3456 00 63", "80123456 0063\r\n"},
        {SYSTEM_PSX, "d0abcdef 1234abcd\n300000ff 00ff", "D0ABCDEF 1234ABCD\r\n300000FF 00FF\r\n"},
        {SYSTEM_PC, "1FFFFFFFF 00000001", "1FFFFFFFF 00000001\r\n"},
        {SYSTEM_PC, "10012345600000001", "10123456 00000001\r\n"},
        {SYSTEM_PS2, "20abcdef00000001", "20ABCDEF 00000001\r\n"},
        {SYSTEM_NDS, "0000000F 0000000F", "0000000F 0000000F\r\n"},
    };
    for (const Row& r : rows) {
        auto db = NewCheatDB();
        db->CodeSystem = r.system;
        ScriptedDialogs dialogs;
        std::uint8_t changed = 0;
        ASSERT_EQ(ParseCode(dialogs, *db, changed, r.typed, "", 4), 1) << r.typed;
        EXPECT_EQ(ShowCode(*db, 4).codeText, r.shown);
    }
}

// Slots outside the table, NO_CODE_SLOT among them, give result 0, not enabled, and no text.
TEST(ShowCode, NoSlotEmptySlotAndNotes) {
    auto db = NewCheatDB();
    db->CodeSystem = SYSTEM_N64;
    std::strcpy(db->Codes[2].CodeNotes, "notes");  // notes alone make no code
    for (int slot : {NO_CODE_SLOT, -1, 1001}) {
        const CodeView none = ShowCode(*db, slot);
        EXPECT_EQ(none.result, 0);
        EXPECT_FALSE(none.enabled);
        EXPECT_EQ(none.codeText + none.notesText, "");
    }
    // A slot with no lines gives result 1 and enabled, yet it shows no notes either, even though
    // slot 2 holds notes.
    const CodeView empty = ShowCode(*db, 2);
    EXPECT_EQ(empty.result, 1);
    EXPECT_TRUE(empty.enabled);
    EXPECT_EQ(empty.codeText + empty.notesText, "");

    ScriptedDialogs dialogs;
    std::uint8_t changed = 0;
    // The notes keep their CRLF line break exactly as typed.
    ASSERT_EQ(ParseCode(dialogs, *db, changed, "80123456 0063", "Infinite lives\r\nP1", 2), 1);
    const CodeView shown = ShowCode(*db, 2);
    EXPECT_EQ(shown.codeText, "80123456 0063\r\n");
    EXPECT_EQ(shown.notesText, "Infinite lives\r\nP1");
}

// Slot 7 starts named and enabled, so the tests can confirm that ParseCode replaces only the lines
// and the notes.
class ParseCodeStore : public ::testing::Test {
  protected:
    void SetUp() override {
        db->CodeSystem = SYSTEM_N64;
        std::strcpy(db->Codes[7].CodeName, "Lives");
        db->Codes[7].Enabled = 1;
    }
    std::unique_ptr<CheatDBData> db = NewCheatDB();
    ScriptedDialogs dialogs;
    std::uint8_t changed = 0;
};

TEST_F(ParseCodeStore, StoresLinesAndNotesKeepsNameAndEnabled) {
    // Twenty lines are stored first and then three, so the second store itself must clear entries
    // 3 onward rather than leave them from the first.
    ASSERT_EQ(ParseCode(dialogs, *db, changed, Repeat("81000000 FFFF", 20), "old", 7), 1);
    ASSERT_EQ(ParseCode(dialogs, *db, changed, Repeat("80123456 0063", 3), "new", 7), 1);
    const CheatCode& code = db->Codes[7];
    EXPECT_EQ(code.NumLines, 3);
    EXPECT_EQ(code.LineType[2], 0x80);
    for (int i = 3; i < MAX_CODE_LINES; ++i) {
        EXPECT_EQ(code.LineType[i] | code.LineAddress[i] | code.LineValue[i], 0u) << i;
    }
    EXPECT_STREQ(code.CodeNotes, "new");
    EXPECT_STREQ(code.CodeName, "Lives");
    EXPECT_EQ(code.Enabled, 1u);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

// Every refusal must return 0 and show exactly one dialog captioned Error. It must also leave the
// whole database byte-identical to the copy in before, and leave changed at 0. The row with a
// 7-digit address and NO_CODE_SLOT gets the length message, so the lines are checked before the
// slot.
TEST_F(ParseCodeStore, RefusalShowsOneErrorAndChangesNothing) {
    ASSERT_EQ(ParseCode(dialogs, *db, changed, "80123456 0063", "keep", 7), 1);
    // Cleared after the setup store, so any later nonzero value can only come from a refused call.
    changed = 0;
    auto before = NewCheatDB();
    std::memcpy(before.get(), db.get(), sizeof(CheatDBData));
    struct Row {
        std::string code;
        std::string notes;
        int slot;
        std::string message;
    };
    const Row rows[] = {
        {"80123456 006", "x", 7, kN64Length},
        {"80123456 0063", "x", NO_CODE_SLOT,
         "Select a code entry from the fucking list. (ParseCode)"},
        {"80123456 0063", "x", -1, "Select a code entry from the fucking list. (ParseCode)"},
        {"8012345 0063", "x", NO_CODE_SLOT, kN64Length},  // lines are checked first
        {"80123456 0063", std::string(1024, 'n'), 7,
         "Notes can hold at most 1023 bytes. (ParseCode)"},
    };
    for (const Row& r : rows) {
        dialogs.shown.clear();
        EXPECT_EQ(ParseCode(dialogs, *db, changed, r.code, r.notes, r.slot), 0);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, "Error");
        EXPECT_EQ(dialogs.shown[0].text, r.message);
        EXPECT_EQ(std::memcmp(before.get(), db.get(), sizeof(CheatDBData)), 0) << r.message;
        EXPECT_EQ(changed, 0);
    }
    // 1023 bytes of notes is the largest length accepted, one under the 1024 refused above.
    EXPECT_EQ(ParseCode(dialogs, *db, changed, "80123456 0063", std::string(1023, 'n'), 7), 1);
}

// RemoveChar drops every ch among the first length characters, terminates the result and returns
// its new length. For "a b c" with length 3, only "a b" is read, giving "ab" and 2.
TEST(RemoveChar, RemovesWithinLengthOnly) {
    struct Row {
        const char* text;
        int length;
        char ch;
        const char* want;
    };
    const Row rows[] = {
        {"8012 3456 00 63", 15, ' ', "801234560063"},
        {"a b c", 3, ' ', "ab"},  // what lies past length is cut off
        {"   ", 3, ' ', ""},
        {"abc", 0, 'a', ""},
        {"ab", 10, 'x', "ab"},  // the terminator ends the text before length
    };
    for (const Row& r : rows) {
        char buffer[32] = {};
        std::strcpy(buffer, r.text);
        EXPECT_EQ(RemoveChar(buffer, r.length, r.ch), static_cast<int>(std::strlen(r.want)));
        EXPECT_STREQ(buffer, r.want);
    }
}

// FindEmptyCode returns the lowest slot whose NumLines is 0, or NO_CODE_SLOT when every slot has
// lines. Here slot 5, which was cleared, is returned ahead of slot 900, which has a name but no
// lines.
TEST(FindEmptyCode, LowestSlotWithoutLines) {
    auto db = NewCheatDB();
    EXPECT_EQ(FindEmptyCode(*db), 0);
    for (CheatCode& code : db->Codes) {
        code.NumLines = 1;
    }
    EXPECT_EQ(FindEmptyCode(*db), NO_CODE_SLOT);
    std::memset(&db->Codes[5], 0, sizeof(CheatCode));
    std::strcpy(db->Codes[900].CodeName, "named, no lines yet");
    db->Codes[900].NumLines = 0;
    EXPECT_EQ(FindEmptyCode(*db), 5);
}

}  // namespace
