/*
 * Tests choosing the dump folder with SetDumpFolder, and UnsafeDumpFolder, the check on a folder's
 * owner and mode that both SetDumpFolder and FolderLock apply. A chosen folder is created with its
 * parents and stored with one trailing slash. It is refused, and the old value kept, when it is
 * too long for the search files' paths, cannot be created, or can be written by users other than
 * its owner. The check runs both on given owner, mode and user values and on real folders made in
 * a temporary directory.
 */
#include "core/settings/dump_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "core/base/fixed_text.h"
#include "core/chain/folder_lock.h"
#include "core/hook/dump.h"
#include "core/platform/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace {

TEST(DumpFolder, ChosenFolderGetsASlashAndItsParents) {
    TempDir dir;
    ScriptedDialogs dialogs;
    // make_unique value-initializes the record, so DumpFolder starts empty.
    auto settings = std::make_unique<ConfigData>();
    const std::string folder = dir.file("xdg/data/trawler/Searches");
    // 1 means accepted: the slash is added and the missing parents under xdg/data/trawler are
    // created.
    EXPECT_EQ(SetDumpFolder(dialogs, *settings, folder), 1);
    EXPECT_EQ(FieldText(settings->DumpFolder), folder + "/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A path that already ends in a slash gets no second one.
    EXPECT_EQ(SetDumpFolder(dialogs, *settings, folder + "/"), 1);
    EXPECT_EQ(FieldText(settings->DumpFolder), folder + "/");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(DumpFolder, TooLongForTheChainFilesIsRefusedWhenChosen) {
    TempDir dir;
    ScriptedDialogs dialogs;
    auto settings = std::make_unique<ConfigData>();
    ASSERT_TRUE(SetFieldText(settings->DumpFolder, "/old/"));

    // The longest file of a chain must still fit a path field with its terminator.
    const std::string base = dir.path().string() + "/";
    // fits is MAX_DUMP_FOLDER_LEN - 1 characters. The slash SetDumpFolder adds brings it to the
    // limit, and the 15-character "ram100.bin.part" after that makes 259.
    const std::string fits = base + std::string(MAX_DUMP_FOLDER_LEN - base.size() - 1, 'f');
    EXPECT_EQ((fits + "/ram100.bin.part").size(), 259u);
    EXPECT_EQ(SetDumpFolder(dialogs, *settings, fits), 1);
    // Every name a step stores in a search file's header fits there.
    DumpInfo header{};
    // Each name that a chain step stores after the dump folder. SetFieldText fails if folder plus
    // name overflows DumpPath.
    for (const char* name : {"ram100.bin.part", "ram100.map.part", "search100.bin"}) {
        EXPECT_TRUE(
            SetFieldText(header.DumpPath, std::string(FieldText(settings->DumpFolder)) + name))
            << name;
    }

    ASSERT_TRUE(SetFieldText(settings->DumpFolder, "/old/"));
    // One character more is refused with 0: nothing is created and the old folder stays.
    EXPECT_EQ(SetDumpFolder(dialogs, *settings, fits + "g"), 0);
    EXPECT_EQ(dialogs.lastText(),
              "Dump folder path too long: it can have at most 244 characters so that the "
              "search files fit. (SetDumpFolder)");
    EXPECT_EQ(FieldText(settings->DumpFolder), "/old/");
    EXPECT_FALSE(std::filesystem::exists(fits + "g"));
}

TEST(DumpFolder, UncreatableFolderIsRefused) {
    TempDir dir;
    ScriptedDialogs dialogs;
    auto settings = std::make_unique<ConfigData>();
    WriteBytes(dir.file("file"), {1});
    // A regular file where a parent folder should be makes the creation fail.
    EXPECT_EQ(SetDumpFolder(dialogs, *settings, dir.file("file/sub")), 0);
    EXPECT_EQ(
        dialogs.lastText().rfind("Unable to create the dump folder (SetDumpFolder,1) -- Error ", 0),
        0u);
    // The refusal leaves the field as it was, which here is empty.
    EXPECT_EQ(FieldText(settings->DumpFolder), "");
}

TEST(DumpFolder, OnlyAFolderNoOneElseCanWriteIsUsed) {
    const struct {
        // owner and mode describe the folder, and me is the user asking for it.
        std::uint32_t owner, mode, me;
        const char* says;  // empty: used
    } kCases[] = {
        {1000, S_IFDIR | 0755, 1000, ""},
        {1000, S_IFDIR | 0700, 1000, ""},
        {0, S_IFDIR | 0755, 0, ""},
        {1000, S_IFDIR | 01777, 1000, "every user may write in it (mode 1777)"},
        {1000, S_IFDIR | 0777, 1000, "every user may write in it (mode 0777)"},
        {1000, S_IFDIR | 0775, 1000, "the users of its group may write in it (mode 0775)"},
        {0, S_IFDIR | 01777, 1000, "it belongs to user 0, not to you (user 1000)"},
        {1001, S_IFDIR | 0700, 1000, "it belongs to user 1001, not to you (user 1000)"},
        {65534, S_IFDIR | 0755, 0, "it belongs to user 65534, not to you (user 0)"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.says);
        // The three-value form checks the given owner, mode and user without touching the disk.
        // The row of a folder owned by user 0 with mode 1777 is reported for its owner, not its
        // mode, so a wrong owner is named first.
        const std::string why = UnsafeDumpFolder("/d/", {row.owner, row.mode, row.me});
        if (*row.says == '\0') {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_EQ(why, "The dump folder /d/ is not used: " + std::string(row.says) +
                               ", so others could put or replace the files of a search there. "
                               "Use a folder of your own that only you may write (chmod go-w "
                               "/d/), or choose another dump folder.");
        }
    }
}

// On disk: a chain command refuses the folder before it touches anything there, and so does
// choosing it.
TEST(DumpFolder, ChainAndChoiceRefuseAFolderOthersCanWrite) {
    // The two ways another user can write there: a folder open to all with the sticky bit, and a
    // folder given to uid 65534.
    for (const bool givenAway : {false, true}) {
        SCOPED_TRACE(givenAway ? "another user's" : "mode 1777");
        // Changing a folder's owner needs root. Without it, the skip ends the test after the mode
        // 1777 pass has already run.
        if (givenAway && ::geteuid() != 0) {
            GTEST_SKIP() << "giving a folder to another user needs root";
        }
        TempDir dir;
        const std::string folder = dir.file("Searches") + "/";
        std::filesystem::create_directory(folder);
        if (givenAway) {
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        } else {
            ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
        }
        // Taking the lock checks the folder first and writes nothing there, so the folder stays
        // empty.
        const FolderLock lock(folder, "Undo Search");
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(lock.problem().rfind("The dump folder " + folder + " is not used: ", 0), 0u)
            << lock.problem();
        EXPECT_NE(lock.problem().find("Nothing was changed. (Undo Search)"), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_empty(folder));

        ScriptedDialogs dialogs;
        auto settings = std::make_unique<ConfigData>();
        ASSERT_TRUE(SetFieldText(settings->DumpFolder, "/old/"));
        // Choosing the same folder is refused and the previous setting kept.
        EXPECT_EQ(SetDumpFolder(dialogs, *settings, folder), 0);
        EXPECT_EQ(dialogs.lastText().rfind("The dump folder " + folder + " is not used: ", 0), 0u);
        EXPECT_EQ(FieldText(settings->DumpFolder), "/old/");
    }
}

TEST(DumpFolder, AFolderItMakesIsItsOwnWhateverTheUmask) {
    TempDir dir;
    // With umask 002 a new folder would be group-writable, and MakeDumpFolder must still produce
    // one the check accepts. The old umask is restored before any assertion, so a failure does not
    // leak the mask into later tests.
    const mode_t old = ::umask(002);
    const bool made = MakeDumpFolder(dir.file("a/Searches/"));
    ::umask(old);
    ASSERT_TRUE(made);
    // The one-argument form checks the folder on disk against the current user.
    EXPECT_EQ(UnsafeDumpFolder(dir.file("a/Searches/")), "");
}

}  // namespace
