/*
 * Adds a named code to a cheat database through AddNamedCode and checks that it lands in a slot or
 * is refused. A database with no codes takes the system of the code added to it. A database that
 * holds another system's codes refuses the code with a message. A refusal must show exactly one
 * dialog, leave the changed flag at 0 and leave the database identical byte for byte. A success
 * shows no dialog, sets the flag to 1 and stores the name with a single line.
 */
#include "core/cheats/add_code.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base/fixed_text.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/config.h"

// A code added from outside the code box lands in the lowest free slot, named, its lines read
// as "Set Code" reads them; a refusal says why and changes nothing.
TEST(AddCode, AddsOrRefusesWithTheDatabaseUnchanged) {
    // Each case gives the database's system, whether slot 0 already holds a code, the new code's
    // system, the code, and the slot or message expected.
    struct Case {
        const char* what;
        std::uint32_t dbSystem;
        bool dbHoldsACode;
        std::uint32_t system;
        NamedCode code;
        int slot;  // NO_CODE_SLOT: refused
        const char* message;
    };
    // An empty N64 database takes a PC code into slot 0 and becomes a PC database. A PC database
    // whose slot 0 is taken puts the next code in slot 1.
    const Case cases[] = {
        {"an empty database takes the system",
         SYSTEM_N64,
         false,
         SYSTEM_PC,
         {"Lives", "010001000 0000002A"},
         0,
         ""},
        {"after the code held", SYSTEM_PC, true, SYSTEM_PC, {"Coins", "210001004 00000063"}, 1, ""},
        {"another system's database",
         SYSTEM_N64,
         true,
         SYSTEM_PC,
         {"Lives", "010001000 0000002A"},
         NO_CODE_SLOT,
         "The code database holds Nintendo 64 codes; a PC code cannot go in it. Choose New DB on "
         "the Cheat tab for this game, then add the code again. (Add as code)"},
        {"a line that is no code",
         SYSTEM_PC,
         false,
         SYSTEM_PC,
         {"Lives", "10001000"},
         NO_CODE_SLOT,
         nullptr},
        {"a name too long",
         SYSTEM_PC,
         false,
         SYSTEM_PC,
         {std::string(300, 'n'), "010001000 0"},
         NO_CODE_SLOT,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        auto db = NewCheatDB();
        db->CodeSystem = c.dbSystem;
        // A name and one line are enough for slot 0 to count as holding a code.
        if (c.dbHoldsACode) {
            (void)SetFieldText(db->Codes[0].CodeName, "Held");
            db->Codes[0].NumLines = 1;
        }
        auto before = NewCheatDB();
        // A raw byte copy lets memcmp prove that a refusal touched no field at all.
        std::memcpy(before.get(), db.get(), sizeof *db);
        std::uint8_t changed = 0;
        EXPECT_EQ(AddNamedCode(dialogs, *db, changed, c.system, c.code, {}), c.slot);
        if (c.slot == NO_CODE_SLOT) {
            EXPECT_EQ(std::memcmp(before.get(), db.get(), sizeof *db), 0);
            EXPECT_EQ(changed, 0);
            ASSERT_EQ(dialogs.shown.size(), 1u);
            // A null message means only the dialog count is checked, not its wording.
            if (c.message != nullptr) {
                EXPECT_EQ(dialogs.lastText(), c.message);
            }
            continue;
        }
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.lastText();
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(db->CodeSystem, c.system);
        // A new code starts disabled with the one line it was given.
        const CheatCode& code = db->Codes[c.slot];
        EXPECT_EQ(FieldText(code.CodeName), c.code.Name);
        EXPECT_EQ(code.NumLines, 1);
        EXPECT_EQ(code.Enabled, 0u);
    }
}
