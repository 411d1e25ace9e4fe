/*
 * Drives the cheat database commands (save, save as, open, the offer to save before leaving, and
 * picking a free code slot) through a scripted dialog object. That object replays queued file
 * choices and prompt answers, and records every message it shows. Each test starts from a fresh
 * database and settings in a temporary directory. SaveDBAs, and SaveDB when no path is known, take
 * their file from the dialogs' queue, where std::nullopt stands for a cancelled file dialog.
 * Refusals are checked by the recorded text and by comparing the database bytes before and after.
 */
#include "core/cheats/cheat_db_commands.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base/fixed_text.h"
#include "core/platform/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace {

struct Commands : ::testing::Test {
    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<CheatDBData> db = NewCheatDB();
    std::unique_ptr<ConfigData> settings = std::make_unique<ConfigData>();

    std::string file(const char* name) const { return (dir.path() / name).string(); }
    // Compares the whole struct byte for byte, so a change to any byte of any field or slot
    // counts.
    bool unchanged(const CheatDBData& before) const {
        return std::memcmp(&before, db.get(), sizeof before) == 0;
    }
};

TEST_F(Commands, PathsThatDoNotFitAreRefusedAndChangeNothing) {
    // A slash plus 300 characters makes 301 characters, past the 259 that the path field holds.
    const std::string longPath = "/" + std::string(300, 'p');
    // Slot 0 is given a line so the byte comparison covers a database that is not all empty.
    db->Codes[0].NumLines = 1;
    auto before = NewCheatDB();
    std::memcpy(before.get(), db.get(), sizeof *before);
    // The database is marked as changed so the checks at the end show that every refused save
    // leaves the flag set.
    settings->CheatDbChanged = 1;

    dialogs.files.push_back(longPath);
    EXPECT_EQ(SaveDBAs(dialogs, *db, *settings, ""), 0);
    EXPECT_EQ(dialogs.lastText(),
              "That path is longer than the 259 characters a code database path can hold. "
              "(SaveDBAs)");
    EXPECT_EQ(OpenDB(dialogs, *db, *settings, longPath), 0);
    EXPECT_EQ(dialogs.lastText(),
              "That path is longer than the 259 characters a code database path can hold. "
              "(OpenDB)");
    // A game name too long for its field: each command names itself.
    const std::string longName(400, 'g');
    // The same 400-byte name is refused by both save commands, and each message ends with the name
    // of the command that refused it.
    EXPECT_EQ(SaveDBAs(dialogs, *db, *settings, longName), 0);
    EXPECT_EQ(dialogs.lastText(),
              "The game name can hold at most 255 bytes; the database was not saved. (SaveDBAs)");
    EXPECT_EQ(SaveDB(dialogs, *db, *settings, longName), 0);
    EXPECT_EQ(dialogs.lastText(),
              "The game name can hold at most 255 bytes; the database was not saved. (SaveDB)");
    EXPECT_TRUE(unchanged(*before));
    EXPECT_EQ(FieldText(settings->CheatDbPath), "");
    EXPECT_EQ(settings->CheatDbChanged, 1);
}

TEST_F(Commands, SaveDBWritesTheKnownFileOrAsksForOne) {
    settings->CheatDbChanged = 1;
    EXPECT_EQ(SaveDB(dialogs, *db, *settings, "Game"), 0);  // no file, dialog cancelled
    EXPECT_EQ(settings->CheatDbChanged, 1);
    // A cancelled file dialog shows no message.
    EXPECT_TRUE(dialogs.shown.empty());

    // With a path queued, SaveDB asks for it, keeps it in the settings and clears the changed
    // flag.
    dialogs.files.push_back(file("a.db"));
    EXPECT_EQ(SaveDB(dialogs, *db, *settings, "Game"), 1);
    EXPECT_EQ(FieldText(settings->CheatDbPath), file("a.db"));
    EXPECT_EQ(settings->CheatDbChanged, 0);

    settings->CheatDbChanged = 1;
    EXPECT_EQ(SaveDB(dialogs, *db, *settings, "Other"), 1);  // asks nothing
    auto reread = NewCheatDB();
    // Reading the file back shows that the second save wrote to the kept path, with the new game
    // name.
    ASSERT_EQ(OpenDB(dialogs, *reread, *settings, file("a.db")), 1);
    EXPECT_EQ(FieldText(reread->GameName), "Other");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Commands, TheOfferEndsOnlyWhenSavedOrDeclined) {
    struct Case {
        const char* name;
        std::deque<MsgAnswer> answers;
        std::deque<std::optional<std::string>> files;
        std::size_t questions;
        int changed;
        bool goOn = true;
    };
    // Each case queues answers to the prompt and results for the file dialog, and "@" is swapped
    // for a real path below. questions counts the prompts expected: a cancelled file dialog after
    // Yes is followed by the prompt again.
    const std::vector<Case> cases = {
        {"nothing unsaved", {}, {}, 0, 0},
        {"declined", {MsgAnswer::No}, {}, 1, 1},
        {"saved", {MsgAnswer::Yes}, {"@"}, 1, 0},
        {"cancelled, then declined", {MsgAnswer::Yes, MsgAnswer::No}, {std::nullopt}, 2, 1},
        {"cancelled, then saved", {MsgAnswer::Yes, MsgAnswer::Yes}, {std::nullopt, "@"}, 2, 0},
        {"Cancel (Escape, close button)", {MsgAnswer::Cancel}, {}, 1, 1, false},
        {"a cancelled save, then Cancel",
         {MsgAnswer::Yes, MsgAnswer::Cancel},
         {std::nullopt},
         2,
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs d;
        d.answers = c.answers;
        for (const auto& f : c.files) {
            d.files.push_back(f && *f == "@" ? std::optional<std::string>(file("o.db")) : f);
        }
        ClearCheatDB(*db, *settings);
        // Only cases that expect a prompt start with unsaved changes, so the first case checks
        // that nothing is asked when the flag is clear.
        settings->CheatDbChanged = c.questions > 0 ? 1 : 0;
        // goOn is false only when the prompt itself is cancelled; a declined prompt still lets the
        // caller go on, with the changes left unsaved.
        EXPECT_EQ(OfferToSaveDB(d, *db, *settings, ""), c.goOn);
        EXPECT_EQ(d.shown.size(), c.questions);
        for (const auto& shown : d.shown) {
            EXPECT_EQ(shown.caption, "Warning");
            EXPECT_EQ(shown.text, "Save Current DB first?");
            EXPECT_TRUE(shown.buttons == MsgButtons::YesNoCancel);
        }
        EXPECT_EQ(settings->CheatDbChanged, c.changed);
    }
}

TEST_F(Commands, ANewCodeTakesAFreeSlotNoRowShows) {
    db->Codes[0].NumLines = 1;
    // Slot 0 holds a line, so with no rows listed the first free slot is 1.
    EXPECT_EQ(FindEmptyCode(*db, {}), 1);
    // Slots 1 and 2 are in the list, so they are passed over even though they are empty, and 3 is
    // chosen.
    EXPECT_EQ(FindEmptyCode(*db, {1, 2}), 3);
    for (CheatCode& code : db->Codes) {
        code.NumLines = 1;
    }
    // With every slot holding a line, the sentinel comes back.
    EXPECT_EQ(FindEmptyCode(*db, {}), NO_CODE_SLOT);
}

}  // namespace
